#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/safe_file.h"
#include "support/test_paths.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A whole write replaces the file; a failed one keeps the old file and leaves no temporary behind.
TEST(SafeFileTest, ReplacesOnlyWhenTheWriteIsWhole) {
  const std::string path = (std::filesystem::path(testing_support::ScratchDirectory()) / "target.dat").string();
  {
    std::ofstream(path, std::ios::binary) << "old";
  }
  for (const bool written : {false, true}) {
    ReplacementFile replacement(path);
    ASSERT_TRUE(replacement.IsOpen());
    const std::string temporary = replacement.TemporaryPath();
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), std::filesystem::path(path).parent_path());
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    EXPECT_EQ(FinishTemporaryFile(file, written, replacement), written);
    EXPECT_EQ(Contents(path), written ? "new" : "old");
    EXPECT_FALSE(std::filesystem::exists(temporary));
  }
  // A temporary file that is never placed goes with its object; a folder that does not exist gets none.
  std::string abandoned;
  {
    ReplacementFile replacement(path);
    abandoned = replacement.TemporaryPath();
    EXPECT_TRUE(std::filesystem::exists(abandoned));
  }
  EXPECT_FALSE(std::filesystem::exists(abandoned));
  EXPECT_EQ(Contents(path), "new");
  ReplacementFile nowhere(path + "-missing/x.dat");
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_FALSE(nowhere.Place(true));
}

