/*
 * Lets the user browse material files, edit them and give them to scene objects. g_currentMaterial
 * ties the parts together: the browser and the editor both start from it and write their result
 * back, and AssignMaterial then hands the name to the picked objects. In the other direction the
 * editor can end with a request for an object's material; a pick tool then writes the clicked
 * object's name into the same string and posts the edit command, which opens the editor again.
 * Both dialogs live on between uses, so the browser's last folder and the editor's fields carry
 * over until ResetMaterialDialogs.
 */
#include "app/materials_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/model_library.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/group_object.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/dialog_kit.h"
#include "platform/program_state.h"
#include "platform/shell_paths.h"
#include "render/material_preview.h"
#include "render/render_material.h"
#include "tools/kit/tool_services.h"

// Held as a stored name without the extension. The pick tool keeps this string's address while it
// waits for a click, so it has to stay a long-lived object.
std::string g_currentMaterial = "Gold";

namespace {

RunDialog<CMaterialsDialog, StateLayer::kApp> g_materialsDialog;
RunDialog<CMaterialEditDialog, StateLayer::kApp> g_materialEditDialog;

// The tree's root shows the material folder's name; "\\" when there is none to show.
constexpr char kRootItemText[] = "\\";
// Used twice: the browser drops this folder from its tree, and the editor's map buttons start
// their file prompt in it.
constexpr char kTextureFolder[] = "TxtrMap";
// Pairs of shown text and file pattern, each part closed by '|'.
constexpr char kBmpFilter[] = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*|";
constexpr char kMaterialFilter[] = "Material Files (*.mtl)|*.mtl|All Files (*.*)|*.*|";

// The name a folder shows under: its last part ("material" of "/data/material/"); empty for none and
// for the file system's root.
std::string FolderName(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const size_t slash = folder.find_last_of('/');
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter too: tolower is undefined for a negative char, which a byte above 127 can be.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The titles of the "*.mtl" files in a folder (the extension in any case), sorted.
std::vector<std::string> MaterialTitles(const std::string& folder) {
  std::vector<std::string> titles;
  std::error_code error;
  // A folder that cannot be opened sets the error at once and gives an empty list; an error while
  // stepping ends the list early. Neither throws.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    // A name must be longer than the extension: "gold.MTL" gives the title "gold", while a file
    // called just ".mtl" is skipped.
    if (file.size() <= 4 || !EqualIgnoringCase(file.substr(file.size() - 4), ".mtl")) continue;
    if (it->is_directory(error)) continue;
    titles.push_back(file.substr(0, file.size() - 4));
  }
  SortFileTitles(titles);
  return titles;
}

// Deletes a tree item with everything below it.
void DeleteTreeBranch(Dialog& dialog, int treeId, int handle) {
  // Children go first, so no item is left below a deleted parent. The handle is turned into an
  // index just before the deletion, since the earlier deletions may have shifted the indexes.
  for (int child : dialog.TreeChildren(treeId, handle)) DeleteTreeBranch(dialog, treeId, child);
  const DialogControl* tree = dialog.Control(treeId);
  if (tree != nullptr) dialog.DeleteString(treeId, tree->IndexOfHandle(handle));
}

// Swaps the separators only, so "metal/old" becomes "metal\old"; taking off the folder and the
// extension is left to the callers.
std::string PathToStoredName(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Packs red into the low byte, then green, then blue: {255, 128, 0} gives 0x0080FF. The masks keep
// a component outside 0 to 255 from spilling into its neighbours, at the price of wrapping it: 256
// becomes 0.
uint32_t ColourOf(const int32_t rgb[3]) {
  return static_cast<uint32_t>(rgb[0] & 0xFF) | static_cast<uint32_t>(rgb[1] & 0xFF) << 8 |
         static_cast<uint32_t>(rgb[2] & 0xFF) << 16;
}

// The inverse of ColourOf for components from 0 to 255; the top byte of the colour is ignored.
void SetRgb(int32_t rgb[3], uint32_t colour) {
  rgb[0] = static_cast<int32_t>(colour & 0xFF);
  rgb[1] = static_cast<int32_t>((colour >> 8) & 0xFF);
  rgb[2] = static_cast<int32_t>((colour >> 16) & 0xFF);
}

std::string WithoutExtension(const std::string& name, const char* extension) {
  std::string out;
  StripExtension(name, extension, out);
  return out;
}

}  // namespace

std::string MaterialFilePath(const std::string& name) {
  if (name.empty()) return std::string();
  const std::string file = AppendDefaultExtension(name, "mtl");
  // An absolute name is resolved without a base folder, so it works even when no material folder
  // is set.
  if (file.front() == '/') return ResolveStoredName(std::string(), file);
  const std::string folder = GetMaterialFolder();
  if (folder.empty()) return std::string();
  return ResolveStoredName(folder, file);
}

// With the folder "/data/material", "/data/material/metal/gold" becomes "metal\gold". The slash is
// part of the compared prefix, so "/data/material2/gold" does not count as inside. The comparison
// is case-sensitive.
std::string ShortenBelowFolder(const std::string& path, const std::string& folder) {
  const std::string prefix = folder + "/";
  // The empty-folder test is needed because the prefix would then be "/", and an absolute path
  // would lose its leading slash and turn into a relative name.
  if (folder.empty() || path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return path;
  return PathToStoredName(path.substr(prefix.size()));
}

// ---------------------------------------------------------------------------------------------------
// The browser.

static_assert(kMaterialsTreeId == kLibraryTreeId && kMaterialsListId == kLibraryListId);

DialogTemplate MaterialsDialogTemplate() {
  // The model library's layout: the folder tree on the left, the thumbnails beside it, same ids.
  DialogTemplate t = ModelLibraryDialogTemplate();
  t.id = kMaterialsDialogId;
  t.caption = "Orvanite Materials";
  return t;
}

CMaterialsDialog::CMaterialsDialog() : Dialog(MaterialsDialogTemplate()) {
  MapNotify(kMaterialsTreeId, Notify::kSelChange, [this](const DialogEvent&) { OnTreeSelChanged(); });
  MapListClickToOk(*this, kMaterialsListId);
}

// Rebuilds the tree from the disk at each opening, then goes back to the folder shown last if it
// still lies below the material folder, else to the root.
bool CMaterialsDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetCaption(GetUIString(31400));
  materialFolder = GetMaterialFolder();
  ResetContent(kMaterialsTreeId);
  const std::string folderName = FolderName(materialFolder);
  // The parent -1 makes this the root item. Its text is for show: TreeItemFolder leaves it out
  // when it builds a path.
  const int root = InsertTreeItem(kMaterialsTreeId, folderName.empty() ? std::string(kRootItemText) : folderName, -1);
  if (!materialFolder.empty()) FillFolderTree(*this, kMaterialsTreeId, root, materialFolder);
  // The texture maps have a folder of their own, which holds no materials.
  for (int child : TreeChildren(kMaterialsTreeId, root)) {
    if (EqualIgnoringCase(TreeItemText(kMaterialsTreeId, child), kTextureFolder))
      DeleteTreeBranch(*this, kMaterialsTreeId, child);
  }
  const std::string prefix = materialFolder + "/";
  bool selected = false;
  // The search takes the part below the material folder: with "/data/material", a last folder of
  // "/data/material/metal/old" is looked up as "metal/old", beginning at the root's first child.
  // The root itself has no such part and is left to the fallback below.
  if (!lastFolder.empty() && lastFolder != materialFolder && lastFolder.size() > prefix.size() &&
      lastFolder.compare(0, prefix.size(), prefix) == 0) {
    const std::vector<int> top = TreeChildren(kMaterialsTreeId, root);
    if (!top.empty())
      selected = SelectFolderInTree(*this, kMaterialsTreeId, top.front(), lastFolder.substr(prefix.size()));
  }
  if (!selected) SelectTreeItem(kMaterialsTreeId, root);
  // Called directly, so that filling the list does not depend on the selection above raising a
  // notification.
  OnTreeSelChanged();
  return true;
}

// Climbs from the item and puts each name in front, stopping at the root, whose parent is -1. For
// "old" under "metal" the path grows from "/old" to "/metal/old"; the root gives the material
// folder unchanged.
std::string CMaterialsDialog::TreeItemFolder(int handle) const {
  std::string path;
  for (int item = handle; item != -1 && TreeParent(kMaterialsTreeId, item) != -1; item = TreeParent(kMaterialsTreeId, item))
    path = "/" + TreeItemText(kMaterialsTreeId, item) + path;
  return materialFolder + path;
}

// Lists the selected folder and remembers it in lastFolder, which OnOK needs to turn a title into
// a path and the next opening uses to return here.
void CMaterialsDialog::OnTreeSelChanged() {
  const int item = GetCurSel(kMaterialsTreeId);
  if (item == -1) return;
  lastFolder = TreeItemFolder(item);
  ResetContent(kMaterialsListId);
  const std::vector<std::string> titles = MaterialTitles(lastFolder);
  std::vector<Canvas> thumbnails;
  thumbnails.reserve(titles.size());
  for (const std::string& title : titles) {
    // A material without a picture of its own shows an empty one.
    const std::string picture = lastFolder + "/" + title + ".bmp";
    thumbnails.push_back(access(picture.c_str(), F_OK) == 0 ? LibraryThumbnail(picture)
                                                          : Canvas(kThumbnailSize, kThumbnailSize));
  }
  SetImageList(kMaterialsListId, std::move(thumbnails));
  int chosen = -1;
  for (size_t i = 0; i < titles.size(); ++i) {
    // The number i links the title to its thumbnail, which was added in the same order. The
    // selection uses the index AddString returns rather than i.
    const int index = AddString(kMaterialsListId, titles[i], static_cast<int>(i));
    if (chosen == -1 && EqualIgnoringCase(lastFolder + "/" + titles[i], chosenPath)) chosen = index;
  }
  if (chosen != -1) {
    SetCurSel(kMaterialsListId, chosen);
    EnsureVisible(kMaterialsListId, chosen);
  }
}

void CMaterialsDialog::OnOK() {
  const int item = GetCurSel(kMaterialsListId);
  // OK with nothing selected counts as a cancel, so the caller never takes the preset chosenPath
  // for a choice.
  if (item < 0) {
    EndDialog(kIdCancel);
    return;
  }
  chosenPath = lastFolder + "/" + GetItemString(kMaterialsListId, item);
  EndDialog(kIdOk);
}

std::optional<std::string> BrowseMaterials() {
  CMaterialsDialog& dialog = g_materialsDialog.Get();
  const std::string folder = GetMaterialFolder();
  // Presets the path that OnTreeSelChanged compares with, so the current material is selected when
  // the folder on show holds it. The folder itself comes from lastFolder, not from this path.
  dialog.chosenPath = !g_currentMaterial.empty() && g_currentMaterial.front() == '/' ? g_currentMaterial
                                                       : folder + "/" + StoredNameToPath(g_currentMaterial);
  if (dialog.DoModal() != kIdOk) return std::nullopt;
  return ShortenBelowFolder(dialog.chosenPath, dialog.materialFolder);
}

void MaterialCommand() {
  const std::optional<std::string> path = BrowseMaterials();
  if (!path) return;
  ReturnToPickTool();
  g_currentMaterial = WithoutExtension(*path, "mtl");
  AssignMaterial(0, g_currentMaterial);
}

// ---------------------------------------------------------------------------------------------------
// Giving objects a material, and taking it from one.

void AssignMaterialToTree(CSceneObject* object, const char* name) {
  // A group keeps no name of its own here: the call goes down through nested groups, and each leaf
  // gets its own undo entry.
  if (object->TypeCode() == kTypeGroup) {
    for (CSceneObject* child = static_cast<CGroupObject*>(object)->children; child != nullptr; child = child->next)
      AssignMaterialToTree(child, name);
    return;
  }
  // The undo copy must be taken before the name changes, or undoing would bring back the new
  // material.
  RecordUndo(object, kUndoSavedCopy);
  object->materialName = name;
}

// In the pick mode the tool stores the address of `name` and writes to it on a later click, long
// after this call has returned, so the string must outlive the tool. Mode 0 only reads it.
void AssignMaterial(int mode, std::string& name) {
  if (mode != 0) {
    InstallBaseTool(MakeTool<CMaterialPickTool>(&name));
    return;
  }
  // Objects hold a bare character pointer, so they get the pooled text: the buffer of `name`
  // changes with the next choice of a material. All picked objects share this one pointer.
  const char* copy = PoolMaterialName(name);
  for (CSceneObject* object : PickedObjects()) AssignMaterialToTree(object, copy);
  RedrawAllViews();
}

CMaterialPickTool::CMaterialPickTool(const ToolKey& key, std::string* out) : CInteractiveTool(key, kToolBase), output(out) {}

// The press only notes the object; the release acts on it, wherever the mouse has moved by then.
void CMaterialPickTool::OnLButtonDown(uint32_t, int x, int y) { picked = PickObjectAt(x, y, 0, kPickInRed); }

void CMaterialPickTool::OnLButtonUp(uint32_t, int, int) {
  // A press that hit no object leaves this tool in place, ready for another try.
  if (picked == nullptr) return;
  *output = picked->materialName != nullptr ? picked->materialName : "";
  // The pick tool takes this one's place: nothing of it may be used after this.
  ReturnToPickTool();
  // Posted rather than called, so this handler can return before the modal editor opens. The
  // editor loads the name written above.
  PostCommand(kCmdEditMaterial);
}

// ---------------------------------------------------------------------------------------------------
// The editor.

DialogTemplate MaterialEditDialogTemplate() {
  DialogTemplate t;
  t.id = kMaterialEditDialogId;
  t.caption = "Create / Edit Material";
  t.cx = 300;
  t.cy = 214;
  t.Add(ControlKind::kGroupBox, -1, "Material", 7, 4, 286, 30);
  t.Add(ControlKind::kEdit, kMaterialNameId, "", 14, 15, 214, 13, kStyleTabStop | kStyleBorder);
  t.Add(ControlKind::kPushButton, kMaterialBrowseId, "Browse", 234, 14, 52, 15, kStyleTabStop);
  t.Add(ControlKind::kGroupBox, -1, "Appearance", 7, 38, 286, 58);
  t.Add(ControlKind::kStatic, -1, "Base Color", 14, 49, 60, 8);
  const char* colourNames[3] = {"Ambient", "Diffuse", "Specular"};
  for (int i = 0; i < 3; ++i) {
    t.Add(ControlKind::kStatic, -1, colourNames[i], 14, 60 + 12 * i, 40, 8);
    // The swatch ids are counted up from the ambient one, so the ambient, diffuse and specular ids
    // must stay consecutive. The rows are 12 units apart.
    t.Add(ControlKind::kColourSwatch, kMaterialAmbientId + i, "", 58, 59 + 12 * i, 24, 10, kStyleTabStop);
  }
  t.Add(ControlKind::kStatic, -1, "Shininess", 120, 60, 60, 8);
  t.Add(ControlKind::kEdit, kMaterialShininessId, "", 186, 58, 40, 13, kStyleTabStop | kStyleBorder | kStyleNumber);
  t.Add(ControlKind::kStatic, -1, "Transparency", 120, 76, 60, 8);
  t.Add(ControlKind::kEdit, kMaterialTransparencyId, "", 186, 74, 40, 13,
        kStyleTabStop | kStyleBorder | kStyleNumber);
  t.Add(ControlKind::kGroupBox, -1, "Mapping", 7, 100, 286, 78);
  const int buttons[4] = {kMaterialTextureButtonId, kMaterialBumpButtonId, kMaterialReflectButtonId,
                          kMaterialShinyButtonId};
  const char* buttonTexts[4] = {"Texture", "Bump", "Reflect", "Shiny"};
  for (int i = 0; i < 4; ++i) {
    t.Add(ControlKind::kPushButton, buttons[i], buttonTexts[i], 14, 111 + 16 * i, 50, 14, kStyleTabStop);
    // The map fields rely on consecutive ids in the order of the button texts: row 1, Bump, is
    // 1310 + 1 = 1311.
    t.Add(ControlKind::kEdit, kMaterialTextureMapId + i, "", 70, 111 + 16 * i, 216, 13,
          kStyleTabStop | kStyleBorder);
  }
  t.Add(ControlKind::kCheckBox, kGenerateMaterialImageId, "Generate material image", 7, 184, 120, 10, kStyleTabStop);
  t.Add(ControlKind::kPushButton, kGetObjectMaterialId, "Get Object Material", 7, 196, 90, 14, kStyleTabStop);
  AddOkCancelButtons(t, {.x = 186, .y = 196, .cancelX = 243, .cancelY = 196});
  return t;
}

CMaterialEditDialog::CMaterialEditDialog() : Dialog(MaterialEditDialogTemplate()) {
  swatches[0].SetColour(ambient);
  swatches[1].SetColour(diffuse);
  swatches[2].SetColour(specular);
  for (int i = 0; i < 3; ++i) MapClick(kMaterialAmbientId + i, [this, i] { OnSwatch(i); });
  for (int id : {kMaterialTextureMapId, kMaterialBumpMapId, kMaterialReflectionMapId, kMaterialShininessMapId}) {
    // Finds the button that belongs to a map field by its offset: the bump field 1311 gives 1311 -
    // 1310 + 1004 = 1005. Both id ranges must keep the same order.
    MapClick(id - kMaterialTextureMapId + kMaterialTextureButtonId, [this, id] { BrowseMap(id); });
  }
  MapClick(kMaterialBrowseId, [this] { BrowseMaterial(); });
  MapClick(kGetObjectMaterialId, [this] { OnGetObjectMaterial(); });
}

bool CMaterialEditDialog::OnInitDialog() {
  for (int i = 0; i < 3; ++i) swatches[i].Attach(*this, kMaterialAmbientId + i);
  return Dialog::OnInitDialog();
}

// Runs in both directions: saving moves the controls into the fields, otherwise the fields go to
// the controls. Both numbers are bounded to 0 to 100.
void CMaterialEditDialog::DoDataExchange(DataExchange& dx) {
  dx.Text(kMaterialNameId, name);
  dx.Int(kMaterialShininessId, shininess, 0, 100);
  dx.Int(kMaterialTransparencyId, transparency, 0, 100);
  dx.Text(kMaterialTextureMapId, textureMap);
  dx.Text(kMaterialBumpMapId, bumpMap);
  dx.Text(kMaterialReflectionMapId, reflectionMap);
  dx.Text(kMaterialShininessMapId, shininessMap);
  dx.Check(kGenerateMaterialImageId, generateImage);
  // The colours are taken last, so a failed exchange leaves all three as they were.
  if (dx.Saving() && !dx.Failed()) {
    ambient = swatches[0].Colour();
    diffuse = swatches[1].Colour();
    specular = swatches[2].Colour();
  } else if (!dx.Saving()) {
    swatches[0].SetColour(ambient);
    swatches[1].SetColour(diffuse);
    swatches[2].SetColour(specular);
  }
}

// Any id other than the three named ones falls to the texture map.
std::string& CMaterialEditDialog::MapField(int fieldId) {
  switch (fieldId) {
    case kMaterialBumpMapId: return bumpMap;
    case kMaterialReflectionMapId: return reflectionMap;
    case kMaterialShininessMapId: return shininessMap;
    default: return textureMap;
  }
}

// The name is set before the file is tried, so a new material can be started under a name that has
// no file yet. When nothing can be read, the other fields keep the values they had, perhaps those
// of the material edited before.
void CMaterialEditDialog::LoadMaterialIntoDialog(const std::string& materialName) {
  name = materialName;
  const std::string path = MaterialFilePath(materialName);
  if (path.empty()) return;
  MaterialRecord record;
  // An absolute name that is itself the file opens as it stands.
  if (!ReadMaterialFile(path, record) && (materialName.front() != '/' || !ReadMaterialFile(materialName, record)))
    return;
  ambient = ColourOf(record.ambient);
  diffuse = ColourOf(record.diffuse);
  specular = ColourOf(record.specular);
  // The swatches hold colours of their own, which a saving exchange copies back into the fields,
  // so both have to be set.
  swatches[0].SetColour(ambient);
  swatches[1].SetColour(diffuse);
  swatches[2].SetColour(specular);
  shininess = record.shininess;
  transparency = record.transparency;
  textureMap = record.textureMap;
  bumpMap = record.bumpMap;
  reflectionMap = record.reflectionMap;
  shininessMap = record.shininessMap;
}

// Works from the fields, not the controls, so a saving exchange must have run before. An empty
// name, or a relative one without a material folder, fails before anything is written.
bool CMaterialEditDialog::SaveMaterialFromDialog() {
  const std::string path = MaterialFilePath(name);
  if (path.empty()) return false;
  MaterialRecord record;
  SetRgb(record.ambient, ambient);
  SetRgb(record.diffuse, diffuse);
  SetRgb(record.specular, specular);
  record.shininess = shininess;
  record.transparency = transparency;
  record.textureMap = textureMap;
  record.bumpMap = bumpMap;
  record.reflectionMap = reflectionMap;
  record.shininessMap = shininessMap;
  return WriteMaterialFile(path, record);
}

void CMaterialEditDialog::BrowseMap(int fieldId) {
  static int filterIndex = 1;
  const std::string folder = GetMaterialFolder() + "/" + kTextureFolder;
  std::string& field = MapField(fieldId);
  const std::string current = field;
  const char* chosen = PromptFileName(true, filterIndex, kBmpFilter, nullptr, current.c_str(), folder.c_str());
  if (chosen == nullptr) return;
  // "/data/material/TxtrMap/wood/oak.bmp" is stored as "wood\oak"; a map from elsewhere keeps its
  // full path, less the extension.
  const std::string map = WithoutExtension(ShortenBelowFolder(chosen, folder), "bmp");
  // Typed values are fetched first, because the exchange overwrites every map field; storing the
  // new map before it would lose the choice. If the exchange fails, the chosen map is dropped.
  if (!UpdateData(true)) return;
  MapField(fieldId) = map;
  UpdateData(false);
}

void CMaterialEditDialog::BrowseMaterial() {
  static int filterIndex = 1;
  const std::string folder = GetMaterialFolder();
  const char* chosen = PromptFileName(true, filterIndex, kMaterialFilter, nullptr, nullptr, folder.c_str());
  if (chosen == nullptr) return;
  // No saving exchange comes first: the loaded material is meant to replace what the controls
  // show.
  LoadMaterialIntoDialog(WithoutExtension(ShortenBelowFolder(chosen, folder), "mtl"));
  UpdateData(false);
}

// A picked colour stays in the swatch until a saving exchange takes it over, so cancelling the
// editor leaves the colour fields alone.
void CMaterialEditDialog::OnSwatch(int index) {
  if (index >= 0 && index < 3) swatches[index].PickColor();
}

void CMaterialEditDialog::OnGetObjectMaterial() {
  // The editor stays open when a value does not pass the exchange. Nothing is written to the
  // material file on this way out.
  if (UpdateData(true)) EndDialog(kGetObjectMaterialResult);
}

void EditMaterialCommand() {
  CMaterialEditDialog& dialog = g_materialEditDialog.Get();
  dialog.LoadMaterialIntoDialog(WithoutExtension(g_currentMaterial, "mtl"));
  const int result = dialog.DoModal();
  if (result != kIdOk && result != kGetObjectMaterialResult) return;
  g_currentMaterial = WithoutExtension(dialog.name, "mtl");
  if (result == kIdOk) {
    // Saving comes before the preview and the assignment, since both depend on the file being
    // there.
    if (!dialog.SaveMaterialFromDialog()) {
      // Neither a sample of the old file nor objects given a material that is not there.
      ShowWriteFailure();
      return;
    }
    if (dialog.generateImage) MaterialPreview(g_currentMaterial);
  }
  ReturnToPickTool();
  // The end code selects the mode: Get Object Material gives 11 - 1 = 10, which starts the pick
  // tool, while kIdOk must be 1 so that OK gives mode 0. ReturnToPickTool has to run first, or it
  // would replace the tool installed here.
  AssignMaterial(result - 1, g_currentMaterial);
}

// These two look without building, unlike Get(), so asking for a dialog does not create it.
CMaterialEditDialog* CurrentMaterialEditDialog() { return g_materialEditDialog.get(); }
CMaterialsDialog* CurrentMaterialsDialog() { return g_materialsDialog.get(); }

// Dropping the dialogs also clears what they remember, such as the browser's last folder and the
// editor's image check box. Pointers from the two functions above must not be used afterwards.
void ResetMaterialDialogs() {
  g_materialsDialog.Reset();
  g_materialEditDialog.Reset();
  g_currentMaterial = "Gold";
}

namespace {
// The constant exists for its initializer, which registers the reset during static initialization;
// nothing reads the value.
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetMaterialDialogs);
}  // namespace
