// The materials browser and the material editor on the headless backend, over a material folder the
// test writes: the folder tree without the texture folder, the titles and thumbnails, names below the
// folder ("sub\name") that the renderer then reads, saving and re-opening materials, a save that cannot
// be written, taking the material of an object (long names and none), and Boolean objects.
#include "app/materials_dialog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/ui_strings.h"
#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/material_names.h"
#include "model/model_test_support.h"
#include "model/object_list.h"
#include "model/placed_test_support.h"
#include "model/scene_model.h"
#include "platform/image24.h"
#include "render/material_preview.h"
#include "render/render_material.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "support/write_failure.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_services.h"
#include "view/background_image.h"
#include "view/bmp_file.h"

namespace fs = std::filesystem;

namespace {

// The whole file as raw bytes, so that two files can be compared exactly. A file that cannot be
// opened gives an empty vector.
std::vector<char> Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shininess of 40 and the transparency of 7 are the same in each record, and the editor tests
// look for them or change them; the colours tell the materials apart.
MaterialRecord Record(int red, int green, int blue, const char* texture = "") {
  MaterialRecord record;
  record.ambient[0] = 10;
  record.diffuse[0] = red;
  record.diffuse[1] = green;
  record.diffuse[2] = blue;
  record.shininess = 40;
  record.transparency = 7;
  record.textureMap = texture;
  return record;
}

// A picture of the size with its four corners red, lime, blue and yellow (top left, top right, bottom
// left, bottom right) on white.
void WriteCornerPicture(const fs::path& path, int width, int height) {
  Canvas canvas(width, height, 0xFFFFFF);
  // Two pixels square, so that a picture halved keeps each corner.
  for (int d = 0; d < 4; ++d) {
    // The four steps give the offsets (0,0), (1,0), (0,1) and (1,1), counted inwards from each
    // corner. In a picture 200 wide, the right-hand corners therefore cover columns 199 and 198.
    const int dx = d % 2, dy = d / 2;
    canvas.SetPixel(dx, dy, MakeColour(255, 0, 0));
    canvas.SetPixel(width - 1 - dx, dy, MakeColour(0, 255, 0));
    canvas.SetPixel(dx, height - 1 - dy, MakeColour(0, 0, 255));
    canvas.SetPixel(width - 1 - dx, height - 1 - dy, MakeColour(255, 255, 0));
  }
  Image24 image;
  // ASSERT macros return from the function they stand in, so a helper that uses them has to return
  // void; a failure here ends the helper and not the calling test.
  ASSERT_TRUE(CanvasToImage24(canvas, image));
  ASSERT_TRUE(WriteBmpFile(path.string(), image));
  FreeImage24(image);
}

// Each test gets its own small material folder on disk and a settings entry that points to it, so
// that listing, saving and rendering work on real files.
class MaterialsTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetToolSlots();
    ResetSettings();
    ResetMaterialDialogs();
    LoadBuiltInUIStrings();
    shell = &ResetRecordingShellHost();
    ShowModel();
    folder = fs::path(testing_support::ScratchDirectory()) / "material";
    fs::create_directories(folder / "sub" / "deeper");
    // The folder inside the texture folder shows that the tree leaves out everything below it too.
    // Its name is in lower case here, while a later test uses "TxtrMap".
    fs::create_directories(folder / "txtrmap" / "inside");
    fs::create_directories(folder / "Plain");
    ASSERT_TRUE(WriteMaterialFile((folder / "b.mtl").string(), Record(1, 2, 3)));
    // The capital A beside a small b and "Gold" shows that the list is sorted without regard to
    // case: plain byte order would put Gold before b.
    ASSERT_TRUE(WriteMaterialFile((folder / "A.mtl").string(), Record(4, 5, 6)));
    ASSERT_TRUE(WriteMaterialFile((folder / "Gold.mtl").string(), Record(200, 160, 40)));
    ASSERT_TRUE(WriteMaterialFile((folder / "sub" / "Inner.mtl").string(), Record(11, 22, 33)));
    // One picture has to be scaled and the other already has the thumbnail's size, while A has
    // none, so the list meets each of the three cases.
    WriteCornerPicture(folder / "b.bmp", 200, 150);
    WriteCornerPicture(folder / "Gold.bmp", 100, 100);
    g_settings.DirMaterial = folder.string();
  }
  void TearDown() override {
    ResetMaterialDialogs();
    CloseModel();
    ResetToolSlots();
    ResetSettings();
    ResetRecordingShellHost();
    FinishModelTest();
  }

  // The name is stored as a bare pointer, so callers pass a constant or a pooled name that
  // outlives the object. Null stands for an object without a material.
  CSceneObject* AddPickedCurve(const char* material = nullptr) {
    auto* curve = new CCurveObject();
    curve->SetPoints(2);
    CSceneObject* object = AddObject(curve, 1);
    object->state = kStatePicked;
    object->materialName = material;
    return object;
  }

  // Reads the titles in the order shown, so the tests check the sorting as well as the contents.
  static std::vector<std::string> Titles(const Dialog& d) {
    std::vector<std::string> titles;
    for (int i = 0; i < d.GetCount(kMaterialsListId); ++i) titles.push_back(d.GetItemString(kMaterialsListId, i));
    return titles;
  }
  // The items come as one flat list in which a sub-folder follows its parent; the depth is not
  // part of the result.
  static std::vector<std::string> TreeTexts(const Dialog& d) {
    std::vector<std::string> texts;
    for (const ControlItem& item : d.Control(kMaterialsTreeId)->items) texts.push_back(item.text);
    return texts;
  }

  HeadlessApp h;
  RecordingShellHost* shell = nullptr;
  fs::path folder;
};

