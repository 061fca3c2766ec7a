#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
