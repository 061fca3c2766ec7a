/*
 * Gives tests their folders and files: scratch space and the program folder lie under the build
 * tree, while golden files and fuzz seeds are found from the test sources. OwnProgramFolder steers
 * the program through ORVANITE_HOME, so it has to be made before anything reads that variable.
 * Failed file checks are GoogleTest expectations, so the test goes on after them.
 */
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace testing_support {

std::string ScratchDirectory() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and such callers share the folder named global.
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::filesystem::path dir = std::filesystem::path(ORVANITE_TEST_BINARY_DIR) / "scratch" / name;
  // A second call in the same test wipes what the test wrote there after the first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string TestSourceDirectory() { return ORVANITE_TEST_SOURCE_DIR; }

void WriteSeedFile(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::path folder = std::filesystem::path(TestSourceDirectory()) / ".." / "fuzz" / "corpus" / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << name;
}

void ExpectGoldenFile(const std::string& path, const std::string& text) {
  const std::filesystem::path file = std::filesystem::path(TestSourceDirectory()) / path;
  if (std::getenv("ORVANITE_WRITE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  std::ifstream in(file, std::ios::binary);
  // A missing file reads as empty text, so the comparison fails for any non-empty text.
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, stored) << path;
}

bool WaitForFile(const std::filesystem::path& path) {
  // 1000 naps of 10 ms make about ten seconds before giving up.
  for (int i = 0; i < 1000; ++i) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

OwnProgramFolder::OwnProgramFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* given = std::getenv("ORVANITE_HOME"); given && *given) return;
  folder_ = std::string(ORVANITE_TEST_BINARY_DIR) + "/home/" + std::to_string(getpid());
  std::error_code ec;
  // An earlier process with the same id may have left files here.
  std::filesystem::remove_all(folder_, ec);
  setenv("ORVANITE_HOME", folder_.c_str(), 1);
}

OwnProgramFolder::~OwnProgramFolder() {
  if (folder_.empty() || std::getenv("ORVANITE_KEEP_TEST_HOME")) return;
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace testing_support
