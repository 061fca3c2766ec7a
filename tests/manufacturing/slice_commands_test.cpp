// Cut into Slices and the STL output for building support, end to end: the slicing dialog answered
// by control id, the files written, and outputs that would overwrite the slice file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "exchange/exchange_test_support.h"
#include "manufacturing/meiko_scan.h"
#include "manufacturing/slice_commands.h"
#include "manufacturing/slice_viewer.h"
#include "manufacturing/slicing.h"
#include "app/progress.h"
#include "support/headless_app.h"
#include "manufacturing/slc_support.h"
#include "support/write_failure.h"

namespace {

using namespace slc_test;

class SliceCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadBuiltInUIStrings();
    dir = TempFile("");
    AddBoxSolid(Vec3(0, 0, 0), Vec3(2, 2, 1));
  }
  DialogScript& Expect() { return h.dialogs.Expect(g_configOptions.meiko ? kSliceDialogMeikoTemplate : kSliceDialogTemplate); }
  HeadlessApp h;
  std::string dir;
};

TEST_F(SliceCommandTest, TheThicknessListFollowsMachineAndUnit) {
  std::vector<std::string> seen;
  std::string shown, afterInch, afterViper;
  DialogScript& s = Expect();
  s.Call([&](Dialog& d) {
    shown = d.GetItemText(kSliceThicknessList);
    EXPECT_FALSE(d.IsItemEnabled(kSliceResolutionList));
  });
  s.Select(kSliceUnitList, 1);
  s.Call([&](Dialog& d) {
    afterInch = d.GetItemText(kSliceThicknessList);
    for (int k = 0; k < d.GetCount(kSliceThicknessList); ++k) seen.push_back(d.GetItemString(kSliceThicknessList, k));
  });
  s.Select(kSliceMachineList, 1);
  s.Call([&](Dialog& d) { afterViper = d.GetItemText(kSliceThicknessList); });
  s.Click(kSliceAdvancedCheck);
  s.Call([&](Dialog& d) { EXPECT_TRUE(d.IsItemEnabled(kSliceResolutionList)); });
  s.Click(kSliceBinaryRadio);
  s.Call([&](Dialog& d) { EXPECT_EQ(d.IsChecked(kSliceAlsoStlCheck), 1); });
  s.Cancel();
  CutIntoSlicesCommand();
  EXPECT_EQ(shown, "0.0127");
  EXPECT_EQ(afterInch, "0.0127");
  EXPECT_EQ(seen, (std::vector<std::string>{"0.0005", "0.001", "0.0015", "0.002", "0.003"}));
  EXPECT_EQ(afterViper, "0.000393701");
  EXPECT_EQ(g_sliceFileName, "orva");  // cancelled: nothing changed
}

TEST_F(SliceCommandTest, InchThicknessSlicesInMillimetresAndWritesInches) {
  const std::string name = dir + "/part";
  Expect().SetText(kSliceFileEdit, name).Select(kSliceUnitList, 1).SetText(kSliceThicknessList, "0.002").Ok();
  CutIntoSlicesCommand();
  EXPECT_EQ(g_sliceFileName, name);
  const SlcContents c = ReadSlc(name + ".slc");
  ASSERT_TRUE(c.hasHeader);
  EXPECT_NE(c.header.find("-UNIT INCH"), std::string::npos);
  ASSERT_EQ(c.table.size(), 1u);
  EXPECT_NEAR(c.table[0].thickness, 0.002, 1e-6);
  EXPECT_EQ(c.layers.size(), static_cast<size_t>(std::ceil(1.0 / 0.0508)));
  EXPECT_FALSE(std::filesystem::exists(name + ".stl"));
}

TEST_F(SliceCommandTest, WithoutAdvancedSettingsNoStlAndTheFixedResolution) {
  const std::string name = dir + "/plain";
  Expect().SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Click(kSliceAdvancedCheck)
      .Click(kSliceBinaryRadio).SetText(kSliceResolutionList, "0.5").Click(kSliceAdvancedCheck).Ok();
  CutIntoSlicesCommand();
  const SlcContents c = ReadSlc(name + ".slc");
  ASSERT_EQ(c.layers.size(), 10u);
  // 0.0254 mm cells: the square's points lie on that grid, not on 0.5 mm.
  EXPECT_GT(c.layers[0].boundaries[0].vertices.size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(name + ".stl"));
}

