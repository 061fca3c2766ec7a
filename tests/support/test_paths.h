// Where the tests find their sources and may write their files.
#pragma once

#include <string>

namespace testing_support {
// A fresh, empty folder for the running test (under the build tree), created on demand.
std::string ScratchDirectory();
// The repository's tests/ folder.
std::string TestSourceDirectory();
}  // namespace testing_support