TEST_F(MaterialsTest, TheBrowserListsTheFolderWithThumbnailsAndAClickInASubFolderGivesSubBackslashName) {
  std::vector<std::string> tree, titles;
  std::vector<Canvas> images;
  std::string caption;
  int selected = -1;
  CSceneObject* object = AddPickedCurve();
  h.dialogs.Expect(kMaterialsDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        tree = TreeTexts(d);
        titles = Titles(d);
        // Copied before the click in the tree, which fills the list with another folder's
        // thumbnails.
        images = d.Control(kMaterialsListId)->images;
        selected = d.GetCurSel(kMaterialsListId);
        // The root is the only child of -1. Its children are "Plain" at 0 and "sub" at 1, and
        // choosing the latter leaves "Inner" as item 0 for the click that follows.
        const int root = d.TreeChildren(kMaterialsTreeId, -1).front();
        d.OnUserSelect(kMaterialsTreeId, d.TreeChildren(kMaterialsTreeId, root)[1]);  // "sub"
      })
      .ItemClick(kMaterialsListId, 0);
  MaterialCommand();
  EXPECT_EQ(caption, "Orvanite Materials");
  // The root, under the material folder's name, holds the folders, the texture folder left out
  // whatever its case.
  EXPECT_EQ(tree, (std::vector<std::string>{"material", "Plain", "sub", "deeper"}));
  // Only the files directly in the folder are listed, without their extension; "Inner" belongs to
  // the sub-folder.
  EXPECT_EQ(titles, (std::vector<std::string>{"A", "b", "Gold"}));
  EXPECT_EQ(selected, 2);  // the current material
  // An ASSERT, because the lines below index the images and would read past the end of a shorter
  // list.
  ASSERT_EQ(images.size(), 3u);
  // No picture: an empty one.
  EXPECT_EQ(images[0].Width(), 100);
  // All 100 x 100 pixels are 0, so a material without a picture still has a thumbnail of full
  // size.
  EXPECT_EQ(images[0].CountPixels(0), 100u * 100u);
  // 200 x 150 stretched to 100 x 100: the corners land on the corners.
  EXPECT_EQ(images[1].Width(), 100);
  // The height of 150 also becomes 100, so the picture is stretched and its proportions are not
  // kept.
  EXPECT_EQ(images[1].Height(), 100);
  EXPECT_EQ(images[1].Pixel(0, 0), MakeColour(255, 0, 0));
  EXPECT_EQ(images[1].Pixel(99, 0), MakeColour(0, 255, 0));
  EXPECT_EQ(images[1].Pixel(0, 99), MakeColour(0, 0, 255));
  EXPECT_EQ(images[1].Pixel(99, 99), MakeColour(255, 255, 0));
  EXPECT_EQ(images[2].Pixel(99, 99), MakeColour(255, 255, 0));

  // The name is relative to the material folder, with a backslash whatever separator the platform
  // uses in paths.
  EXPECT_EQ(g_currentMaterial, "sub\\Inner");
  ASSERT_NE(object->materialName, nullptr);
  EXPECT_STREQ(object->materialName, "sub\\Inner");
  // The renderer finds that file below the material folder.
  RenderMaterial material;
  // The backslash has to be turned into a folder step here; otherwise the file would not be found
  // and the colours below would differ.
  InitRenderMaterial(material, object->materialName, false);
  // The stored 11 becomes 11/255, about 0.043. One step of a byte is about 0.004, so the tolerance
  // would not let a neighbouring value pass.
  EXPECT_NEAR(material.diffuse[0], 11 / 255.0f, 1e-4f);
  EXPECT_NEAR(material.diffuse[2], 33 / 255.0f, 1e-4f);

  // The next opening shows the folder last shown with the chosen material; OK without a selection
  // ends as Cancel.
  std::string shownFolder;
  h.dialogs.Expect(kMaterialsDialogId)
      .Call([&](Dialog& d) {
        shownFolder = d.TreeItemText(kMaterialsTreeId, d.GetCurSel(kMaterialsTreeId));
        selected = d.GetCurSel(kMaterialsListId);
        d.SetCurSel(kMaterialsListId, -1);
      })
      .Enter();
  // Enter acts as OK, but the script cleared the selection just before it, so there is no name to
  // return.
  EXPECT_FALSE(BrowseMaterials().has_value());
  EXPECT_EQ(shownFolder, "sub");
  // "Inner" is the only material in "sub", so the chosen one is item 0.
  EXPECT_EQ(selected, 0);
}