TEST_F(SliceCommandTest, AdvancedSettingsWriteTheStlBesideTheSlices) {
  const std::string name = dir + "/part.slc";
  Expect().SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Click(kSliceAdvancedCheck)
      .SetText(kSliceResolutionList, "0.05").Click(kSliceBinaryRadio).Ok();
  CutIntoSlicesCommand();
  EXPECT_TRUE(std::filesystem::exists(dir + "/part.slc"));
  ASSERT_TRUE(std::filesystem::exists(dir + "/part.stl"));
  EXPECT_GT(std::filesystem::file_size(dir + "/part.stl"), 84u);
  EXPECT_TRUE(h.backend.messageBoxTexts.empty());
}

// A slice file named like its own STL copy would be read while it is overwritten: the copy is
// skipped and reported, and the slices stay whole.
TEST_F(SliceCommandTest, AnStlPathThatIsTheSliceFileIsRefused) {
  const std::string name = dir + "/part.stl";
  h.backend.messageBoxAnswers = {kIdOk};
  Expect().SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Click(kSliceAdvancedCheck)
      .Click(kSliceBinaryRadio).Ok();
  CutIntoSlicesCommand();
  EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{"Cannot write to file!"}));
  const SlcContents c = ReadSlc(name);
  EXPECT_EQ(c.layers.size(), 10u);
  EXPECT_TRUE(c.terminated);
}

TEST_F(SliceCommandTest, MeikoFormWritesTheScanFileAndRefusesABadInterval) {
  g_configOptions.meiko = true;
  const std::string name = dir + "/part";
  h.backend.messageBoxAnswers = {kIdOk};
  DialogScript& s = Expect();
  s.SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Click(kSliceMeikoCheck);
  // Refused just outside the range 0.0001 to 10000 (and at 0 and below): the dialog stays open.
  const std::vector<std::string> refused = {"0", "-0.0001", "-1", "0.00009", "10000.5", "1e5"};
  for (const std::string& interval : refused) {
    h.backend.messageBoxAnswers.push_back(kIdOk);
    s.SetText(kSliceHatchIntervalEdit, interval).Ok();
    s.Call([interval](Dialog& d) { EXPECT_FALSE(d.Ended()) << interval; });
  }
  s.SetText(kSliceHatchIntervalEdit, "0.1").Ok();
  CutIntoSlicesCommand();
  ASSERT_EQ(h.backend.messageBoxTexts.size(), refused.size());
  std::ifstream in(name + ".nc", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The box is the final header's: the written outline widened by one cell.
  EXPECT_EQ(text.rfind("BOX 20", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find(" 100\r\nHSL 100\r\nG02 "), std::string::npos) << text.substr(0, 80);
  EXPECT_NE(text.find("\r\nEON\r\n"), std::string::npos);
  // The range's own ends are taken (no scan file asked for: 0.0001 would hatch 10,000 rows a millimetre).
  for (const char* interval : {"0.0001", "10000"}) {
    Expect().Check(kSliceMeikoCheck, 0).SetText(kSliceHatchIntervalEdit, interval).Ok();
    CutIntoSlicesCommand();
    EXPECT_FLOAT_EQ(TheSliceDialog().hatchInterval, std::stof(interval));
  }
  EXPECT_EQ(h.backend.messageBoxTexts.size(), refused.size());
}

TEST_F(SliceCommandTest, AMeikoPathThatIsTheSliceFileIsRefused) {
  g_configOptions.meiko = true;
  const std::string name = dir + "/part.nc";
  h.backend.messageBoxAnswers = {kIdOk};
  Expect().SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Click(kSliceMeikoCheck).Ok();
  CutIntoSlicesCommand();
  EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{"Cannot write to file!"}));
  EXPECT_EQ(ReadSlc(name).layers.size(), 10u);
}

