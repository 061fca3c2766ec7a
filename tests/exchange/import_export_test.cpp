// The File menu's Import and Export commands end to end on the headless application: the file dialog
// with its filters and remembered indices, every reader and writer by the filter chosen, Undo of an
// import, and the messages of files that cannot be opened or written.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/progress.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/import_export.h"
#include "exchange/mesh_walk.h"
#include "iges_test_support.h"
#include "model/group_object.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "support/write_failure.h"

namespace iges_test {
namespace {

class ImportExportTest : public IgesModelTest {
 protected:
  void SetUp() override {
    IgesModelTest::SetUp();
    host = std::make_unique<FrameworkShellHost>(*h.app);
    installed = std::make_unique<ShellHostInstallation>(*host);
    dir = testing_support::ScratchDirectory();
    LoadBuiltInUIStrings();
    g_importFilterIndex = 0;
    g_exportFilterIndex = 0;
  }
  void TearDown() override {
    installed.reset();
    ResetUIStrings();
    g_importFilterIndex = 0;
    g_exportFilterIndex = 0;
    IgesModelTest::TearDown();
  }
  // A curve and a surface, both picked.
  void MakeDesign() {
    Add(NewCurve({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}}));
    Add(NewSurface(4, 4, PlainNet(4, 4, 2.0f)));
  }
  int ShownObjects() {
    int shown = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next) shown += IsShownState(o->state) ? 1 : 0;
    return shown;
  }

  HeadlessApp h;
  std::unique_ptr<FrameworkShellHost> host;
  std::unique_ptr<ShellHostInstallation> installed;
  std::string dir;
};

struct ExportCase {
  int filter;
  const char* name;     // as typed
  const char* written;  // the file the writer made
  const char* begins;   // its first bytes (empty: a binary STL file; null: scrambled)
};

const ExportCase kExports[] = {
    {1, "faces", "faces.dxf", "0\r\nSECTION"},
    {2, "meshes", "meshes.dxf", "0\r\nSECTION"},
    {3, "curves", "curves.dxf", "0\r\nSECTION"},
    {4, "design", "design.igs", "Orvanite IGES conversion"},
    {5, "ascii", "ascii.stl", "solid"},
    {6, "part.bin", "part.bin", ""},  // an extension that is none of the list's types
    {6, "part", "part.stl", ""},
    {7, "viewer", "viewer.ozv", nullptr},
};

TEST_F(ImportExportTest, EveryExportFilterSelectsItsWriter) {
  MakeDesign();
  for (const ExportCase& c : kExports) {
    SCOPED_TRACE(c.written);
    h.backend.fileDialogAnswers.push_back({dir + "/" + c.name, c.filter});
    ExportCommand();
    EXPECT_EQ(g_exportFilterIndex, c.filter);
    const std::string bytes = ReadWholeFile(dir + "/" + c.written);
    ASSERT_FALSE(bytes.empty());
    if (!c.begins) continue;
    if (*c.begins) {
      EXPECT_EQ(bytes.substr(0, std::strlen(c.begins)), c.begins);
    } else {
      // Binary STL: an 80-byte header, the count, 50 bytes a triangle.
      ASSERT_GT(bytes.size(), 84u);
      EXPECT_EQ((bytes.size() - 84) % 50, 0u);
      EXPECT_NE(bytes.substr(0, 5), "solid");
    }
  }
  EXPECT_TRUE(h.backend.messageBoxTexts.empty());
  EXPECT_EQ(WaitCursorCount(), 0);
  ASSERT_EQ(h.backend.fileDialogs.size(), std::size(kExports));
  EXPECT_FALSE(h.backend.fileDialogs[0].open);
  EXPECT_EQ(h.backend.fileDialogs[0].filter, kExportFilters);
}

