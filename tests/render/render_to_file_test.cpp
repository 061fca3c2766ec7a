// Render to File on the headless backend: the dialog's texts, list and defaults, the resolution list
// and the file and colour buttons; the command renders BMP or JPEG, opens the picture, keeps quiet
// on a cancel and says "Cannot write to file!" when the picture cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/facet_object.h"
#include "model/object_list.h"
#include "render/csg_scene.h"
#include "render/render_material.h"
#include "render/render_primitives.h"
#include "app/progress.h"
#include "view/background_image.h"
#include "render/render_to_file.h"
#include "render/span_csg.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "tools/kit/current_view.h"
#include "view/bmp_file.h"
#include "view/view_camera.h"
#include "support/write_failure.h"

namespace {

namespace fs = std::filesystem;

// Gives the first line without its newline, so it compares equal to a bare path; a file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Every test runs the real command against process-wide state: the current camera, the object
// list, the environment and the recording host. SetUp fills these and TearDown puts them back, so
// a new test that touches another global must reset it there too.
class RenderToFileCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &ResetRecordingShellHost();
    LoadBuiltInUIStrings();
    folder = testing_support::ScratchDirectory();
    // The desktop's opener notes what it was asked to open.
    const fs::path opener = fs::path(folder) / "xdg-open";
    // The note is written under another name and then renamed within the same folder, so a test
    // waiting for "opened" cannot read a half-written line.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"$ORVANITE_TEST_OUT.part\"\n"
                             "mv \"$ORVANITE_TEST_OUT.part\" \"$ORVANITE_TEST_OUT\"\n";
    // Without the execute bit the search along PATH would pass this script over.
    fs::permissions(opener, fs::perms::owner_all);
    // getenv gives null for an unset variable, which a std::string cannot be built from. The text
    // is copied because the setenv below replaces the value.
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The scratch folder goes first, so its xdg-open is found ahead of an installed one.
    setenv("PATH", (folder + ":" + oldPath).c_str(), 1);
    setenv("ORVANITE_TEST_OUT", (folder + "/opened").c_str(), 1);
    camera.viewport[2] = camera.viewport[3] = 100;
    camera.worldToView = kIdentityMatrix;
    SetCurrentCamera(&camera);
    std::vector<SceneTriangle> box;
    AddBox(box, Vec3(-10, -10, -10), Vec3(10, 10, 10));
    CFacetObject* facet = NewFacetObject(box);
    *g_appendCell = facet;
    // The append cell must move on to the new object's own link, or the next object appended would
    // overwrite this one.
    g_appendCell = &facet->next;
  }
  void TearDown() override {
    DestroyRenderToFileDialog();
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("ORVANITE_TEST_OUT");
    // The camera is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    SetCurrentCamera(nullptr);
    ResetObjectList();
    ResetRenderMaterialState();
    ResetBackgroundImage();
    SetProgressCancelAtStep(0);
    ResetSpanCsgState();
    ResetRecordingShellHost();
    ResetUIStrings();
  }
  // The dialog with the given file name, size and anti-aliasing index, ended with OK.
  void Answer(const std::string& name, int width, int height, int antiAlias) {
    // Only queues the script, so it must come before RenderToFileCommand. The last value is an
    // index into the anti-aliasing list, not a factor.
    h.dialogs.Expect(kRenderToFileDialogId)
        .SetText(kRenderFileNameId, name)
        .SetText(kRenderWidthId, std::to_string(width))
        .SetText(kRenderHeightId, std::to_string(height))
        .Select(kRenderAntiAliasId, antiAlias)
        .Ok();
  }

  HeadlessApp h;
  RecordingShellHost* host = nullptr;
  std::string folder;
  std::string oldPath;
  CViewCamera camera;
};