// Any of the command's files that cannot be created is reported, once for the command: the slice
// file in a folder that does not exist (the STL and scan files beside it cannot be made either), or
// the STL or scan file where a folder of that name stands in the way.
TEST_F(SliceCommandTest, AnOutputThatCannotBeCreatedIsReportedOnce) {
  struct Case {
    std::string name;      // the slice file name, without extension
    const char* blocked;   // the extension of the output a folder stands in for, or ""
    size_t layers;         // in the slice file afterwards
    std::string failed;    // the file the message names
    int reason;            // and the system's reason
  };
  for (const Case& k : {Case{dir + "/missing/part", "", 0, dir + "/missing/part.slc", ENOENT},
                        Case{dir + "/stl", "stl", 10, dir + "/stl.stl", EISDIR},
                        Case{dir + "/nc", "nc", 10, dir + "/nc.nc", EISDIR}}) {
    SCOPED_TRACE(k.name);
    if (*k.blocked != 0) std::filesystem::create_directory(k.name + "." + k.blocked);
    g_configOptions.meiko = true;
    h.backend.messageBoxTexts.clear();
    h.backend.messageBoxAnswers = {kIdOk};
    Expect().SetText(kSliceFileEdit, k.name).SetText(kSliceThicknessList, "0.1").Check(kSliceAdvancedCheck, 1)
        .Click(kSliceBinaryRadio).Check(kSliceMeikoCheck, 1).Ok();
    CutIntoSlicesCommand();
    EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{testing_support::CannotWriteTo(k.failed, k.reason)}));
    EXPECT_EQ(ReadSlc(k.name + ".slc").layers.size(), k.layers);
    for (const char* output : {"stl", "nc"})
      EXPECT_EQ(std::filesystem::is_regular_file(k.name + "." + output), k.layers != 0 && output != std::string(k.blocked))
          << output;
  }
}

// Slices that cannot be written whole leave the user's earlier slice file as it was.
TEST_F(SliceCommandTest, AFailedSliceFileKeepsTheEarlierOne) {
  const std::string name = dir + "/part";
  WriteWholeFile(name + ".slc", "earlier slices");
  h.backend.messageBoxAnswers = {kIdOk};
  Expect().SetText(kSliceFileEdit, name).SetText(kSliceThicknessList, "0.1").Ok();
  WithFileSizeLimit(500, [] {
    CutIntoSlicesCommand();
    return 0;
  });
  EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{testing_support::CannotWriteTo(name + ".slc", EFBIG)}));
  EXPECT_TRUE(ReadWholeFile(name + ".slc") == "earlier slices") << "the earlier file was replaced";
}

TEST_F(SliceCommandTest, BuildingSupportStlFollowsTheChosenFilter) {
  for (int filter : {1, 2}) {
    const std::string name = dir + "/support" + std::to_string(filter);
    h.backend.fileDialogAnswers.push_back(name);
    g_stlSupportFilterIndex = filter;
    StlOutputCommand();
    std::ifstream in(name + ".stl", std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head == "solid", filter == 1) << head;
  }
  h.backend.fileDialogAnswers.push_back(std::nullopt);
  StlOutputCommand();
}

// Without a private temporary folder the slices that an STL output is made from have nowhere to go:
// building support reports it, and neither output leaves a slice file in the root folder. The folder
// is looked for once a process, so the check runs in a fresh test process shut into an empty root of
// its own, where no temporary folder can be made.
TEST_F(SliceCommandTest, WithoutATemporaryFolderNoSlicesGoToTheRootFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "shutting a process into a root of its own needs root";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string root = dir;
  EXPECT_EXIT(
      {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("TMPDIR");
        if (chroot(root.c_str()) != 0 || chdir("/") != 0) _exit(2);
        h.backend.messageBoxAnswers = {kIdOk};
        h.backend.fileDialogAnswers.push_back("/support");
        StlOutputCommand();
        SliceToStlFile("/direct.stl", 0.1f, 0.1f);
        const bool reported = h.backend.messageBoxTexts == std::vector<std::string>{"Cannot write to file!"};
        const bool empty = std::filesystem::is_empty("/");
        _exit(reported && empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