// The list keeps the last type chosen; a name typed with the extension of one of its types is
// written as that type (the chosen one where two types share the extension), and the next dialog
// opens on it.
TEST_F(ImportExportTest, ATypedExtensionOfTheListSelectsItsType) {
  MakeDesign();
  const struct {
    int chosen;
    const char* name;
    int written;  // the filter whose writer wrote the file
  } cases[] = {
      {7, "ring.stl", 5},    // the viewer-file type still shown: an ASCII STL file all the same
      {6, "ring2.stl", 6},   // binary STL chosen: binary it stays
      {6, "part.dxf", 1},    // DXF, as faces, the first DXF type
      {3, "lines.DXF", 3},   // the chosen DXF type, whatever the case of the name
      {1, "design.igs", 4},  //
      {5, "viewer.ozv", 7},  //
      {4, "notes.txt", 4},   // no type of the list: the chosen one
      {5, "plain", 5},       // no extension: the chosen type's is added
  };
  std::vector<int> offered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_exportFilterIndex = c.chosen;
    h.backend.fileDialogAnswers.push_back({dir + "/" + c.name, c.chosen});
    ExportCommand();
    EXPECT_EQ(g_exportFilterIndex, c.written);
    const std::string path = dir + "/" + c.name + (std::string(c.name) == "plain" ? ".stl" : "");
    const std::string bytes = ReadWholeFile(path);
    ASSERT_FALSE(bytes.empty());
    const bool dxf = bytes.rfind("0\r\nSECTION", 0) == 0;
    const bool ascii = bytes.rfind("solid", 0) == 0;
    const bool iges = bytes.rfind("Orvanite IGES conversion", 0) == 0;
    const bool binary = !ascii && bytes.size() > 84 && (bytes.size() - 84) % 50 == 0 &&
                        bytes.size() == 84 + 50 * static_cast<size_t>(static_cast<uint8_t>(bytes[80]) |
                                                                       static_cast<uint8_t>(bytes[81]) << 8);
    EXPECT_EQ(dxf, c.written <= 3);
    EXPECT_EQ(iges, c.written == 4);
    EXPECT_EQ(ascii, c.written == 5);
    EXPECT_EQ(binary, c.written == 6);
    if (c.written == 7) {
      EXPECT_FALSE(dxf || iges || ascii || binary);
    }
  }
  // The next dialog opens on the type the last name selected.
  h.backend.fileDialogAnswers.push_back(std::nullopt);
  g_exportFilterIndex = 7;
  h.backend.fileDialogAnswers.push_front({dir + "/again.stl", 7});
  ExportCommand();
  ExportCommand();
  EXPECT_EQ(h.backend.fileDialogFilterIndexes.back(), 5);
  EXPECT_TRUE(h.backend.messageBoxTexts.empty());
}

TEST_F(ImportExportTest, EachDialogKeepsItsOwnFilterAndCancelChangesNothing) {
  MakeDesign();
  h.backend.fileDialogAnswers = {{dir + "/a", 4}, std::nullopt, {dir + "/b"}, std::nullopt};
  ExportCommand();
  ExportCommand();  // cancelled
  EXPECT_EQ(g_exportFilterIndex, 4);
  ExportCommand();  // opens on IGES and keeps it
  EXPECT_EQ(ReadWholeFile(dir + "/b.igs").substr(0, 8), "Orvanite");
  ImportCommand();  // cancelled: nothing read, nothing remembered
  EXPECT_EQ(h.backend.fileDialogFilterIndexes, (std::vector<int>{0, 4, 4, 0}));
  EXPECT_EQ(g_importFilterIndex, 0);
  EXPECT_EQ(g_exportFilterIndex, 4);
  EXPECT_TRUE(h.backend.fileDialogs[3].open);
  EXPECT_EQ(h.backend.fileDialogs[3].filter, kImportFilters);
  EXPECT_EQ(ShownObjects(), 2);
  EXPECT_TRUE(h.backend.messageBoxTexts.empty());
}

