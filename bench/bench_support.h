// What the benchmark programs share: the short mode of the test script and a scratch folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace bench_support {

// ORVANITE_BENCH_SHORT=1 asks for small inputs (the test script runs every benchmark once).
inline bool ShortRun() {
  const char* value = std::getenv("ORVANITE_BENCH_SHORT");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// A folder of this process under the temporary folder, "orvanite-bench-<name>-<pid>", made on first use.
inline std::string ScratchFolder(const std::string& name) {
  std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("orvanite-bench-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(p);
  return p.string();
}

}  // namespace bench_support
