#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool SyncPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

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

ReplacementFile::ReplacementFile(const std::string& path) : target_(ReplacementTarget(path)), folder_(".") {
  size_t slash = target_.rfind('/');
  if (slash != std::string::npos) folder_ = slash == 0 ? "/" : target_.substr(0, slash);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = folder_ + "/." + name + ".XXXXXX";
  std::vector<char> temporary(pattern.begin(), pattern.end());
  temporary.push_back(0);
  int fd = mkstemp(temporary.data());
  if (fd < 0) return;
  close(fd);
  temporary_ = temporary.data();
}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool ReplacementFile::Place(bool written, const std::string& backup) {
  if (temporary_.empty()) return false;
  // Every byte must be on the disk before the new file replaces the old one.
  bool ok = written && SyncPath(temporary_, 0);
  if (ok) {
    chmod(temporary_.c_str(), static_cast<mode_t>(ReplacementFileMode(target_)));  // failing leaves it private
    // A file that exists keeps its previous contents as the backup (unless it is its own).
    bool movedToBackup = false;
    struct stat info;
    if (!backup.empty() && backup != target_ && stat(target_.c_str(), &info) == 0) {
      std::remove(backup.c_str());
      if (link(target_.c_str(), backup.c_str()) != 0) {
        // No hard links here: keep it by renaming, the new file follows at once.
        movedToBackup = std::rename(target_.c_str(), backup.c_str()) == 0;
      }
    }
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) {
      temporary_.clear();
      // The new name must reach the disk too (best effort: some file systems cannot sync a folder).
      SyncPath(folder_, O_DIRECTORY);
    } else if (movedToBackup) {
      // The file must not vanish from its path when the new file cannot take its place.
      std::rename(backup.c_str(), target_.c_str());
    }
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
  return ok;
}

bool FinishTemporaryFile(std::FILE* file, bool written, ReplacementFile& replacement) {
  bool closed = std::fclose(file) == 0;
  return replacement.Place(written && closed);
}