TEST_F(ImportExportTest, AnImportOfEachFormatIsOneUndoStep) {
  MakeDesign();
  const struct {
    int exportFilter, importFilter;
    const char* name;
    int objects;
  } cases[] = {{1, 1, "faces.dxf", 1}, {3, 1, "curves.dxf", 1}, {4, 2, "design.igs", 1}, {5, 3, "ascii.stl", 1}, {6, 3, "binary.stl", 1}};
  for (const auto& c : cases) {
    h.backend.fileDialogAnswers.push_back({dir + "/" + c.name, c.exportFilter});
    ExportCommand();
  }
  CloseModel();
  ShowModel();
  Add(NewCurve({{5, 5, 5}, {6, 6, 6}}))->state = kStateShown;
  h.backend.messageBoxAnswers = {kIdOk};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.BeginUndoStep();  // as the command's handler does by returning to the pick tool
    h.backend.fileDialogAnswers.push_back({dir + "/" + c.name, c.importFilter});
    ImportCommand();
    EXPECT_EQ(g_importFilterIndex, c.importFilter);
    EXPECT_EQ(ShownObjects(), 1 + c.objects);
    model.Undo();
    EXPECT_EQ(ShownObjects(), 1);
  }
  // The design's curve went into the IGES file, whose reader takes only surfaces: the import says so.
  EXPECT_EQ(h.backend.messageBoxTexts, std::vector<std::string>{"1 type 126 (B-spline curve) entity was not read."});
  EXPECT_EQ(WaitCursorCount(), 0);
}

// IGES files come named .igs or .iges: both lists show both, and a name typed with either keeps it,
// in either dialog.
TEST_F(ImportExportTest, IgesNamesEndInIgsOrIges) {
  MakeDesign();
  for (const char* filters : {kImportFilters, kExportFilters})
    EXPECT_NE(std::string(filters).find("IGES (*.igs;*.iges)|*.igs;*.iges|"), std::string::npos) << filters;
  h.backend.fileDialogAnswers.push_back({dir + "/hammer.iges", 4});
  ExportCommand();
  h.backend.fileDialogAnswers.push_back({dir + "/anvil.IGES", 4});
  ExportCommand();
  h.backend.fileDialogAnswers.push_back({dir + "/tongs", 4});
  ExportCommand();
  for (const char* written : {"hammer.iges", "anvil.IGES", "tongs.igs"})
    EXPECT_EQ(ReadWholeFile(dir + "/" + written).substr(0, 24), "Orvanite IGES conversion") << written;
  CloseModel();
  ShowModel();
  for (const char* name : {"hammer.iges", "anvil.IGES"}) {
    SCOPED_TRACE(name);
    h.backend.messageBoxAnswers = {kIdOk};  // the curve that came with the surface is not read
    h.backend.fileDialogAnswers.push_back({dir + "/" + name, 2});
    ImportCommand();
    EXPECT_EQ(h.backend.messageBoxTexts.back(), "1 type 126 (B-spline curve) entity was not read.");
  }
  EXPECT_EQ(ShownObjects(), 2);
  EXPECT_EQ(WaitCursorCount(), 0);
}

TEST_F(ImportExportTest, AFileThatCannotBeOpenedOrWrittenIsShown) {
  MakeDesign();
  h.backend.fileDialogAnswers.push_back({dir + "/missing.igs", 2});
  h.backend.messageBoxAnswers = {kIdOk};
  ImportCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Cannot open file!");
  h.backend.fileDialogAnswers.push_back({dir, 3});  // a folder is no file to read
  h.backend.messageBoxAnswers = {kIdOk};
  ImportCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 2u);
  EXPECT_EQ(h.backend.messageBoxTexts[1], "Cannot open file!");
  EXPECT_EQ(ShownObjects(), 2);
  for (int filter = 1; filter <= 7; ++filter) {
    SCOPED_TRACE(filter);
    h.backend.messageBoxTexts.clear();
    h.backend.fileDialogAnswers.push_back({dir + "/no/such/folder/out", filter});
    h.backend.messageBoxAnswers = {kIdOk};
    ExportCommand();
    ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
    // "Cannot write to file!", the file (with the type's extension) and the reason.
    const std::string& text = h.backend.messageBoxTexts[0];
    const std::string file = dir + "/no/such/folder/out.";
    const size_t extension = text.find('.', text.find(file) + file.size() - 1);
    ASSERT_NE(extension, std::string::npos);
    const std::string written = text.substr(text.find(file), text.find('\n', extension) - text.find(file));
    EXPECT_EQ(text, testing_support::CannotWriteTo(written, ENOENT));
    EXPECT_EQ(written.substr(0, file.size()), file);
  }
  EXPECT_EQ(WaitCursorCount(), 0);
}

