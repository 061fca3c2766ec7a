// The bridges to outside programs with a recording script as the configured program: the argument
// lists they get, names with blanks and ';' as one argument, Cancel starting nothing, and exchange
// files of an earlier run removed before a new one is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ui_strings.h"
#include "exchange/outside_programs.h"
#include "manufacturing/slice_commands.h"
#include "support/headless_app.h"
#include "support/test_paths.h"
#include "manufacturing/slc_support.h"

namespace {

using namespace slc_test;

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadBuiltInUIStrings();
    dir = TempFile("");
    record = dir + "/args.txt";
    script = dir + "/record program.sh";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << ".part'\nmv '"
                          << record << ".part' '" << record << "'\n";
    chmod(script.c_str(), 0755);
    AddBoxSolid(Vec3(0, 0, 0), Vec3(1, 1, 0.2f));
  }
  void Configure(const std::string& key) { h.backend.profile.WriteString("Outside Programs", key, script); }
  std::vector<std::string> Arguments() {
    EXPECT_TRUE(testing_support::WaitForFile(record));
    std::ifstream in(record);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  HeadlessApp h;
  std::string dir, record, script;
};

TEST_F(BridgeTest, DeskProtoGetsTheStlAndAStaleExchangeFileIsRemovedFirst) {
  Configure("DeskProto Program");
  const std::string stl = OutsideProgramExchangeFile("orvanite.stl");
  SendToDeskProto();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{stl}));
  EXPECT_GT(std::filesystem::file_size(stl), 84u);
  // With nothing to slice, the earlier design's file is gone rather than handed over again.
  std::filesystem::remove(record);
  g_objectListHead->state = kStateHidden;
  SendToDeskProto();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{stl}));
  EXPECT_FALSE(std::filesystem::exists(stl));
}

TEST_F(BridgeTest, ObjetStudioGetsTheChosenSliceFileAsOneArgument) {
  Configure("Objet Studio Program");
  const std::string name = dir + "/my part; rm -rf x";
  std::string thickness;
  bool machineLocked = false;
  h.dialogs.Expect(kSliceDialogTemplate).Call([&](Dialog& d) {
    thickness = d.GetItemText(kSliceThicknessList);
    machineLocked = !d.IsItemEnabled(kSliceMachineList);
  }).SetText(kSliceFileEdit, name).Ok();
  SendToObjetStudio();
  EXPECT_EQ(thickness, "0.016");
  EXPECT_TRUE(machineLocked);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"-slc", name + ".slc"}));
  EXPECT_EQ(g_presetSliceMachine, 0);
  // Run from its own menu item the dialog offers the machine list again.
  bool unlocked = false;
  h.dialogs.Expect(kSliceDialogTemplate).Call([&](Dialog& d) { unlocked = d.IsItemEnabled(kSliceMachineList); }).Cancel();
  CutIntoSlicesCommand();
  EXPECT_TRUE(unlocked);
}

TEST_F(BridgeTest, PerfactorySlicesIntoTheExchangeFolder) {
  Configure("Perfactory Program");
  bool nameHidden = false;
  h.dialogs.Expect(kSliceDialogTemplate).Call([&](Dialog& d) { nameHidden = !d.IsItemVisible(kSliceFileEdit); }).Ok();
  SendToPerfactory();
  EXPECT_TRUE(nameHidden);
  EXPECT_EQ(Arguments(), (std::vector<std::string>{"-slc", OutsideProgramExchangeFile("orvanite.slc")}));
}

TEST_F(BridgeTest, CancelStartsNothingAndAMissingProgramIsAskedFor) {
  h.dialogs.Expect(kSliceDialogTemplate).Cancel();
  SendToObjetStudio();
  // No program configured: the path is asked for, and the answer is kept.
  h.backend.fileDialogAnswers.push_back(script);
  SendToDeskProto();
  EXPECT_EQ(Arguments().size(), 1u);
  EXPECT_EQ(h.backend.profile.GetString("Outside Programs", "DeskProto Program", ""), script);
  std::filesystem::remove(record);
  h.backend.profile.WriteString("Outside Programs", "DeskProto Program", dir + "/missing");
  h.backend.fileDialogAnswers.push_back(std::nullopt);
  SendToDeskProto();
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(BridgeTest, CimagraphiSurfaceGoesToItsFolderAndAStaleOneIsRemoved) {
  h.backend.profile.WriteString("Outside Programs", "Cimagraphi Folder", dir + "/cima");
  ExportCimagraphiSurface();
  const std::string sla = dir + "/cima/ozsurface.sla";
  ASSERT_TRUE(std::filesystem::exists(sla));
  EXPECT_GT(std::filesystem::file_size(sla), 84u);
  g_objectListHead->state = kStateHidden;
  ExportCimagraphiSurface();
  EXPECT_FALSE(std::filesystem::exists(sla));
}

}  // namespace