TEST_F(MaterialsTest, ANameOutsideTheFolderStaysWholeAndARightClickChooses) {
  // A sibling of the material folder and not a folder below it, so no relative name can be formed.
  const fs::path outside = folder.parent_path() / "elsewhere";
  fs::create_directories(outside);
  h.dialogs.Expect(kMaterialsDialogId)
      // As if the list showed a folder outside the material folder.
      .Call([&](Dialog& d) { static_cast<CMaterialsDialog&>(d).lastFolder = outside.string(); })
      .RightClick(kMaterialsListId, 0);
  const std::optional<std::string> chosen = BrowseMaterials();
  ASSERT_TRUE(chosen.has_value());
  // The list still holds the materials of the first folder, whose item 0 is "A"; joined to the
  // replaced folder it gives a full path with no file extension.
  EXPECT_EQ(*chosen, (outside / "A").string());
}

TEST_F(MaterialsTest, TheEditorSavesTheFileByteForByteAndShowsChangedValuesWhenReopened) {
  // Read before the editor opens, to compare with the file after a save in which no material value
  // was edited.
  const std::vector<char> original = Contents(folder / "b.mtl");
  g_currentMaterial = "b";
  std::string name, shininess, texture;
  uint32_t diffuse = 0;
  int generate = -1;
  h.dialogs.Expect(kMaterialEditDialogId)
      .Call([&](Dialog& d) {
        name = d.GetItemText(kMaterialNameId);
        shininess = d.GetItemText(kMaterialShininessId);
        diffuse = d.GetColour(kMaterialDiffuseId);
        generate = d.IsChecked(kGenerateMaterialImageId);
      })
      .Check(kGenerateMaterialImageId, 0)
      .Ok();
  EditMaterialCommand();
  EXPECT_EQ(name, "b");
  EXPECT_EQ(shininess, "40");
  EXPECT_EQ(diffuse, MakeColour(1, 2, 3));
  EXPECT_EQ(generate, 1);
  // Opening and saving without an edit has to give back every byte, fields that the dialog does
  // not show included.
  EXPECT_EQ(Contents(folder / "b.mtl"), original);

  // New colours and maps, a map chosen inside the texture folder's sub-folder.
  fs::create_directories(folder / "TxtrMap" / "metal");
  // The Reflect button asks for a file and gets this answer, while the bump map is typed straight
  // into its field.
  shell->fileAnswers = {{(folder / "TxtrMap" / "metal" / "brushed.bmp").string(), 1}};
  h.dialogs.colourAnswers.push_back({0x00336699u, std::nullopt});
  h.dialogs.Expect(kMaterialEditDialogId)
      .Click(kMaterialSpecularId)
      .Click(kMaterialReflectButtonId)
      .SetText(kMaterialBumpMapId, "/abs/bump")
      .SetText(kMaterialTransparencyId, "55")
      .SetText(kMaterialNameId, "sub\\New.mtl")
      .Check(kGenerateMaterialImageId, 1)
      .Ok();
  EditMaterialCommand();
  // The name was typed with ".mtl"; the extension is dropped before it becomes the current
  // material.
  EXPECT_EQ(g_currentMaterial, "sub\\New");
  MaterialRecord saved;
  ASSERT_TRUE(ReadMaterialFile((folder / "sub" / "New.mtl").string(), saved));
  // The lowest byte of a colour value is red: 0x00336699 gives 0x99 for red and 0x33 for blue.
  EXPECT_EQ(saved.specular[0], 0x99);
  EXPECT_EQ(saved.specular[2], 0x33);
  // Cut down to the path below the texture folder, with a backslash and without ".bmp".
  EXPECT_EQ(saved.reflectionMap, "metal\\brushed");
  // An absolute path cannot be shortened in that way and is kept as typed.
  EXPECT_EQ(saved.bumpMap, "/abs/bump");
  EXPECT_EQ(saved.transparency, 55);
  // Green was not edited, so the 2 of material b is carried over into the file saved under the new
  // name.
  EXPECT_EQ(saved.diffuse[1], 2);
  EXPECT_TRUE(fs::exists(folder / "sub" / "New.bmp"));

  // A fresh editor (a new run) shows what was saved.
  ResetMaterialDialogs();
  // Set after the reset, which puts the current material back to its starting value.
  g_currentMaterial = "sub\\New";
  h.dialogs.Expect(kMaterialEditDialogId)
      .Call([&](Dialog& d) {
        name = d.GetItemText(kMaterialNameId);
        texture = d.GetItemText(kMaterialReflectionMapId);
        // The string is used again here for the transparency, hence the 55 checked below.
        shininess = d.GetItemText(kMaterialTransparencyId);
        diffuse = d.GetColour(kMaterialSpecularId);
      })
      .Cancel();
  EditMaterialCommand();
  EXPECT_EQ(name, "sub\\New");
  EXPECT_EQ(texture, "metal\\brushed");
  EXPECT_EQ(shininess, "55");
  EXPECT_EQ(diffuse, 0x00336699u);
}

