#include "platform/file_reading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int OpenFileDescriptorForReading(const std::string& path, struct stat* info) {
  if (path.empty()) return -1;
  // Not blocking: opening a named pipe for reading would otherwise wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // A plain file reads the same either way; the readers expect ordinary blocking reads.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (info) *info = status;
  return fd;
}

std::FILE* OpenFileForReading(const std::string& path, struct stat* info) {
  const int fd = OpenFileDescriptorForReading(path, info);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

bool ReadFileContent(const std::string& path, std::string& content) {
  content.clear();
  std::FILE* file = OpenFileForReading(path);
  if (!file) return false;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}
