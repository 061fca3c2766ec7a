#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testing_support {

std::string ScratchDirectory() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::filesystem::path dir = std::filesystem::path(ORVANITE_TEST_BINARY_DIR) / "scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string TestSourceDirectory() { return ORVANITE_TEST_SOURCE_DIR; }

}  // namespace testing_support