TEST_F(MaterialsTest, BrowseLoadsAMaterialByItsNameBelowTheFolderAndAFileOfAnotherKindChangesNothing) {
  // Long enough to hold a file header but with the wrong one, so it is refused for its kind and
  // not for its length.
  std::ofstream(folder / "Other.mtl", std::ios::binary) << "NotAMaterial0000 and more bytes";
  // One answer for each click on Browse, in this order.
  shell->fileAnswers = {{(folder / "sub" / "Inner.mtl").string(), 1}, {(folder / "Other.mtl").string(), 1}};
  std::string name, other;
  uint32_t diffuse = 0, kept = 0;
  h.dialogs.Expect(kMaterialEditDialogId)
      .Click(kMaterialBrowseId)
      .Call([&](Dialog& d) {
        name = d.GetItemText(kMaterialNameId);
        diffuse = d.GetColour(kMaterialDiffuseId);
      })
      .Click(kMaterialBrowseId)
      .Call([&](Dialog& d) {
        other = d.GetItemText(kMaterialNameId);
        kept = d.GetColour(kMaterialDiffuseId);
      })
      .Cancel();
  EditMaterialCommand();
  EXPECT_EQ(name, "sub\\Inner");
  EXPECT_EQ(diffuse, MakeColour(11, 22, 33));
  // The name field follows the chosen file even though its contents are refused; only the values
  // stay those of the last material that was read.
  EXPECT_EQ(other, "Other");
  EXPECT_EQ(kept, MakeColour(11, 22, 33));
  // Neither of the two files browsed to became the current material, because the editor was left
  // by Cancel.
  EXPECT_EQ(g_currentMaterial, "Gold");  // Cancel
}

