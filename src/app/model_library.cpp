/*
 * Shows a folder tree beside a thumbnail list and inserts the document picked there into the open
 * design. ModelLibraryCommand runs the dialog modally; OnInitDialog fills the tree and selects a
 * folder, and OnTreeSelChanged then lists that folder's documents with their pictures. A click in
 * the list goes through OnOK, which turns the list index into currentFile by way of fileNames_, so
 * that vector must stay in step with the list. The dialog object outlives each run, and its
 * currentFolder and currentFile bring the next opening back to the same place.
 */
#include "app/model_library.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/document_file.h"
#include "platform/device_context.h"
#include "platform/image24.h"
#include "platform/dialog_kit.h"
#include "platform/utf8.h"
#include "tools/kit/tool_services.h"
#include "view/bmp_file.h"

namespace {

RunDialog<ModelLibraryDialog, StateLayer::kApp> g_modelLibraryDialog;

// Identifies a folder whichever path or link leads to it. The device is needed too, because inode
// numbers are unique only within one device.
struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

// The entries of a folder (without "." and ".."), in name order so that equal titles come out the same
// way every time; false when the folder cannot be listed.
bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return true;
}

// Follows symbolic links, so a link to a folder passes and yields the identity of its target,
// which the loop check in FillFolderLevel relies on. For plain files and dangling links it returns
// false and leaves `id` alone.
bool StatFolder(const std::string& path, FolderId& id) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id = FolderId{st.st_dev, st.st_ino};
  return true;
}

// One level of the walk; `onPath` holds the folders from the top down to `folder`, which is entered
// only when it is not among them, so links back up end the walk instead of repeating it.
bool FillFolderLevel(Dialog& dialog, int treeId, int parentHandle, const std::string& folder,
                     std::vector<FolderId>& onPath) {
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return false;
  std::vector<std::pair<std::string, FolderId>> folders;
  for (std::string& name : names) {
    FolderId id{};
    if (StatFolder(folder + "/" + name, id)) folders.emplace_back(std::move(name), id);
  }
  // Names that differ only in case compare equal here and keep the byte order from ListFolder, so
  // "RINGS" stays before "Rings".
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return TitleLess(a.first, b.first); });
  for (const auto& [name, id] : folders) {
    const int item = dialog.InsertTreeItem(treeId, name, parentHandle);
    // Only the folders on the current path count, so a folder linked from two separate branches is
    // filled in under both.
    if (item < 0 || std::find(onPath.begin(), onPath.end(), id) != onPath.end()) continue;
    onPath.push_back(id);
    // The result is dropped on purpose: an unreadable sub-folder must not make the whole fill
    // fail.
    FillFolderLevel(dialog, treeId, item, folder + "/" + name, onPath);
    onPath.pop_back();
  }
  return true;
}

// Maps one character to one character, so strings keep their length while being compared.
// Characters outside the ranges below come back unchanged.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;         // Latin-1 capitals
  // Must come before the pair rule: this capital's small letter lies in Latin-1, and the
  // even-number rule below would turn it into 0x179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138) {       // Latin Extended-A pairs
    // Capitals in this block are mostly even with the small letter right after (0x100 gives
    // 0x101), but in these two runs they are odd (0x139 gives 0x13A, while 0x13A stays).
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;      // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                    // Cyrillic capitals
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// `extension` must be given in lower case, since only the name's characters are lowered. `title`
// is written only on a match: "Ring.OZD" with ".ozd" gives "Ring".
bool HasExtension(const std::string& name, const char* extension, std::string& title) {
  const size_t n = std::char_traits<char>::length(extension);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[name.size() - n + i];
    if (std::tolower(static_cast<unsigned char>(c)) != extension[i]) return false;
  }
  title = name.substr(0, name.size() - n);
  return true;
}

