// The model library browser on the headless backend, over a library the test writes with pictures
// made by ImageMagick: the folder tree and the remembered folder, the titles' order, the thumbnails
// (copied, stretched, the placeholder), inserting the chosen document with one undo step, and folder
// walks that meet unreadable folders and links back up.
#include "app/model_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/ui_strings.h"
#include "model/model_test_support.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "support/headless_app.h"
#include "support/peer_programs.h"
#include "support/test_paths.h"
#include "tools/kit/tool_services.h"
#include "view/bmp_file.h"

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;

namespace {

const std::string kRingSample = ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd";

// Writes a picture with ImageMagick as a 24-bit BMP of the classic form.
void MakePicture(const std::string& path, const std::string& arguments) {
  RunCommand("convert " + arguments + " BMP3:" + ShellQuote(path));
  ASSERT_TRUE(fs::exists(path)) << path;
}

void CopyDocument(const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(kRingSample, to, fs::copy_options::overwrite_existing);
}

class ModelLibraryTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetObjectList();
    ResetToolSlots();
    ResetSettings();
    ResetModelLibraryDialog();
    LoadBuiltInUIStrings();
    ShowModel();
    scratch = testing_support::ScratchDirectory();
    library = scratch / "library";
    const fs::path rings1 = library / "Rings" / "Rings1";
    CopyDocument(rings1 / "001.ozd");
    MakePicture((rings1 / "001.bmp").string(), "-size 100x100 gradient:red-blue -fill lime -draw 'point 3,7'");
    CopyDocument(rings1 / "002.ozd");
    MakePicture((rings1 / "002.bmp").string(),
                "-size 50x80 xc:white -fill red -draw 'point 0,0' -fill lime -draw 'point 49,0' "
                "-fill blue -draw 'point 0,79' -fill yellow -draw 'point 49,79'");
    CopyDocument(rings1 / "003.ozd");
    for (const char* title : {"b", "A", "C"}) CopyDocument(library / "Titles" / (std::string(title) + ".ozd"));
    fs::create_directories(library / "Empty");
    g_settings.DirDataBase = library.string();
  }
  void TearDown() override {
    ResetModelLibraryDialog();
    CloseModel();
    ResetSettings();
    FinishModelTest();
  }

  // The tree's items as "parent/child" paths, in tree order.
  static std::vector<std::string> TreePaths(const Dialog& d) {
    std::vector<std::string> paths;
    for (const ControlItem& item : d.Control(kLibraryTreeId)->items)
      paths.push_back(TreeItemPath(d, kLibraryTreeId, item.handle));
    return paths;
  }
  static std::string SelectedFolder(const Dialog& d) {
    const int item = d.GetCurSel(kLibraryTreeId);
    return item == -1 ? std::string() : TreeItemPath(d, kLibraryTreeId, item);
  }
  static std::vector<std::string> Titles(const Dialog& d) {
    std::vector<std::string> titles;
    for (int i = 0; i < d.GetCount(kLibraryListId); ++i) titles.push_back(d.GetItemString(kLibraryListId, i));
    return titles;
  }
  // Selects top-level folder `index` of `count`, as a click in the tree does.
  static void SelectTopLevel(Dialog& d, size_t count, size_t index) {
    const std::vector<int> topLevel = d.TreeChildren(kLibraryTreeId, -1);
    ASSERT_EQ(topLevel.size(), count);
    d.OnUserSelect(kLibraryTreeId, topLevel[index]);
  }
  // The folder and the title the browser offers when it is opened again (and closed).
  std::pair<std::string, int> Reopened() {
    std::string folder;
    int selected = -1;
    h.dialogs.Expect(kModelLibraryDialogId)
        .Call([&](Dialog& d) {
          folder = SelectedFolder(d);
          selected = d.GetCurSel(kLibraryListId);
        })
        .Close();
    ModelLibraryCommand();
    return {folder, selected};
  }
  static int ShownObjects() {
    int n = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next) n += o->state >= 0;
    return n;
  }

  HeadlessApp h;
  fs::path scratch;
  fs::path library;
};

