// Where the tests find their sources and may write their files.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {
// A fresh, empty folder for the running test (under the build tree), created on demand.
std::string ScratchDirectory();
// The repository's tests/ folder.
std::string TestSourceDirectory();
// Waits (a bounded number of short naps) until a file exists and has content; false when it never does.
bool WaitForFile(const std::filesystem::path& path);
}  // namespace testing_support
