#include <gtest/gtest.h>

#include <fcntl.h>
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

}  // namespace