TEST_F(ModelLibraryTest, TheFirstOpeningShowsRings1WithItsThumbnailsAndAClickInsertsTheDocument) {
  std::vector<std::string> tree, titles;
  std::string selectedFolder, caption;
  int selected = -1, top = -1;
  std::vector<Canvas> images;
  h.dialogs.Expect(kModelLibraryDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        tree = TreePaths(d);
        selectedFolder = SelectedFolder(d);
        titles = Titles(d);
        selected = d.GetCurSel(kLibraryListId);
        top = d.Control(kLibraryListId)->topIndex;
        images = d.Control(kLibraryListId)->images;
      })
      .ItemClick(kLibraryListId, 0);
  ModelLibraryCommand();
  EXPECT_EQ(caption, "Orvanite Database");
  // The library itself has no item; each level comes in title order.
  EXPECT_EQ(tree, (std::vector<std::string>{"Empty", "Rings", "Rings/Rings1", "Titles"}));
  EXPECT_EQ(selectedFolder, "Rings/Rings1");
  EXPECT_EQ(titles, (std::vector<std::string>{"001", "002", "003"}));
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(top, 0);

  ASSERT_EQ(images.size(), 3u);
  for (const Canvas& image : images) {
    EXPECT_EQ(image.Width(), kThumbnailSize);
    EXPECT_EQ(image.Height(), kThumbnailSize);
  }
  // 100 x 100 is copied pixel for pixel.
  Image24 picture;
  ASSERT_EQ(ReadBmpFile((library / "Rings/Rings1/001.bmp").string(), picture), 1);
  int differing = 0;
  for (int y = 0; y < 100; ++y) {
    const uint8_t* row = picture.pixels + static_cast<size_t>(99 - y) * static_cast<size_t>(picture.rowBytes);
    for (int x = 0; x < 100; ++x)
      differing += images[0].Pixel(x, y) != MakeColour(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
  FreeImage24(picture);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(images[0].Pixel(3, 7), MakeColour(0, 255, 0));
  // 50 x 80 is stretched over the whole thumbnail: the source corners land on its corners.
  EXPECT_EQ(images[1].Pixel(0, 0), MakeColour(255, 0, 0));
  EXPECT_EQ(images[1].Pixel(99, 0), MakeColour(0, 255, 0));
  EXPECT_EQ(images[1].Pixel(0, 99), MakeColour(0, 0, 255));
  EXPECT_EQ(images[1].Pixel(99, 99), MakeColour(255, 255, 0));
  EXPECT_EQ(images[1].Pixel(50, 50), MakeColour(255, 255, 255));
  // No picture: the ring.
  EXPECT_EQ(images[2].Pixel(50, 50), LibraryPlaceholder().Pixel(50, 50));
  EXPECT_EQ(std::vector<uint32_t>(images[2].Data(), images[2].Data() + 100 * 100),
            std::vector<uint32_t>(LibraryPlaceholder().Data(), LibraryPlaceholder().Data() + 100 * 100));
  EXPECT_GT(LibraryPlaceholder().CountPixels(0xFFFFFF), 1000u);
  EXPECT_LT(LibraryPlaceholder().CountPixels(0xFFFFFF), 9000u);

  // The click inserted the ring's objects, and one undo takes them all away again.
  const int inserted = ShownObjects();
  EXPECT_GT(inserted, 0);
  EXPECT_EQ(CurrentModelLibraryDialog()->currentFile, (library / "Rings/Rings1/001.ozd").string());
  UndoLastStep();
  EXPECT_EQ(ShownObjects(), 0);
}

TEST_F(ModelLibraryTest, TitlesSortIgnoringCaseAndTheNextOpeningOffersTheDocumentChosenLast) {
  std::vector<std::string> titles;
  h.dialogs.Expect(kModelLibraryDialogId)
      .Call([&](Dialog& d) { SelectTopLevel(d, 3, 2); })
      .Call([&](Dialog& d) { titles = Titles(d); })
      .RightClick(kLibraryListId, 1);  // a right click chooses as a left click does
  ModelLibraryCommand();
  EXPECT_EQ(titles, (std::vector<std::string>{"A", "b", "C"}));
  EXPECT_EQ(CurrentModelLibraryDialog()->currentFile, (library / "Titles/b.ozd").string());
  EXPECT_GT(ShownObjects(), 0);

  EXPECT_EQ(Reopened(), std::make_pair(std::string("Titles"), 1));
}

TEST_F(ModelLibraryTest, DocumentsAndPicturesMatchInAnyCaseAndKeepTheirRealFileNames) {
  // A library copied from another system: upper-case extensions, and one picture in two spellings.
  const fs::path upper = library / "Upper";
  CopyDocument(upper / "001.OZD");
  MakePicture((upper / "001.BMP").string(), "-size 100x100 xc:white -fill lime -draw 'point 3,7'");
  CopyDocument(upper / "002.Ozd");
  MakePicture((upper / "002.BMP").string(), "-size 100x100 xc:red");
  MakePicture((upper / "002.bmp").string(), "-size 100x100 xc:blue");
  std::ofstream(upper / "readme.txt") << "not a design";
  std::vector<std::string> titles;
  std::vector<Canvas> images;
  h.dialogs.Expect(kModelLibraryDialogId)
      .Call([&](Dialog& d) { SelectTopLevel(d, 4, 3); })
      .Call([&](Dialog& d) {
        titles = Titles(d);
        images = d.Control(kLibraryListId)->images;
      })
      .ItemClick(kLibraryListId, 1);
  ModelLibraryCommand();
  EXPECT_EQ(titles, (std::vector<std::string>{"001", "002"}));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].Pixel(3, 7), MakeColour(0, 255, 0));
  EXPECT_EQ(images[0].Pixel(50, 50), MakeColour(255, 255, 255));
  EXPECT_EQ(images[1].Pixel(50, 50), MakeColour(0, 0, 255));  // the lower-case spelling
  // The document is read under the name it has on disk.
  EXPECT_EQ(CurrentModelLibraryDialog()->currentFile, (upper / "002.Ozd").string());
  EXPECT_GT(ShownObjects(), 0);

  EXPECT_EQ(Reopened(), std::make_pair(std::string("Upper"), 1));
}

