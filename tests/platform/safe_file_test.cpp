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

}  // namespace