TEST_F(RenderToFileCommandTest, DialogShowsItsTextsListAndDefaultsAndTheListSetsTheSize) {
  // Shows that the script ran at all; expectations inside a callback that is never called would
  // pass unnoticed.
  bool seen = false;
  h.dialogs.Expect(kRenderToFileDialogId)
      .Call([&](Dialog& d) {
        seen = true;
        EXPECT_EQ(d.Caption(), "Render to File");
        EXPECT_EQ(d.GetItemText(kRenderImageFileId), "Image File");
        EXPECT_EQ(d.GetItemText(1802), "Resolution");
        EXPECT_EQ(d.GetItemText(1803), "Background color");
        EXPECT_EQ(d.GetItemText(1804), "Anti-aliasing");
        EXPECT_EQ(d.GetItemText(kRenderOutlineId), "Outline drawing");
        EXPECT_EQ(d.GetItemText(kRenderFileNameId), "orva");
        EXPECT_EQ(d.GetItemText(kRenderWidthId), "640");
        EXPECT_EQ(d.GetItemText(kRenderHeightId), "480");
        EXPECT_EQ(d.GetItemText(kRenderEdgeId), "10");
        EXPECT_EQ(d.GetCurSel(kRenderAntiAliasId), 2);
        EXPECT_EQ(d.IsChecked(kRenderOutlineId), 0);
        EXPECT_EQ(d.GetColour(kRenderBackgroundId), 0xE4E4E4u);
        // Asserted because the items at 0 and 6 are read next; a failure leaves only this
        // callback, not the whole test.
        ASSERT_EQ(d.GetCount(kRenderResolutionListId), 7);
        EXPECT_EQ(d.GetItemString(kRenderResolutionListId, 0), "100 x 100");
        EXPECT_EQ(d.GetItemString(kRenderResolutionListId, 6), "1600 x 1200");
        EXPECT_EQ(d.GetCount(kRenderAntiAliasId), 3);
      })
      .Select(kRenderResolutionListId, 4)
      .Call([](Dialog& d) {
        EXPECT_EQ(d.GetItemText(kRenderWidthId), "1024");
        EXPECT_EQ(d.GetItemText(kRenderHeightId), "768");
      })
      .Click(kRenderBackgroundId)
      .Call([](Dialog& d) { EXPECT_EQ(d.GetColour(kRenderBackgroundId), 0x0000FFu); })
      .Click(kRenderImageFileId)
      .Call([&](Dialog& d) { EXPECT_EQ(d.GetItemText(kRenderFileNameId), folder + "/chosen.jpg"); })
      .SetText(kRenderWidthId, "10001")
      .Ok()  // refused: out of range
      .Cancel();
  // The answers for the colour, message and file boxes are queued before the command starts, since
  // it runs the whole script in one call.
  h.dialogs.colourAnswers.push_back({0x0000FF, std::nullopt});
  h.backend.messageBoxAnswers.push_back(kIdOk);
  host->fileAnswers.push_back({folder + "/chosen.jpg", 2});
  RenderToFileCommand();
  EXPECT_TRUE(seen);
  // One box only: 10001 is one past the limit, and the refused OK leaves the dialog open for the
  // Cancel that follows.
  ASSERT_EQ(h.backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(h.backend.messageBoxTexts[0], "Please enter an integer between 1 and 10000.");
  EXPECT_FALSE(fs::exists(folder + "/opened"));
}

TEST_F(RenderToFileCommandTest, RendersBmpWithTheExtensionAddedAndJpegThroughATemporaryBmp) {
  Answer(folder + "/picture", 64, 48, 0);
  RenderToFileCommand();
  Image24 image;
  ASSERT_EQ(ReadBmpFile(folder + "/picture.bmp", image), 1);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  // The dialog's pale grey background.
  EXPECT_EQ(image.pixels[0], 228);
  FreeImage24(image);
  // The opener is a separate process and may still be running when the command returns.
  ASSERT_TRUE(testing_support::WaitForFile(folder + "/opened"));
  EXPECT_EQ(ReadText(folder + "/opened"), folder + "/picture.bmp");
  EXPECT_TRUE(host->messages.empty());

  // The old note would satisfy the next wait at once, with the first picture's path in it.
  fs::remove(folder + "/opened");
  Answer(folder + "/picture.JPG", 30, 20, 2);
  RenderToFileCommand();
  std::ifstream jpeg(folder + "/picture.JPG", std::ios::binary);
  // Zeroed so that a missing or empty file fails the checks below. A JPEG starts with the bytes FF
  // D8.
  unsigned char magic[2] = {0, 0};
  jpeg.read(reinterpret_cast<char*>(magic), 2);
  EXPECT_EQ(magic[0], 0xFF);
  EXPECT_EQ(magic[1], 0xD8);
  ASSERT_TRUE(testing_support::WaitForFile(folder + "/opened"));
  EXPECT_EQ(ReadText(folder + "/opened"), folder + "/picture.JPG");
  // picture.bmp itself is still there from the first render, so only the partial name can tell
  // whether something was left behind.
  EXPECT_FALSE(fs::exists(folder + "/picture.bmp.part"));
  EXPECT_TRUE(host->messages.empty());
}

TEST_F(RenderToFileCommandTest, CancelIsQuietAFailedWriteIsReported) {
  SetProgressCancelAtStep(3);
  Answer(folder + "/cancelled.bmp", 64, 48, 0);
  RenderToFileCommand();
  EXPECT_TRUE(host->messages.empty());
  // A 54-byte header and three rows of 64 x 3 = 192 bytes, already a multiple of four and so
  // unpadded: 630 bytes, where all 48 rows would make 9270.
  EXPECT_EQ(fs::file_size(folder + "/cancelled.bmp"), 54u + 3u * 64u * 3u);
  // The renders below must not end as cancelled, because a cancel gives no message.
  SetProgressCancelAtStep(0);

  Answer(folder + "/missing/blocked.bmp", 64, 48, 0);
  RenderToFileCommand();
  ASSERT_EQ(host->messages.size(), 1u);
  EXPECT_EQ(host->messages[0], testing_support::CannotWriteTo(folder + "/missing/blocked.bmp", ENOENT));
  // Nothing has removed a note since the test began, so this covers the cancelled render as well.
  EXPECT_FALSE(fs::exists(folder + "/opened"));

  // The JPEG cannot be written where it is asked for.
  Answer(folder + "/no/such/folder/picture.jpg", 16, 16, 0);
  RenderToFileCommand();
  // Messages add up over the test, so the JPEG's is the second. It names the file asked for, not a
  // temporary BMP.
  ASSERT_EQ(host->messages.size(), 2u);
  EXPECT_EQ(host->messages[1], testing_support::CannotWriteTo(folder + "/no/such/folder/picture.jpg", ENOENT));
  EXPECT_FALSE(fs::exists(folder + "/opened"));
}

}  // namespace
