#include "platform/safe_file.h"

#include <filesystem>
#include <system_error>

std::string TemporaryFileName(const std::string& path) { return path + ".part"; }

bool FinishTemporaryFile(std::FILE* file, bool written, const std::string& path) {
  const std::string temporary = TemporaryFileName(path);
  bool ok = (std::fclose(file) == 0) && written;
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(temporary, path, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temporary, ec);
  return ok;
}
