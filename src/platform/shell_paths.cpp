#include "platform/shell_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string UserDataDirectory() {
  std::string dir;
  if (const char* home = std::getenv("ORVANITE_HOME"); home && *home) {
    dir = home;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = std::string(xdg) + "/orvanite";
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    dir = std::string(user) + "/.local/share/orvanite";
  } else {
    dir = "./orvanite-data";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}