TEST_F(MaterialsTest, ASaveThatCannotBeWrittenSaysSoMakesNoPreviewAndKeepsTheOldFile) {
  // A folder bearing the file's name makes the write fail with EISDIR.
  fs::create_directories(folder / "Blocked.mtl");
  // The object is picked, so a save that went through would give it the new material; it must
  // still have gold at the end.
  CSceneObject* object = AddPickedCurve(kMaterialGold);
  g_currentMaterial = "Blocked";
  h.dialogs.Expect(kMaterialEditDialogId).Ok();
  EditMaterialCommand();
  EXPECT_EQ(shell->messages,
            (std::vector<std::string>{testing_support::CannotWriteTo((folder / "Blocked.mtl").string(), EISDIR)}));
  EXPECT_TRUE(fs::is_directory(folder / "Blocked.mtl"));
  EXPECT_FALSE(fs::exists(folder / "Blocked.bmp"));
  // This compares pointers, not text: the object must still point to the very same constant.
  EXPECT_EQ(object->materialName, kMaterialGold);

  // With no material folder a relative name has nowhere to go: nothing lands in the current folder.
  g_settings.DirMaterial.clear();
  g_currentMaterial = "Loose";
  h.dialogs.Expect(kMaterialEditDialogId).Ok();
  EditMaterialCommand();
  // The messages add up over the whole test, so 2 means that this save reported one of its own.
  EXPECT_EQ(shell->messages.size(), 2u);
  // A relative path is looked up in the process's current folder, which is where a name without a
  // material folder would end up.
  EXPECT_FALSE(fs::exists("Loose.mtl"));
  EXPECT_FALSE(fs::exists("Loose.bmp"));

  // A write that fails part way (a full disk, here a file-size limit) over a material that exists:
  // the old file and its thumbnail stay as they were, and nothing is left beside them.
  g_settings.DirMaterial = folder.string();
  g_currentMaterial = "b";
  // Taken before the limit is set, as the state that the failed save has to leave behind.
  const std::vector<char> material = Contents(folder / "b.mtl"), thumbnail = Contents(folder / "b.bmp");
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make two listings
    // comparable. A temporary file left behind would show up as an extra name.
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  // The changed transparency makes a successful write differ from the old file, so equal bytes
  // below prove that it was not replaced.
  h.dialogs.Expect(kMaterialEditDialogId).SetText(kMaterialTransparencyId, "55").Ok();
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
  // afterwards. Twenty bytes let the write begin but not finish.
  small.rlim_cur = 20;
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
  // program can then report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EditMaterialCommand();
  // The limit applies to every file the process writes, the test log included, so it is lifted
  // right after the command and before any check.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(shell->messages.size(), 3u);
  // The message names the material's own path, not that of any temporary file used on the way.
  EXPECT_EQ(shell->messages.back(), testing_support::CannotWriteTo((folder / "b.mtl").string(), EFBIG));
  EXPECT_EQ(Contents(folder / "b.mtl"), material);
  EXPECT_EQ(Contents(folder / "b.bmp"), thumbnail);
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(object->materialName, kMaterialGold);
}