Canvas DrawPlaceholder() {
  constexpr uint32_t kPaper = 0xFFFFFF;
  constexpr uint32_t kGold = 0x30B0E0;    // 0x00BBGGRR
  constexpr uint32_t kShade = 0x1870A0;
  constexpr uint32_t kStone = 0xF0E0C0;
  Canvas ring(kThumbnailSize, kThumbnailSize, kPaper);
  // A band seen a little from above: the space between two ellipses, darker at the back; a stone on
  // its top.
  for (int y = 0; y < kThumbnailSize; ++y) {
    for (int x = 0; x < kThumbnailSize; ++x) {
      // The added 0.5 samples each pixel at its centre. The outer ellipse is centred on (50, 58)
      // with half-axes 40 and 30, so r is 1 on its edge; the limit of 0.78 leaves a hole with
      // half-axes 31.2 and 23.4.
      const double dx = (x + 0.5 - 50.0) / 40.0;
      const double dy = (y + 0.5 - 58.0) / 30.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r <= 1.0 && r >= 0.78) ring.SetPixel(x, y, dy < 0 ? kShade : kGold);
      // The stone is a disc of radius 9 around (50, 24). It reaches down to y = 33 while the band
      // starts at y = 28, so it is tested after the band to paint over it.
      const double sx = (x + 0.5 - 50.0) / 9.0;
      const double sy = (y + 0.5 - 24.0) / 9.0;
      if (sx * sx + sy * sy <= 1.0) ring.SetPixel(x, y, kStone);
    }
  }
  return ring;
}

}  // namespace

// The caption here is only the initial one; OnInitDialog replaces it with a text from the UI
// string table.
DialogTemplate ModelLibraryDialogTemplate() {
  DialogTemplate t;
  t.id = kModelLibraryDialogId;
  t.caption = "Orvanite Database";
  t.cx = 474;
  t.cy = 321;
  t.Add(ControlKind::kTreeView, kLibraryTreeId, "", 2, 2, 72, 317, kStyleBorder | kStyleTabStop | kStyleTreeLines);
  t.Add(ControlKind::kListView, kLibraryListId, "", 75, 2, 397, 317, kStyleBorder | kStyleTabStop);
  return t;
}

// A relative setting is joined without a separator, so the program directory has to end with '/'.
// Stripping stops at one character, which keeps "/" itself intact, while "/data//" becomes
// "/data".
std::string ResolveProgramFolder(const std::string& setting) {
  if (setting.empty()) return std::string();
  std::string path = setting.front() == '/' ? setting : GetProgramDirectory() + setting;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string GetLibraryDirectory() { return ResolveProgramFolder(g_settings.DirDataBase); }

bool FillFolderTree(Dialog& dialog, int treeId, int parentHandle, const std::string& folder) {
  std::vector<FolderId> onPath;
  FolderId top{};
  // Entering the top folder first lets a link to it from further down be recognised as a loop.
  if (StatFolder(folder, top)) onPath.push_back(top);
  return FillFolderLevel(dialog, treeId, parentHandle, folder, onPath);
}

// For "Rings/Rings1", an item "Ring" is passed over because the next character is 's', not '/'.
// "Rings" matches, and its children are searched for "Rings1". If none fits, "Rings" itself is
// selected and the result is still true.
bool SelectFolderInTree(Dialog& dialog, int treeId, int first, const std::string& path) {
  const std::vector<int> siblings = dialog.TreeChildren(treeId, dialog.TreeParent(treeId, first));
  auto it = std::find(siblings.begin(), siblings.end(), first);
  for (; it != siblings.end(); ++it) {
    const std::string text = dialog.TreeItemText(treeId, *it);
    if (path.compare(0, text.size(), text) != 0) continue;
    if (path.size() == text.size()) {
      dialog.SelectTreeItem(treeId, *it);
      return true;
    }
    if (path[text.size()] != '/') continue;  // only a prefix of the component
    const std::vector<int> children = dialog.TreeChildren(treeId, *it);
    if (children.empty() || !SelectFolderInTree(dialog, treeId, children.front(), path.substr(text.size() + 1)))
      dialog.SelectTreeItem(treeId, *it);
    return true;
  }
  return false;
}

// Climbs from the item to the top level, where the parent is -1, putting each ancestor's text in
// front. The result has the form SelectFolderInTree takes.
std::string TreeItemPath(const Dialog& dialog, int treeId, int handle) {
  std::string path = dialog.TreeItemText(treeId, handle);
  for (int up = dialog.TreeParent(treeId, handle); up != -1; up = dialog.TreeParent(treeId, up))
    path = dialog.TreeItemText(treeId, up) + "/" + path;
  return path;
}

// Titles equal after folding give false both ways, as the stable sorts require. A title that
// begins another comes first ("Ring" before "Ring2"), and digits are compared singly, so "Ring10"
// precedes "Ring2".
bool TitleLess(const std::string& a, const std::string& b) {
  const std::u32string x = DecodeUtf8(a);
  const std::u32string y = DecodeUtf8(b);
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    const char32_t p = FoldCase(x[i]);
    const char32_t q = FoldCase(y[i]);
    if (p != q) return p < q;
  }
  return x.size() < y.size();
}

