// Where the tests find their sources and may write their files.
#pragma once

#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {
// A fresh, empty folder for the running test (under the build tree), created on demand.
std::string ScratchDirectory();
// The repository's tests/ folder.
std::string TestSourceDirectory();
// Writes one seed file of a fuzz target's corpus (fuzz/corpus/<target>/<name>); a failure fails the test.
void WriteSeedFile(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes);
// Compares a text with the stored golden file (a path below tests/); with ORVANITE_WRITE_GOLDEN set
// in the environment it stores the text there first.
void ExpectGoldenFile(const std::string& path, const std::string& text);
// Waits (a bounded number of short naps) until a file exists and has content; false when it never does.
bool WaitForFile(const std::filesystem::path& path);

// Gives this test process a program folder of its own under the build tree (ctest runs tests side by
// side, and some write language files or documents into the program folder), unless ORVANITE_HOME is
// set already; the folder goes again when the object does.
class OwnProgramFolder {
 public:
  OwnProgramFolder();
  ~OwnProgramFolder();
  OwnProgramFolder(const OwnProgramFolder&) = delete;
  OwnProgramFolder& operator=(const OwnProgramFolder&) = delete;

 private:
  std::string folder_;  // empty when the environment chose the folder
};
}  // namespace testing_support