TEST_F(MaterialsTest, TheEditorsPreviewIsTheSoftwareRenderersBall) {
  // Material A has no picture in the folder, so an A.bmp found after OK can only come from the
  // editor.
  g_currentMaterial = "A";
  h.dialogs.Expect(kMaterialEditDialogId).Ok();
  EditMaterialCommand();
  Image24 picture;
  ASSERT_EQ(ReadBmpFile((folder / "A.bmp").string(), picture), 1);
  EXPECT_EQ(picture.width, 100);
  EXPECT_EQ(picture.height, 100);
  // White in the corners; the ball of about unit radius fills the disc of the picture's height.
  const uint8_t* corner = picture.pixels;
  // The first pixel is a corner of the picture, and 3 * 255 means that all three of its channels
  // are full, which is white.
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 3 * 255);
  int shaded = 0;
  for (int y = 0; y < 100; ++y) {
    // Rows are reached through rowBytes, since a row may be wider in memory than its 300 bytes of
    // pixels.
    const uint8_t* row = picture.pixels + y * picture.rowBytes;
    for (int x = 0; x < 100; ++x) shaded += row[3 * x] + row[3 * x + 1] + row[3 * x + 2] != 3 * 255;
  }
  // A disc 100 pixels across covers about 7854 pixels; the two bounds leave room for the edge and
  // for a radius that is not exactly one.
  EXPECT_GT(shaded, 6500);
  EXPECT_LT(shaded, 9000);
  // Away from the highlight the diffuse colour (4, 5, 6) leaves it dark.
  const uint8_t* side = picture.pixels + 50 * picture.rowBytes + 3 * 15;
  // Row 50, column 15 lies inside the ball near its side; a sum below 384 means that the channels
  // average less than 128.
  EXPECT_LT(side[0] + side[1] + side[2], 3 * 128);
  FreeImage24(picture);
  // The background pictures are back on and the render background is the display's again.
  EXPECT_EQ(g_backgroundImage.drawEnabled, 1);
  uint8_t background[3];
  GetRenderBackgroundColour(background);
  // The bytes come in the order blue, green, red, so they are passed back to front to MakeColour.
  EXPECT_EQ(MakeColour(background[2], background[1], background[0]), g_settings.ColorBack);
}

// The parameter is the length of the material name on the clicked object, and 0 stands for an
// object with no name at all.
class GetObjectMaterial : public MaterialsTest, public testing::WithParamInterface<int> {};

