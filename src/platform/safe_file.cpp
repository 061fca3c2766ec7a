#include "platform/safe_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string ReplacementTarget(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: it is replaced like a file
  std::string target = resolved;
  std::free(resolved);
  return target;
}

unsigned ReplacementFileMode(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string TemporaryFileName(const std::string& path) { return ReplacementTarget(path) + ".part"; }

bool PlaceTemporaryFile(const std::string& path, bool written) {
  const std::string target = ReplacementTarget(path);
  const std::string temporary = target + ".part";
  bool ok = written;
  std::error_code ec;
  if (ok) {
    chmod(temporary.c_str(), static_cast<mode_t>(ReplacementFileMode(target)));  // failing leaves it as made
    std::filesystem::rename(temporary, target, ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(temporary, ec);
  return ok;
}

bool FinishTemporaryFile(std::FILE* file, bool written, const std::string& path) {
  bool closed = std::fclose(file) == 0;
  return PlaceTemporaryFile(path, written && closed);
}
