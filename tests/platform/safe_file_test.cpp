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
    std::FILE* file = std::fopen(TemporaryFileName(path).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    EXPECT_EQ(FinishTemporaryFile(file, written, path), written);
    EXPECT_EQ(Contents(path), written ? "new" : "old");
    EXPECT_FALSE(std::filesystem::exists(TemporaryFileName(path)));
  }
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

  std::FILE* file = std::fopen(TemporaryFileName(link.string()).c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("new", file);
  ASSERT_TRUE(FinishTemporaryFile(file, true, link.string()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(target.string()), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists(dir / "link.bmp.part"));
  EXPECT_FALSE(fs::exists(dir / "real" / "picture.bmp.part"));
}

}  // namespace