void SortFileTitles(std::vector<std::string>& titles) { std::stable_sort(titles.begin(), titles.end(), TitleLess); }

void MapListClickToOk(Dialog& dialog, int listId) {
  auto choose = [&dialog, listId](const DialogEvent&) {
    // Without this test a click with nothing selected would reach ModelLibraryDialog::OnOK, which
    // then closes the dialog as cancelled.
    if (dialog.GetCurSel(listId) >= 0) dialog.OnOK();
  };
  dialog.MapNotify(listId, Notify::kClicked, choose);
  dialog.MapNotify(listId, Notify::kRightClicked, choose);
}

const Canvas& LibraryPlaceholder() {
  // Drawn on the first call only; the reference stays valid for later callers, and
  // LibraryThumbnail hands out copies.
  static const Canvas placeholder = DrawPlaceholder();
  return placeholder;
}

Canvas LibraryThumbnail(const std::string& bmpPath) {
  Image24 picture;
  if (bmpPath.empty() || ReadBmpFile(bmpPath, picture) != 1) return LibraryPlaceholder();
  Canvas thumbnail(kThumbnailSize, kThumbnailSize);
  DeviceContext dc(&thumbnail);
  if (picture.width == kThumbnailSize && picture.height == kThumbnailSize) {
    dc.DrawImageRows(0, 0, picture);
  } else {
    dc.StretchImage(0, 0, kThumbnailSize, kThumbnailSize, 0, 0, picture.width, picture.height, picture.width,
                    picture.height, picture.pixels);
  }
  FreeImage24(picture);
  return thumbnail;
}

// Sets the place for the first opening. The handlers are mapped here and not in OnInitDialog
// because the same object is opened repeatedly.
ModelLibraryDialog::ModelLibraryDialog() : Dialog(ModelLibraryDialogTemplate()) {
  libraryFolder = GetLibraryDirectory();
  currentFolder = libraryFolder + "/Rings/Rings1";
  currentFile = currentFolder + "/001.ozd";
  MapNotify(kLibraryTreeId, Notify::kSelChange, [this](const DialogEvent&) { OnTreeSelChanged(); });
  MapListClickToOk(*this, kLibraryListId);
}

bool ModelLibraryDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetCaption(GetUIString(31300));
  // Read again at each opening, so a changed setting takes effect although the dialog object is
  // kept.
  libraryFolder = GetLibraryDirectory();
  // An empty setting names no folder at all (not the current one).
  if (!libraryFolder.empty()) FillFolderTree(*this, kLibraryTreeId, -1, libraryFolder);
  const std::vector<int> top = TreeChildren(kLibraryTreeId, -1);
  // The trailing slash keeps "/lib2/Rings" from passing as a folder below "/lib". When
  // currentFolder lies outside the library, the first sub-folder of the first top-level folder is
  // selected, or that folder itself if it has none.
  const std::string prefix = libraryFolder + "/";
  if (!libraryFolder.empty() && currentFolder.size() > prefix.size() && currentFolder.compare(0, prefix.size(), prefix) == 0) {
    if (!top.empty()) SelectFolderInTree(*this, kLibraryTreeId, top.front(), currentFolder.substr(prefix.size()));
  } else if (!top.empty()) {
    const std::vector<int> children = TreeChildren(kLibraryTreeId, top.front());
    SelectTreeItem(kLibraryTreeId, children.empty() ? top.front() : children.front());
  }
  // Selecting a folder fills the list, as a choice of the user does.
  if (GetCurSel(kLibraryTreeId) != -1) OnTreeSelChanged();
  return true;
}

