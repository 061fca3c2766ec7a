#include "platform/hand_over.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

bool IsPrivateFolder(const std::string& path) {
  struct stat info;
  if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string HandOverFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && IsPrivateFolder(runtime)) return runtime;
  const char* temp = std::getenv("TMPDIR");
  std::string folder = temp && temp[0] == '/' ? temp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/orvanite-" + std::to_string(getuid());
  // Made here for this user alone, or found as such; a folder someone else made first is refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  return IsPrivateFolder(folder) ? folder : std::string();
}

bool PeerIsThisUser(int descriptor) {
  struct ucred peer;
  socklen_t length = sizeof peer;
  if (descriptor < 0 || getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
    return false;
  return peer.uid == getuid();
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
