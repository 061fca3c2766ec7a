#include "platform/hand_over.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/file_reading.h"
#include "platform/safe_file.h"
#include "platform/shell_paths.h"

bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

namespace {

// Where the name of the fallback folder is kept, so that every start of this user finds the same one.
std::string KeptFolderNameFile() { return UserDataDirectory() + "/hand-over-folder"; }

// The fallback when another user made our folder's name first (a folder or a link) and would thus
// switch the hand-over off: a folder made with mkdtemp, whose name nobody can take in advance.
std::string FallbackFolder(const std::string& temp) {
  std::string kept;
  if (ReadFileContent(KeptFolderNameFile(), kept)) {
    while (!kept.empty() && kept.back() == '\n') kept.pop_back();
    if (kept.compare(0, temp.size() + 1, temp + "/") == 0 && IsPrivateFolder(kept)) return kept;
  }
  std::string pattern = temp + "/orvanite-hand-over-XXXXXX";
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  if (!mkdtemp(made.data())) return std::string();
  const std::string folder = made.data();
  ReplacementFile keeper(KeptFolderNameFile());
  bool written = false;
  if (keeper.IsOpen()) {
    if (std::FILE* file = std::fopen(keeper.TemporaryPath().c_str(), "wb")) {
      written = std::fputs((folder + "\n").c_str(), file) >= 0;
      written = FinishTemporaryFile(file, written, keeper);
    }
  }
  if (!written) {
    // Not kept, a later start would never meet this one: no hand-over rather than a lonely socket.
    rmdir(folder.c_str());
    return std::string();
  }
  return folder;
}

}  // namespace

std::string HandOverFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && IsPrivateFolder(runtime)) return runtime;
  const char* temp = std::getenv("TMPDIR");
  std::string base = temp && temp[0] == '/' ? temp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + "/orvanite-" + std::to_string(getuid());
  // Made here for this user alone, or found as such; a folder someone else made first is refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IsPrivateFolder(folder) ? folder : FallbackFolder(base);
}

bool PeerIsThisUser(int descriptor) {
  struct ucred peer;
  socklen_t length = sizeof peer;
  if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
    return false;
  return peer.uid == getuid();
}

std::string HandOverMessage(const std::string& file) {
  if (file.empty() || file[0] != '/' || file.back() == '\r' || file.size() >= kMaxHandOverMessage) return std::string();
  if (file.find('\n') != std::string::npos || file.find('\0') != std::string::npos) return std::string();
  return file + "\n";
}

std::vector<std::string> ParseHandOverMessage(const char* data, size_t size) {
  std::vector<std::string> files;
  if (!data) return files;
  const char* end = data + std::min(size, kMaxHandOverMessage);
  for (const char* at = data; at < end;) {
    const char* lineEnd = std::find(at, end, '\n');
    if (lineEnd == end && size > kMaxHandOverMessage) break;  // a line cut at the limit
    std::string line(at, lineEnd);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '/' && line.find('\0') == std::string::npos) files.push_back(std::move(line));
    at = lineEnd == end ? end : lineEnd + 1;
  }
  return files;
}
