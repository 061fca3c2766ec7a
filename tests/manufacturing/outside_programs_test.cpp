// The bridges to outside programs with a recording script as the configured program: the argument
// lists they get, names with blanks and ';' as one argument, Cancel starting nothing, and exchange
// files of an earlier run removed before a new one is written.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>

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

// A setting without a folder names the file of the current folder, which is the one started even
// when $PATH holds a program of that name; a program that cannot be started says so.
TEST_F(BridgeTest, TheProgramCheckedIsTheProgramStartedAndAFailedStartSaysSo) {
  namespace fs = std::filesystem;
  const fs::path kept = fs::current_path();
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  fs::create_directories(dir + "/work");
  fs::create_directories(dir + "/bin");
  fs::copy_file(script, dir + "/work/bridgeprog");
  std::ofstream(dir + "/bin/bridgeprog") << "#!/bin/sh\necho from-path > '" << record << "'\n";
  chmod((dir + "/bin/bridgeprog").c_str(), 0755);
  setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);
  fs::current_path(dir + "/work");
  h.backend.profile.WriteString("Outside Programs", "DeskProto Program", "bridgeprog");
  SendToDeskProto();
  EXPECT_EQ(Arguments(), (std::vector<std::string>{OutsideProgramExchangeFile("orvanite.stl")}));
  fs::current_path(kept);
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(h.backend.messageBoxTexts.empty());

  // Executable, but its interpreter is missing: nothing runs, and the user hears of it.
  const std::string broken = fs::path(dir + "/broken program").lexically_normal().string();
  std::ofstream(broken) << "#!/no/such/interpreter\n";
  chmod(broken.c_str(), 0755);
  h.backend.profile.WriteString("Outside Programs", "DeskProto Program", broken);
  h.backend.messageBoxAnswers.push_back(kIdOk);
  SendToDeskProto();
  EXPECT_EQ(h.backend.messageBoxTexts, (std::vector<std::string>{"The program " + broken + " could not be started."}));
}

// A relative data folder, even one that looks like an option, reaches the outside program as an
// absolute path.
TEST_F(BridgeTest, TheExchangeFileReachesTheProgramAbsolute) {
  namespace fs = std::filesystem;
  const std::string relative = "-o-orvanite-" + std::to_string(getpid());
  const char* old = std::getenv("ORVANITE_HOME");
  const std::string oldHome = old ? old : "";
  setenv("ORVANITE_HOME", relative.c_str(), 1);
  Configure("DeskProto Program");
  SendToDeskProto();
  const std::vector<std::string> arguments = Arguments();
  if (old) setenv("ORVANITE_HOME", oldHome.c_str(), 1);
  else unsetenv("ORVANITE_HOME");
  fs::remove_all(fs::current_path() / relative);
  EXPECT_EQ(arguments, (std::vector<std::string>{(fs::current_path() / relative / "exchange" / "orvanite.stl").string()}));
}

// Cimagraphi's folder is shared: a link that another user left at an exchange file's name cannot be
// removed there (sticky folder), and the export must not write through it into the user's own file.
// The user who exports is a second user (nobody), which a test run as root becomes in a child process.
TEST_F(BridgeTest, ALinkLeftInTheSharedCimagraphiFolderIsNeverWrittenThrough) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to export as a second user beside the link's owner";
  const uid_t user = 65534;
  const std::string cima = fs::path(dir + "/cima").lexically_normal().string();
  const std::string own = fs::path(dir + "/own").lexically_normal().string();
  fs::create_directories(cima);
  fs::create_directories(own);
  chmod(cima.c_str(), 01777);  // the shared folder, its links kept from removal by others
  ASSERT_EQ(chown(own.c_str(), user, user), 0);
  h.backend.profile.WriteString("Outside Programs", "Cimagraphi Folder", cima);
  const struct {
    const char* name;
    void (*command)();
  } exports[] = {{"ozgeom.dxf", ExportCimagraphiGeometry}, {"ozsurface.sla", ExportCimagraphiSurface}};
  for (const auto& e : exports) {
    const std::string victim = own + "/work-" + e.name;
    std::ofstream(victim) << "precious";
    ASSERT_EQ(chown(victim.c_str(), user, user), 0);
    const std::string link = cima + "/" + e.name;
    fs::create_symlink(victim, link);  // root's link: the exporting user can neither remove nor replace it
    h.backend.messageBoxTexts.clear();
    h.backend.messageBoxAnswers.push_back(kIdOk);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
      if (access(cima.c_str(), W_OK | X_OK) != 0) _exit(77);  // the build folder is closed to others
      e.command();
      const std::vector<std::string> wanted{GetUIString(10015) + "\n" + link};
      _exit(h.backend.messageBoxTexts == wanted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "the second user cannot reach the test's folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << e.name << ": the export names the file it cannot write";
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "precious") << e.name;
    EXPECT_TRUE(fs::is_symlink(link)) << e.name;
  }
}

}  // namespace
