#include "platform/shell_paths.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1); else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(ShellPaths, StoredNamesBecomePaths) {
  EXPECT_EQ(StoredNameToPath("TxtrMap\\gold.bmp"), "TxtrMap/gold.bmp");
  EXPECT_EQ(StoredNameToPath("a\\b\\c"), "a/b/c");
  EXPECT_EQ(StoredNameToPath("plain"), "plain");
}

TEST(ShellPaths, NamesAreFoundAgainWithoutRegardToCase) {
  const fs::path dir = testing_support::ScratchDirectory();
  WriteFile(dir / "TxtrMap" / "Gold.BMP", "gold");
  WriteFile(dir / "Model Library" / "Rings" / "ring.ozd", "ring");
  WriteFile(dir / "twins" / "a.txt", "lower");
  WriteFile(dir / "twins" / "A.TXT", "upper");
  const std::string base = dir.string();

  struct Case {
    const char* stored;
    fs::path expected;
  } cases[] = {
      {"TxtrMap\\Gold.BMP", dir / "TxtrMap" / "Gold.BMP"},      // as written
      {"txtrmap\\GOLD.bmp", dir / "TxtrMap" / "Gold.BMP"},      // every part ignoring case
      {"MODEL LIBRARY\\rings\\Ring.OZD", dir / "Model Library" / "Rings" / "ring.ozd"},
      {"twins\\a.TXT", dir / "twins" / "A.TXT"},                // two candidates: the first in name order
      {"twins\\a.txt", dir / "twins" / "a.txt"},                // an exact match wins
      {"TXTRMAP\\new.bmp", dir / "TxtrMap" / "new.bmp"},        // missing file: found folder, name as written
      {"nowhere\\new.bmp", dir / "nowhere" / "new.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveStoredName(base, c.stored), c.expected.string()) << c.stored;

  // An absolute name is looked up from the root.
  std::string absolute = (dir / "txtrmap" / "gold.bmp").string();
  EXPECT_EQ(ResolveStoredName("/elsewhere", absolute), (dir / "TxtrMap" / "Gold.BMP").string());
}

TEST(ShellPaths, SeedingCopiesOnlyWhatTheUserLacks) {
  const fs::path dir = testing_support::ScratchDirectory();
  const fs::path installed = dir / "installed";
  const fs::path user = dir / "user";
  WriteFile(installed / "gemlib", "shipped gems");
  WriteFile(installed / "TxtrMap" / "gold.bmp", "gold");
  WriteFile(installed / "hotkeys", "shipped keys");
  WriteFile(user / "hotkeys", "my keys");

  EXPECT_EQ(SeedUserDataDirectory(installed.string(), user.string()), 2);
  EXPECT_EQ(ReadFile(user / "hotkeys"), "my keys");
  EXPECT_EQ(ReadFile(user / "gemlib"), "shipped gems");
  EXPECT_EQ(ReadFile(user / "TxtrMap" / "gold.bmp"), "gold");
  EXPECT_EQ(SeedUserDataDirectory(installed.string(), user.string()), 0);
  EXPECT_EQ(SeedUserDataDirectory((dir / "missing").string(), user.string()), 0);
}

// A shipped file that could not be copied is not taken as declined: it arrives once the obstacle is gone.
TEST(ShellPaths, FailedSeedCopyIsOfferedAgain) {
  const fs::path dir = testing_support::ScratchDirectory();
  const fs::path installed = dir / "installed";
  const fs::path user = dir / "user";
  WriteFile(installed / "TxtrMap" / "gold.bmp", "gold");
  WriteFile(user / "TxtrMap", "a file where the folder should be");
  std::set<std::string> offered;
  EXPECT_EQ(SeedUserDataDirectory(installed.string(), user.string(), &offered), 0);
  EXPECT_EQ(offered.count("TxtrMap/gold.bmp"), 0u);
  fs::remove(user / "TxtrMap");
  EXPECT_EQ(SeedUserDataDirectory(installed.string(), user.string(), &offered), 1);
  EXPECT_EQ(ReadFile(user / "TxtrMap" / "gold.bmp"), "gold");
  EXPECT_EQ(offered.count("TxtrMap/gold.bmp"), 1u);
}

TEST(ShellPaths, PreparedFolderOffersEachShippedFileOnce) {
  const fs::path dir = testing_support::ScratchDirectory();
  WriteFile(dir / "installed" / "gemlib", "shipped gems");
  ScopedEnv home("ORVANITE_HOME", (dir / "home").string());
  ScopedEnv data("ORVANITE_DATA_DIR", (dir / "installed").string());
  EXPECT_EQ(InstalledDataDirectory(), (dir / "installed").string());

  ResetPreparedUserDataDirectoryForTests();
  EXPECT_EQ(PreparedUserDataDirectory(), (dir / "home").string());
  EXPECT_EQ(ReadFile(dir / "home" / "gemlib"), "shipped gems");

  // The user deletes the file: a later start leaves it deleted.
  fs::remove(dir / "home" / "gemlib");
  ResetPreparedUserDataDirectoryForTests();
  PreparedUserDataDirectory();
  EXPECT_FALSE(fs::exists(dir / "home" / "gemlib"));

  // A later release ships a new file: it arrives, the deleted one still stays deleted.
  WriteFile(dir / "installed" / "hotkeys", "shipped keys");
  ResetPreparedUserDataDirectoryForTests();
  PreparedUserDataDirectory();
  EXPECT_EQ(ReadFile(dir / "home" / "hotkeys"), "shipped keys");
  EXPECT_FALSE(fs::exists(dir / "home" / "gemlib"));
  ResetPreparedUserDataDirectoryForTests();
}

TEST(ShellPaths, PrivateTempFolderIsOursAlone) {
  const std::string dir = PrivateTempDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(PrivateTempDirectory(), dir);
  struct stat info;
  ASSERT_EQ(lstat(dir.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(fs::path(dir).filename().string(), "orvanite");  // not a fixed, guessable name

  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    std::string file = MakePrivateTempFile("render/", ".bmp");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(fs::path(file).parent_path().string(), dir);
    EXPECT_EQ(fs::path(file).extension().string(), ".bmp");
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    names.insert(file);
  }
  EXPECT_EQ(names.size(), 5u);
}

// A folder that a test and its death-test child share. The child runs the test's body again from
// its start, in a new process of this program; it finds the folder through the environment.
class FolderSharedWithChild {
 public:
  FolderSharedWithChild() {
    if (const char* made = std::getenv(kVariable)) {
      folder_ = made;
      return;
    }
    folder_ = testing_support::ScratchDirectory();
    setenv(kVariable, folder_.c_str(), 1);
    owner_ = true;
  }
  ~FolderSharedWithChild() {
    if (owner_) unsetenv(kVariable);
  }
  const std::string& Path() const { return folder_; }

 private:
  static constexpr const char* kVariable = "ORVANITE_TEST_SHARED_FOLDER";
  std::string folder_;
  bool owner_ = false;
};

// SIGTERM and SIGHUP (logout, shutdown) skip atexit: the private folder must still go with its files.
// The program is a fresh process of this test program that makes its folder and is ended so.
void ExpectTheFolderGoesOn(int signalNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FolderSharedWithChild shared;
  const std::string dir = shared.Path();
  ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  ScopedEnv temp("TMPDIR", dir);
  const std::string note = dir + "/made";
  EXPECT_EXIT(
      {
        std::ofstream(note) << MakePrivateTempFile("render", ".bmp");
        fs::create_directories(PrivateTempDirectory() + "/sub/deeper");
        std::ofstream(PrivateTempDirectory() + "/sub/deeper/x") << "x";
        kill(getpid(), signalNumber);
        std::abort();
      },
      testing::KilledBySignal(signalNumber), "");
  const fs::path made = fs::path(ReadFile(note)).parent_path();
  ASSERT_EQ(made.parent_path(), fs::path(dir)) << made;
  EXPECT_FALSE(fs::exists(made)) << made;
}

TEST(ShellPaths, PrivateTempFolderGoesWhenTheProgramIsTerminated) { ExpectTheFolderGoesOn(SIGTERM); }
TEST(ShellPaths, PrivateTempFolderGoesWhenTheProgramIsHungUp) { ExpectTheFolderGoesOn(SIGHUP); }

// A start sweeps this user's private folders whose program is gone; those of a running program, other
// names and other users' folders stay.
TEST(ShellPaths, AStartSweepsTheFoldersOfProgramsThatAreGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FolderSharedWithChild shared;
  const std::string dir = shared.Path();
  ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  ScopedEnv temp("TMPDIR", dir);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string stale = dir + "/orvanite-" + std::to_string(gone) + "-a1B2c3";
  const std::string running = dir + "/orvanite-" + std::to_string(getpid()) + "-d4E5f6";
  const std::string other = dir + "/orvanite-" + std::to_string(gone) + "-g7H8i9";
  const std::string unlike = dir + "/orvanite-locked-j1K2l3";
  for (const std::string& folder : {stale, running, other, unlike}) WriteFile(folder + "/file", "kept?");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  }
  EXPECT_EXIT(
      {
        PrivateTempDirectory();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running + "/file"));
  EXPECT_TRUE(fs::exists(unlike + "/file"));
  if (root) {
    EXPECT_TRUE(fs::exists(other + "/file")) << "another user's folder";
  } else {
    std::printf("another user's folder not tried: giving it away needs root\n");
  }
}

}  // namespace