TEST_P(GetObjectMaterial, ReopensTheEditorOnTheClickedObjectsMaterial) {
  const std::string longName(static_cast<size_t>(GetParam()), 'm');
  // A line across the view (pixels 50 to 150 of row 100), and one unpicked elsewhere.
  camera.worldToView = kIdentityMatrix;
  // With 201 pixels each way the centre is pixel 100. The line from x = -5 to 5 covers 100 pixels,
  // ten to a unit, so a click at column 60 meets it at x = -4.
  camera.Resize(201, 201);
  camera.zoomScale = 2.5f;
  // The long name goes through the pool because the object keeps only a pointer.
  CSceneObject* object = AddPickedCurve(GetParam() == 0 ? nullptr : PoolMaterialName(longName));
  auto* line = static_cast<CCurveObject*>(object);
  line->SetPoints(3);
  line->points[0] = Vec3(-5, 0, 0);
  line->points[2] = Vec3(5, 0, 0);
  line->cvsHidden = 1;
  // The helper adds it picked; it is set to shown so that the click has to find an object that is
  // not selected.
  object->state = kStateShown;
  g_currentMaterial = "A";
  // There is no OK or Cancel in this script: the button itself closes the editor and hands over to
  // the pick tool.
  h.dialogs.Expect(kMaterialEditDialogId).Click(kGetObjectMaterialId);
  EditMaterialCommand();
  auto* tool = dynamic_cast<CMaterialPickTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(g_currentMaterial, "A");  // taken, not saved
  // Row 60 is 40 pixels away from the line, so nothing is hit and the tool has to stay active for
  // another try.
  tool->OnLButtonDown(0, 60, 60);  // nothing there: the release does nothing
  tool->OnLButtonUp(0, 60, 60);
  EXPECT_EQ(g_baseTool.get(), tool);
  EXPECT_TRUE(shell->postedCommands.empty());
  // The press finds the object and the release acts on it, so the two are checked separately.
  tool->OnLButtonDown(0, 60, 100);
  EXPECT_EQ(tool->picked, object);
  tool->OnLButtonUp(0, 60, 100);
  // After the release g_baseTool holds another tool, so the old pointer is no longer used from
  // here on.
  EXPECT_EQ(dynamic_cast<CMaterialPickTool*>(g_baseTool.get()), nullptr);
  // The editor is reopened by a posted command and not by a direct call. The host only records it,
  // which is why the test runs the command itself below.
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{kCmdEditMaterial}));
  // For an object without a material this is the empty name, not the "A" from before.
  EXPECT_EQ(g_currentMaterial, longName);

  std::string name;
  h.dialogs.Expect(kMaterialEditDialogId).Call([&](Dialog& d) { name = d.GetItemText(kMaterialNameId); }).Cancel();
  EditMaterialCommand();
  EXPECT_EQ(name, longName);
}

// 1000 characters would overrun a fixed buffer of ordinary size, and 0 takes the path with no
// name.
INSTANTIATE_TEST_SUITE_P(NameLengths, GetObjectMaterial, testing::Values(1000, 0));

TEST_F(MaterialsTest, APickedBooleanObjectGivesTheMaterialToEveryLeafWithOneUndoEntryEach) {
  auto* a = new CCurveObject();
  auto* b = new CCurveObject();
  auto* c = new CCurveObject();
  for (CCurveObject* curve : {a, b, c}) {
    curve->SetPoints(2);
    curve->materialName = kMaterialDiamond;
  }
  // The inner group puts b and c two levels down, so the assignment has to go through nested
  // groups and not just the direct children.
  CGroupObject* inner = NewGroup(kBooleanUnion, {b, c});
  CGroupObject* outer = NewGroup(kBooleanSubtraction, {a, inner});
  AddObject(outer, 1);
  outer->state = kStatePicked;
  std::string name = "sub\\Inner";
  ReturnToPickTool();
  // Only the outer group is picked, so the leaves are reached through it alone.
  AssignMaterial(0, name);
  for (CCurveObject* curve : {a, b, c}) EXPECT_STREQ(curve->materialName, "sub\\Inner");
  // The groups keep their own material; the new one goes to the leaves only.
  EXPECT_EQ(outer->materialName, kMaterialGold);
  EXPECT_EQ(inner->materialName, kMaterialGold);
  // A single undo has to bring back all three leaves, although each has an entry of its own.
  UndoLastStep();
  // The leaves are read again from the groups and not through a, b and c, so the check describes
  // what the tree holds after the undo.
  for (CSceneObject* o = outer->children; o != nullptr; o = o->next) {
    if (o->TypeCode() == kTypeGroup) {
      for (CSceneObject* leaf = static_cast<CGroupObject*>(o)->children; leaf; leaf = leaf->next)
        EXPECT_EQ(leaf->materialName, kMaterialDiamond);
    } else {
      EXPECT_EQ(o->materialName, kMaterialDiamond);
    }
  }
}

}  // namespace
