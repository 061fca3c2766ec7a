// The message the program shows when a file cannot be written.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {

// "Cannot write to file!", the file and the system's reason (errno `error`).
inline std::string CannotWriteTo(const std::string& path, int error) {
  return "Cannot write to file!\n\n" + path + "\n" + std::strerror(error);
}

}  // namespace testing_support