TEST_F(ModelLibraryTest, AFolderWithoutDocumentsShowsNothingAndEnterInsertsNothing) {
  int count = -1;
  h.dialogs.Expect(kModelLibraryDialogId)
      .Call([&](Dialog& d) {
        d.OnUserSelect(kLibraryTreeId, d.TreeChildren(kLibraryTreeId, -1).front());  // "Empty"
      })
      .Call([&](Dialog& d) { count = d.GetCount(kLibraryListId); })
      .Enter();
  ModelLibraryCommand();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ShownObjects(), 0);
  EXPECT_EQ(h.dialogs.log.back(), "dialog 216 ended 2");
}

TEST_F(ModelLibraryTest, RememberedFoldersSelectTheDeepestPartThatStillExists) {
  struct Case {
    std::string remembered;  // below the library
    std::string selected;
    int listed;
  };
  const Case cases[] = {
      {"Rings/Rings1", "Rings/Rings1", 3},
      {"Rings/Gone", "Rings", 0},       // the deepest existing parent
      {"Gone/Rings1", "", 0},           // nothing, no fallback
      {"Ring/Rings1", "", 0},           // a component matches whole, not as a prefix
      {"rings/Rings1", "", 0},          // and with its case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    ResetModelLibraryDialog();
    ModelLibraryDialog dialog;
    dialog.currentFolder = library.string() + "/" + c.remembered;
    std::string selected;
    int listed = -1;
    h.dialogs.Expect(kModelLibraryDialogId)
        .Call([&](Dialog& d) {
          selected = SelectedFolder(d);
          listed = d.GetCount(kLibraryListId);
        })
        .Close();
    dialog.DoModal();
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(ModelLibraryTest, AMissingLibraryGivesAnEmptyBrowserAndAChangedSettingStartsAtTheFirstFolder) {
  const std::string other = (scratch / "other").string();
  const auto opening = [&](std::string& selected, int& items) {
    h.dialogs.Expect(kModelLibraryDialogId)
        .Call([&](Dialog& d) {
          selected = SelectedFolder(d);
          items = d.GetCount(kLibraryTreeId) + d.GetCount(kLibraryListId);
        })
        .Enter();
    ModelLibraryCommand();
  };
  std::string selected;
  int items = -1;
  opening(selected, items);  // the browser is built over the first library; Enter inserts 001
  EXPECT_EQ(selected, "Rings/Rings1");
  const int inserted = ShownObjects();
  EXPECT_GT(inserted, 0);
  g_settings.DirDataBase = other;  // not there
  opening(selected, items);
  EXPECT_EQ(selected, "");
  EXPECT_EQ(items, 0);

  // The remembered folder lies under the old library: the first child of the first top-level item.
  fs::create_directories(fs::path(other) / "Alpha" / "One");
  fs::create_directories(fs::path(other) / "Alpha" / "Two");
  fs::create_directories(fs::path(other) / "Beta");
  opening(selected, items);
  EXPECT_EQ(selected, "Alpha/One");
  // A first top-level item without children is selected itself.
  const fs::path third = scratch / "third";
  fs::create_directories(third / "Beta");
  fs::create_directories(third / "Gamma" / "Inner");
  g_settings.DirDataBase = third.string();
  opening(selected, items);
  EXPECT_EQ(selected, "Beta");

  // An empty setting names no folder: an empty tree, not the current directory's folders.
  g_settings.DirDataBase.clear();
  opening(selected, items);
  EXPECT_EQ(items, 0);
  EXPECT_EQ(ShownObjects(), inserted);  // none of the later openings had a document to choose
}

TEST_F(ModelLibraryTest, RelativeLibrarySettingsLieUnderTheProgramFolder) {
  g_settings.DirDataBase = "database";
  EXPECT_EQ(GetLibraryDirectory(), GetProgramDirectory() + "database");
  g_settings.DirDataBase = "/srv/lib/";
  EXPECT_EQ(GetLibraryDirectory(), "/srv/lib");
  g_settings.DirDataBase = "";
  EXPECT_EQ(GetLibraryDirectory(), "");
}

// The tree's items as paths, sorted.
std::vector<std::string> FilledPaths(const std::string& folder, bool* listed = nullptr) {
  Dialog d(ModelLibraryDialogTemplate());
  EXPECT_TRUE(d.CreateModeless());
  const bool ok = FillFolderTree(d, kLibraryTreeId, -1, folder);
  if (listed) *listed = ok;
  std::vector<std::string> paths;
  for (const ControlItem& item : d.Control(kLibraryTreeId)->items)
    paths.push_back(TreeItemPath(d, kLibraryTreeId, item.handle));
  std::sort(paths.begin(), paths.end());
  d.DestroyDialog();
  return paths;
}

TEST_F(ModelLibraryTest, LinksBackUpAppearOnceWithoutChildrenAndOtherLinksAsFolders) {
  const fs::path rings = library / "Rings";
  fs::create_directory_symlink(library, rings / "Back");
  fs::create_directory_symlink(rings, rings / "Rings1" / "Up");
  fs::create_directories(scratch / "elsewhere" / "Inside");
  fs::create_directory_symlink(scratch / "elsewhere", library / "Shortcut");  // a link that does not loop
  bool listed = false;
  EXPECT_EQ(FilledPaths(library.string(), &listed),
            (std::vector<std::string>{"Empty", "Rings", "Rings/Back", "Rings/Rings1", "Rings/Rings1/Up", "Shortcut",
                                      "Shortcut/Inside", "Titles"}));
  EXPECT_TRUE(listed);
  EXPECT_TRUE(FilledPaths((library / "missing").string(), &listed).empty());
  EXPECT_FALSE(listed);
}

TEST_F(ModelLibraryTest, AFolderThatCannotBeEnteredAppearsOnceWithoutChildren) {
  // The walk runs as a user whom the folder's mode 000 keeps out; root is let in everywhere, so under
  // root a child process takes the nobody user first.
  const auto walk = [](const fs::path& top) -> bool {
    fs::create_directories(top / "Rings" / "Locked" / "Inner");
    fs::create_directories(top / "Rings" / "Rings1");
    chmod((top / "Rings" / "Locked").c_str(), 0);
    const std::vector<std::string> paths = FilledPaths(top.string());
    chmod((top / "Rings" / "Locked").c_str(), 0755);
    return paths == std::vector<std::string>{"Rings", "Rings/Locked", "Rings/Rings1"};
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(walk(scratch / "locked"));
    return;
  }
  char pattern[] = "/tmp/orvanite-locked-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  ASSERT_EQ(chown(top.c_str(), 65534, 65534), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped && walk(top) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::remove_all(top);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ModelLibraryTitles, FoldCaseCharacterByCharacterAndKeepTheOrderOfEquals) {
  std::vector<std::string> titles = {"b", "A", "C", "a", "Ä", "ä2", "10", "1", "B"};
  SortFileTitles(titles);
  EXPECT_EQ(titles, (std::vector<std::string>{"1", "10", "A", "a", "b", "B", "C", "Ä", "ä2"}));
  EXPECT_FALSE(TitleLess("Ring", "ring"));
  EXPECT_FALSE(TitleLess("ring", "Ring"));
  EXPECT_TRUE(TitleLess("Ring", "Rings"));
}

}  // namespace
