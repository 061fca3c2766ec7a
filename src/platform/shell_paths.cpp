#include "platform/shell_paths.h"
#include "platform/program_state.h"
#include "platform/file_reading.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

const char* const kSeedMarker = ".orvanite-seeded";

// The folder the program was started in, taken once: a relative data folder is made absolute against
// it, so that it means the same folder all the run long and no path made from it reads as an option.
const std::string& StartFolder() {
  static const std::string folder = [] {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    return ec ? std::string("/") : current.string();
  }();
  return folder;
}
[[maybe_unused]] const bool kStartFolderTaken = !StartFolder().empty();
std::mutex g_prepareLock;
bool g_prepared = false;

}  // namespace

std::string UserDataDirectory() {
  std::string dir;
  if (const char* home = std::getenv("ORVANITE_HOME"); home && *home) {
    dir = home;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    dir = std::string(xdg) + "/orvanite";
  } else if (const char* user = std::getenv("HOME"); user && *user) {
    dir = std::string(user) + "/.local/share/orvanite";
  } else {
    dir = "orvanite-data";
  }
  if (dir[0] != '/') dir = StartFolder() + (StartFolder().back() == '/' ? "" : "/") + dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::string InstalledDataDirectory() {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("ORVANITE_DATA_DIR"); env && *env) candidates.push_back(env);
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && program.has_parent_path())
    candidates.push_back((program.parent_path().parent_path() / "share" / "orvanite").string());
  candidates.push_back(ORVANITE_INSTALL_DATA_DIR);
  candidates.push_back(ORVANITE_SOURCE_DATA_DIR);
  for (const std::string& c : candidates) {
    if (IsDirectory(c)) return c;
  }
  return std::string();
}

int SeedUserDataDirectory(const std::string& installed, const std::string& user,
                          std::set<std::string>* offered) {
  if (!IsDirectory(installed) || user.empty()) return 0;
  int copied = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(installed, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError)) continue;
    fs::path relative = fs::relative(it->path(), installed, fileError);
    if (fileError || relative.empty()) continue;
    if (offered && !offered->insert(relative.generic_string()).second) continue;  // offered before
    fs::path target = fs::path(user) / relative;
    if (Exists(target)) continue;  // the user's own copy stays
    fs::create_directories(target.parent_path(), fileError);
    if (fs::copy_file(it->path(), target, fs::copy_options::skip_existing, fileError)) {
      fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, fileError);
      ++copied;
    } else if (offered) {
      // Not copied (no room, a file where its folder should be): offer it again next time instead
      // of counting it as declined by the user.
      offered->erase(relative.generic_string());
    }
  }
  return copied;
}

std::string PreparedUserDataDirectory() {
  std::string user = UserDataDirectory();
  std::lock_guard<std::mutex> lock(g_prepareLock);
  if (!g_prepared) {
    g_prepared = true;
    // The marker lists every shipped file once offered to the user: a file the user deletes stays
    // deleted, while a file that a later release adds still arrives.
    std::string installed = InstalledDataDirectory();
    if (!installed.empty()) {
      fs::path marker = fs::path(user) / kSeedMarker;
      std::set<std::string> offered;
      if (std::FILE* f = OpenFileForReading(marker.string())) {
        char line[4096];
        while (std::fgets(line, sizeof line, f)) {
          std::string name(line);
          while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
          if (!name.empty()) offered.insert(name);
        }
        std::fclose(f);
      }
      size_t before = offered.size();
      SeedUserDataDirectory(installed, user, &offered);
      if (offered.size() != before || !Exists(marker)) {
        if (std::FILE* f = std::fopen(marker.c_str(), "wb")) {
          for (const std::string& name : offered) std::fprintf(f, "%s\n", name.c_str());
          std::fclose(f);
        }
      }
    }
  }
  return user;
}

void ResetPreparedUserDataDirectoryForTests() {
  std::lock_guard<std::mutex> lock(g_prepareLock);
  g_prepared = false;
}

std::string StoredNameToPath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string ResolveStoredName(const std::string& base, const std::string& name) {
  const fs::path written(StoredNameToPath(name));
  const fs::path start = written.is_absolute() ? fs::path("/") : fs::path(base.empty() ? "." : base);
  const fs::path whole = written.is_absolute() ? written : start / written;
  if (Exists(whole)) return whole.string();
  fs::path current = start;
  std::vector<fs::path> parts;
  for (const fs::path& part : written.relative_path()) parts.push_back(part);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string part = parts[i].string();
    if (part.empty() || part == ".") continue;
    fs::path exact = current / parts[i];
    if (part == ".." || Exists(exact)) {
      current = exact;
      continue;
    }
    // The first match in name order, so that the answer does not depend on the directory's order.
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it(current, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string entry = it->path().filename().string();
      if (SameIgnoringAsciiCase(entry, part) && (best.empty() || entry < best)) best = entry;
    }
    if (best.empty()) {
      for (size_t k = i; k < parts.size(); ++k) current /= parts[k];
      return current.string();
    }
    current /= best;
  }
  return current.string();
}