void ModelLibraryDialog::OnTreeSelChanged() {
  const int item = GetCurSel(kLibraryTreeId);
  if (item == -1) return;
  currentFolder = libraryFolder + "/" + TreeItemPath(*this, kLibraryTreeId, item);
  ResetContent(kLibraryListId);
  // Cleared together with the list, before the folder is read, so that a failed listing leaves no
  // old names for OnOK to pick up.
  fileNames_.clear();
  std::vector<std::string> names;
  if (!ListFolder(currentFolder, names)) {
    SetImageItems(kLibraryListId, {}, {});
    return;
  }
  // The documents with their pictures: "*.ozd" and the same title with ".bmp", in any case; each
  // document keeps its real file name.
  struct Entry {
    std::string title, file, picture;
  };
  std::vector<Entry> documents;
  std::vector<std::pair<std::string, std::string>> pictures;  // title, file name
  for (const std::string& name : names) {
    std::string title;
    if (HasExtension(name, ".ozd", title)) documents.push_back({title, name, std::string()});
    else if (HasExtension(name, ".bmp", title)) pictures.emplace_back(title, name);
  }
  for (Entry& document : documents) {
    // Titles must match exactly, case included; only the extension's case is free. With "a.BMP"
    // and "a.bmp" both present, the first is taken and then replaced by the second.
    for (const auto& [title, file] : pictures) {
      if (title != document.title) continue;
      // The lower-case name wins over other spellings of the same picture.
      if (document.picture.empty() || file == title + ".bmp") document.picture = file;
    }
  }
  // Sorting comes before the loop below, which fills thumbnails, titles and fileNames_ in one pass
  // so that an index means the same document in all three.
  std::stable_sort(documents.begin(), documents.end(),
                   [](const Entry& a, const Entry& b) { return TitleLess(a.title, b.title); });
  std::vector<Canvas> thumbnails;
  std::vector<std::string> titles;
  thumbnails.reserve(documents.size());
  int selected = 0;
  for (size_t i = 0; i < documents.size(); ++i) {
    const Entry& d = documents[i];
    const std::string base = currentFolder + "/";
    // The second comparison finds a document stored as "001.OZD" when currentFile says "001.ozd",
    // as the constructor's default does. Without a match the first document stays selected.
    if (base + d.file == currentFile || base + d.title + ".ozd" == currentFile) selected = static_cast<int>(i);
    thumbnails.push_back(LibraryThumbnail(d.picture.empty() ? std::string() : base + d.picture));
    titles.push_back(d.title);
    fileNames_.push_back(d.file);
  }
  SetImageItems(kLibraryListId, std::move(thumbnails), titles);
  if (!documents.empty()) {
    SetCurSel(kLibraryListId, selected);
    EnsureVisible(kLibraryListId, selected);
  }
}

// With no valid selection the dialog ends as cancelled and currentFile keeps its earlier value.
void ModelLibraryDialog::OnOK() {
  const int item = GetCurSel(kLibraryListId);
  if (item < 0 || item >= static_cast<int>(fileNames_.size())) {
    EndDialog(kIdCancel);
    return;
  }
  currentFile = currentFolder + "/" + fileNames_[static_cast<size_t>(item)];
  EndDialog(kIdOk);
}

void ModelLibraryCommand() {
  ModelLibraryDialog& dialog = g_modelLibraryDialog.Get();
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  InsertDocumentFile(dialog.currentFile);
}

ModelLibraryDialog* CurrentModelLibraryDialog() { return g_modelLibraryDialog.get(); }

// The next Database command then starts again from the constructor's default folder and file.
void ResetModelLibraryDialog() { g_modelLibraryDialog.Reset(); }