// With a backup name, the replaced file is kept under it; two replacements of one path at once do
// not share a temporary file.
TEST(SafeFileTest, KeepsTheReplacedFileAsTheBackup) {
  const std::string dir = testing_support::ScratchDirectory();
  const std::string path = dir + "/ring.ozd";
  const std::string backup = dir + "/ring.bak";
  std::ofstream(path, std::ios::binary) << "old";
  ReplacementFile first(path);
  ReplacementFile second(path);
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
  std::ofstream(first.TemporaryPath(), std::ios::binary) << "new";
  ASSERT_TRUE(first.Place(true, backup));
  EXPECT_EQ(Contents(path), "new");
  EXPECT_EQ(Contents(backup), "old");
  EXPECT_FALSE(second.Place(false, backup));  // not written: nothing moves
  EXPECT_EQ(Contents(path), "new");
  EXPECT_EQ(Contents(backup), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

// Written through a symbolic link, the linked file is replaced and the link stays; the new file keeps
// the permissions of the one it replaces.
TEST(SafeFileTest, ReplacesTheLinkedFileAndKeepsItsPermissions) {
  namespace fs = std::filesystem;
  const fs::path dir = testing_support::ScratchDirectory();
  fs::create_directories(dir / "real");
  const fs::path target = dir / "real" / "picture.bmp";
  const fs::path link = dir / "link.bmp";
  std::ofstream(target, std::ios::binary) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, link);

  ReplacementFile replacement(link.string());
  ASSERT_TRUE(replacement.IsOpen());
  const fs::path temporary = replacement.TemporaryPath();
  EXPECT_EQ(temporary.parent_path(), target.parent_path());  // beside the linked file
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  ASSERT_TRUE(FinishTemporaryFile(file, true, replacement));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(target.string()), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

// Two programs save one design again and again, with its backup, while a third reads it: the reader
// always finds a whole file, the old one or the new one, and never an empty path.
TEST(SafeFileTest, TwoWritersNeverLeaveThePathEmptyForAReader) {
  const std::string dir = testing_support::ScratchDirectory();
  const std::string path = dir + "/ring.ozd";
  const std::string backup = dir + "/ring.bak";
  constexpr size_t kSize = 4096;
  constexpr int kSaves = 150;
  std::ofstream(path, std::ios::binary) << std::string(kSize, 'O');
  // A whole file is kSize bytes of one writer's letter.
  auto whole = [&](const std::string& bytes) {
    return bytes.size() == kSize && bytes.find_first_not_of(bytes[0]) == std::string::npos &&
           std::string("OAB").find(bytes[0]) != std::string::npos;
  };
  std::atomic<int> writing{2};
  std::atomic<int> failedSaves{0};
  auto writer = [&](char letter) {
    const std::string bytes(kSize, letter);
    for (int i = 0; i < kSaves; ++i) {
      ReplacementFile replacement(path);
      std::FILE* file = replacement.IsOpen() ? std::fopen(replacement.TemporaryPath().c_str(), "wb") : nullptr;
      const bool written = file && std::fwrite(bytes.data(), 1, kSize, file) == kSize;
      if (!(file && std::fclose(file) == 0 && written && replacement.Place(true, backup))) ++failedSaves;
    }
    --writing;
  };
  int reads = 0, missing = 0, broken = 0;
  std::thread a(writer, 'A');
  std::thread b(writer, 'B');
  std::vector<char> buffer(2 * kSize);
  while (writing > 0) {
    ++reads;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) ++missing;
      continue;
    }
    std::string bytes;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) bytes.append(buffer.data(), static_cast<size_t>(got));
    close(fd);
    if (!whole(bytes)) ++broken;
  }
  a.join();
  b.join();
  EXPECT_EQ(failedSaves, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(missing, 0) << "of " << reads << " reads";
  EXPECT_EQ(broken, 0) << "of " << reads << " reads";
  EXPECT_TRUE(whole(Contents(path)));
  EXPECT_TRUE(whole(Contents(backup)));
  // Nothing but the file and its backup stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}

// A link at the name is followed only when nobody else could have put it there: it and its folder
// belong to this user (or root) and nobody else may write to the folder. Any other link is replaced
// itself, and the file it points to (someone's ~/.profile) keeps its contents.
TEST(SafeFileTest, ALinkSomeoneElseCouldHavePlantedIsReplacedNotFollowed) {
  namespace fs = std::filesystem;
  const fs::path dir = testing_support::ScratchDirectory();
  const bool root = geteuid() == 0;
  const uid_t stranger = 65534;  // nobody: lchown gives a link to another user (which needs root)
  struct Case {
    const char* what;
    mode_t folderMode;
    bool linkOfStranger;
    bool folderOfStranger;
    bool strangerGroupWrites;
    bool followed;
  } cases[] = {
      {"our link in our own folder", 0755, false, false, false, true},
      {"our link in a folder everybody may write", 0777, false, false, false, false},
      {"our link in a shared folder with the sticky bit", 01777, false, false, false, false},
      {"a stranger's link in our own folder", 0755, true, false, false, false},
      {"our link in a stranger's folder", 0755, false, true, false, false},
      {"our link in a folder another group may write", 0775, false, false, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    if ((c.linkOfStranger || c.folderOfStranger || c.strangerGroupWrites) && !root) {
      std::printf("skipped \"%s\": giving a link or folder to another user needs root\n", c.what);
      continue;
    }
    const fs::path folder = dir / ("shared" + std::to_string(n));
    const fs::path victim = dir / ("profile" + std::to_string(n++));
    fs::create_directory(folder);
    std::ofstream(victim, std::ios::binary) << "secret";
    const fs::path link = folder / "ring.ozd";
    fs::create_symlink(victim, link);
    if (c.linkOfStranger) {
      ASSERT_EQ(lchown(link.c_str(), stranger, stranger), 0);
    }
    if (c.folderOfStranger || c.strangerGroupWrites) {
      ASSERT_EQ(chown(folder.c_str(), c.folderOfStranger ? stranger : geteuid(), stranger), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

    EXPECT_EQ(ReplacementTarget(link.string()), c.followed ? victim.string() : link.string()) << c.what;
    ReplacementFile replacement(link.string());
    ASSERT_TRUE(replacement.IsOpen()) << c.what;
    std::FILE* file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("design", file);
    ASSERT_TRUE(FinishTemporaryFile(file, true, replacement)) << c.what;
    EXPECT_EQ(Contents(victim.string()), c.followed ? "design" : "secret") << c.what;
    EXPECT_EQ(fs::is_symlink(link), c.followed) << c.what;
    EXPECT_EQ(Contents(link.string()), "design") << c.what;
  }

  // A trusted link is followed up to a link someone else could have made, which is replaced itself.
  const fs::path open = dir / "open";
  fs::create_directory(open);
  chmod(open.c_str(), 0777);
  std::ofstream(dir / "mine", std::ios::binary) << "mine";
  fs::create_symlink(dir / "mine", open / "planted");
  fs::create_symlink(open / "planted", dir / "chain.ozd");
  EXPECT_EQ(ReplacementTarget((dir / "chain.ozd").string()), (open / "planted").string());
  // A link in our own folder that points nowhere is replaced like a file, as before.
  fs::create_symlink(dir / "nowhere", dir / "dangling.ozd");
  EXPECT_EQ(ReplacementTarget((dir / "dangling.ozd").string()), (dir / "dangling.ozd").string());
}

// Asking the mode of a new file must not change the umask, not even for a moment: files that another
// thread creates meanwhile would come out open to everybody.
TEST(SafeFileTest, AskingTheNewFileModeLeavesTheUmaskAlone) {
  const std::string dir = testing_support::ScratchDirectory();
  const mode_t kept = umask(022);
  std::atomic<bool> stop{false};
  std::thread asker([&] {
    while (!stop) ReplacementFileMode(dir + "/missing");
  });
  int wrong = 0;
  const std::string made = dir + "/made";
  for (int i = 0; i < 20000; ++i) {
    int fd = open(made.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct stat info {};
    fstat(fd, &info);
    if ((info.st_mode & 0777) != 0644) ++wrong;
    close(fd);
    unlink(made.c_str());
  }
  stop = true;
  asker.join();
  EXPECT_EQ(wrong, 0) << "files made while the mode was asked";
  EXPECT_EQ(ReplacementFileMode(dir + "/missing"), 0644u);
  umask(027);
  EXPECT_EQ(ReplacementFileMode(dir + "/missing"), 0640u);  // the umask of the moment
  umask(kept);
}

}  // namespace