// Surfaces whose levels are the largest a file can hold (their lattices' counts past 2^31, their
// product past 2^63) are left out of the mesh files, and the export says how many in one message;
// the rest of the design is written. The writers of nets and curves leave nothing out.
TEST_F(ImportExportTest, AMeshExportThatLeavesSurfacesOutSaysHowMany) {
  Add(NewSurface(4, 4, PlainNet(4, 4, 2.0f)));
  for (int k = 0; k < 2; ++k) {
    CSurfaceObject* huge = NewSurface(6, 6, PlainNet(6, 6, 1.0f + k));
    huge->uLevel = huge->vLevel = INT32_MAX;
    Add(huge);
  }
  for (int filter = 1; filter <= 7; ++filter) {
    SCOPED_TRACE(filter);
    h.backend.messageBoxTexts.clear();
    const std::string path = dir + "/out" + std::to_string(filter);
    h.backend.fileDialogAnswers.push_back({path, filter});
    const bool mesh = filter == 1 || filter == 2 || filter == 5 || filter == 6;
    if (mesh) h.backend.messageBoxAnswers = {kIdOk};
    ExportCommand();
    if (mesh) {
      EXPECT_EQ(h.backend.messageBoxTexts,
                std::vector<std::string>{"2 surfaces were left out of the file: their tessellations would be too large."});
    } else {
      EXPECT_TRUE(h.backend.messageBoxTexts.empty());
    }
  }
  // The ordinary surface is in the mesh files: more than a header and a trailer.
  EXPECT_GT(ReadWholeFile(dir + "/out6.stl").size(), 84u + 50 * 18);
  EXPECT_EQ(LeftOutSurfacesMessage(1), "1 surface was left out of the file: its tessellation would be too large.");
}

// The mesh and curve exports step a progress window over the objects and can be cancelled: a
// cancelled export says nothing and leaves what stood at the path as it was; one not cancelled
// writes the file.
TEST_F(ImportExportTest, AMeshExportCanBeCancelledAndKeepsTheEarlierFile) {
  MakeDesign();
  Add(NewSurface(4, 4, PlainNet(4, 4, 3.0f)));
  for (int filter : {1, 2, 3, 5, 6}) {
    SCOPED_TRACE(filter);
    const std::string path = dir + "/kept" + std::to_string(filter) + (filter >= 5 ? ".stl" : ".dxf");
    WriteWholeFile(path, "the earlier export");
    // Each time the file dialog asks whether to replace the file (yes), and nothing else is said.
    const std::vector<std::string> asked = {path + " already exists.\nDo you want to replace it?"};
    h.backend.fileDialogAnswers.push_back({path, filter});
    h.backend.messageBoxAnswers = {kIdYes};
    SetProgressCancelAtStep(2);
    ExportCommand();
    SetProgressCancelAtStep(0);
    EXPECT_EQ(h.backend.messageBoxTexts, asked);
    EXPECT_EQ(ReadWholeFile(path), "the earlier export");
    h.backend.messageBoxTexts.clear();
    h.backend.fileDialogAnswers.push_back({path, filter});
    h.backend.messageBoxAnswers = {kIdYes};
    ExportCommand();
    EXPECT_EQ(h.backend.messageBoxTexts, asked);
    EXPECT_NE(ReadWholeFile(path), "the earlier export");
    h.backend.messageBoxTexts.clear();
  }
  EXPECT_EQ(WaitCursorCount(), 0);
}

}  // namespace
}  // namespace iges_test