namespace {

std::mutex g_tempLock;
std::string g_tempDirectory;
bool g_tempTried = false;

// A folder that is ours alone: a real directory (not a link) owned by us that nobody else may enter.
bool IsPrivateDirectory(const std::string& path, bool requireNoOtherAccess) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  return !requireNoOtherAccess || (info.st_mode & 077) == 0;
}

void RemoveTempDirectory() {
  std::error_code ec;
  if (!g_tempDirectory.empty()) fs::remove_all(g_tempDirectory, ec);
}

// The folder's name begins with the program's process id, so that a later start can tell the folders
// whose program is gone (ended by a crash or SIGKILL, which nothing can catch) and sweep them.
const char kTempPrefix[] = "orvanite-";

// The process id a folder name "orvanite-<pid>-XXXXXX" holds; 0 for any other name.
pid_t TempFolderProcess(const std::string& name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (name.compare(0, prefix, kTempPrefix) != 0) return 0;
  const size_t dash = name.find('-', prefix);
  if (dash == std::string::npos || dash == prefix || dash > prefix + 9 || name.size() != dash + 7) return 0;
  pid_t pid = 0;
  for (size_t i = prefix; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  for (size_t i = dash + 1; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  }
  return pid;
}

// Removes this user's own temporary folders of programs that no longer run.
void SweepStaleTempDirectories(const std::string& base) {
  std::error_code ec;
  for (fs::directory_iterator it(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string path = it->path().string();
    const pid_t pid = TempFolderProcess(it->path().filename().string());
    if (pid <= 0 || pid == getpid() || !IsPrivateDirectory(path, false)) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // its program still runs (perhaps as another user)
    std::error_code removeError;
    fs::remove_all(path, removeError);
  }
}

// ---- Removal when the program is ended by SIGTERM or SIGHUP (logout, shutdown) ----
// atexit does not run then. The handler may only use calls that are safe in a signal handler: it
// walks the folder with getdents64 and removes each entry relative to its parent's descriptor.

char g_signalTempPath[4096];

void RemoveEntriesOnSignal(int folder, int depth) {
  alignas(8) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got <= 0) return;
    bool removed = false;
    for (long at = 0; at < got;) {
      struct Entry {
        uint64_t inode;
        int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
      };
      const Entry* entry = reinterpret_cast<const Entry*>(buffer + at);
      at += entry->length;
      const char* name = entry->name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      if (unlinkat(folder, name, 0) == 0) {
        removed = true;
      } else if (depth < 16) {
        const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
          RemoveEntriesOnSignal(inner, depth + 1);
          close(inner);
        }
        removed = unlinkat(folder, name, AT_REMOVEDIR) == 0 || removed;
      }
    }
    // Entries moved under the reading position: read the folder again from its start.
    if (removed) lseek(folder, 0, SEEK_SET);
  }
}

void RemoveTempDirectoryOnSignal(int signalNumber) {
  const int saved = errno;
  const int folder = open(g_signalTempPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    RemoveEntriesOnSignal(folder, 0);
    close(folder);
  }
  rmdir(g_signalTempPath);
  errno = saved;
  // Ended as the signal would have ended the program.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void RemoveTempDirectoryOnSignals(const std::string& folder) {
  if (folder.size() >= sizeof g_signalTempPath) return;
  std::memcpy(g_signalTempPath, folder.c_str(), folder.size() + 1);
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    struct sigaction current;
    // A signal that is ignored (nohup) or handled by someone else stays so.
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction removal {};
    removal.sa_handler = RemoveTempDirectoryOnSignal;
    sigemptyset(&removal.sa_mask);
    sigaction(signalNumber, &removal, nullptr);
  }
}

}  // namespace

std::string PrivateTempDirectory() {
  std::lock_guard<std::mutex> lock(g_tempLock);
  if (g_tempTried) return g_tempDirectory;
  g_tempTried = true;
  std::vector<std::string> bases;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime && *runtime && IsPrivateDirectory(runtime, true))
    bases.push_back(runtime);
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) bases.push_back(tmp);
  bases.push_back("/tmp");
  for (std::string& base : bases) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    SweepStaleTempDirectories(base);
  }
  for (const std::string& base : bases) {
    std::string pattern = base + "/" + kTempPrefix + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) continue;  // made with mode 0700
    std::string made(buffer.data());
    if (!IsPrivateDirectory(made, true)) continue;
    g_tempDirectory = made;
    std::atexit(RemoveTempDirectory);
    RemoveTempDirectoryOnSignals(made);
    break;
  }
  return g_tempDirectory;
}

std::string MakePrivateTempFile(const std::string& prefix, const std::string& suffix) {
  std::string dir = PrivateTempDirectory();
  if (dir.empty()) return std::string();
  auto clean = [](std::string s) {
    std::replace(s.begin(), s.end(), '/', '_');
    return s;
  };
  std::string cleanSuffix = clean(suffix);
  std::string pattern = dir + "/" + clean(prefix) + "XXXXXX" + cleanSuffix;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = mkstemps(buffer.data(), static_cast<int>(cleanSuffix.size()));  // mode 0600, exclusive
  if (fd < 0) return std::string();
  close(fd);
  return std::string(buffer.data());
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kPlatform, ResetPreparedUserDataDirectoryForTests);
}  // namespace
