#include "platform/safe_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool SyncPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

thread_local WriteFailure t_lastWriteFailure;

// Creates a new private, empty file ".<name>.XXXXXX" in `folder`; its path, or empty (errno set).
std::string CreateFileBeside(const std::string& folder, const std::string& name) {
  std::string pattern = folder + "/." + name + ".XXXXXX";
  std::vector<char> created(pattern.begin(), pattern.end());
  created.push_back(0);
  int fd = mkstemp(created.data());
  if (fd < 0) return std::string();
  close(fd);
  return created.data();
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CopyContents(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = out >= 0;
  struct stat info;
  if (ok && fstat(in, &info) == 0) fchmod(out, info.st_mode & 07777);
  char buffer[65536];
  for (ssize_t got; ok && (got = read(in, buffer, sizeof buffer)) != 0;) {
    ok = got > 0 && write(out, buffer, static_cast<size_t>(got)) == got;
  }
  if (out >= 0 && close(out) != 0) ok = false;
  close(in);
  return ok;
}

// A new name beside `backup` under which the present contents of `file` stay, made without moving
// `file` away (a hard link, else a copy where the file system has no links). Empty when `file` does
// not exist or neither could be made; the caller renames it over the backup.
std::string KeepUnderNewName(const std::string& file, const std::string& backup) {
  std::string kept = CreateFileBeside(FolderOf(backup), NameOf(backup));
  if (kept.empty()) return kept;
  std::remove(kept.c_str());
  if (link(file.c_str(), kept.c_str()) == 0) return kept;
  if (errno == ENOENT) return std::string();  // nothing to keep
  kept = CreateFileBeside(FolderOf(backup), NameOf(backup));
  if (!kept.empty() && !CopyContents(file, kept)) {
    std::remove(kept.c_str());
    kept.clear();
  }
  return kept;
}

}  // namespace

const WriteFailure& LastWriteFailure() { return t_lastWriteFailure; }

void NoteWriteFailure(const std::string& path, int error) { t_lastWriteFailure = WriteFailure{path, error}; }

void ClearWriteFailure() { t_lastWriteFailure = WriteFailure(); }

// ---- Links at the replaced path, and the mode of a new file ----

namespace {

bool IsTrustedOwner(uid_t owner) { return owner == geteuid() || owner == 0; }

// Whether the group of a group-writable folder is this user's own (a group of that name with no other
// member), as a desktop that gives every user a group of their own makes it.
bool IsOwnGroup(gid_t group) {
  std::vector<char> buffer(16384);
  struct passwd user;
  struct passwd* userFound = nullptr;
  if (getpwuid_r(geteuid(), &user, buffer.data(), buffer.size() / 2, &userFound) != 0 || !userFound) return false;
  struct group entry;
  struct group* groupFound = nullptr;
  char* groupBuffer = buffer.data() + buffer.size() / 2;
  if (getgrgid_r(group, &entry, groupBuffer, buffer.size() / 2, &groupFound) != 0 || !groupFound) return false;
  if (std::strcmp(entry.gr_name, user.pw_name) != 0) return false;
  for (char** member = entry.gr_mem; *member; ++member) {
    if (std::strcmp(*member, user.pw_name) != 0) return false;
  }
  return true;
}

// A link is followed only where nobody else could have put it: it belongs to this user (or root), and
// so does its folder, which nobody else may write to. Else another user could make this program write
// over any file of ours by planting a link at a name it is about to save.
bool MayFollowLink(const std::string& link, const struct stat& info) {
  struct stat folder;
  if (!IsTrustedOwner(info.st_uid) || stat(FolderOf(link).c_str(), &folder) != 0) return false;
  if (!IsTrustedOwner(folder.st_uid) || (folder.st_mode & S_IWOTH)) return false;
  return !(folder.st_mode & S_IWGRP) || IsOwnGroup(folder.st_gid);
}

// The umask as the program started, while no other thread ran yet.
const mode_t kUmaskAtStart = [] {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

// The umask without changing it: setting it to ask it would give the files that other threads create
// meanwhile the wrong mode. The kernel tells it; where it does not, the value at start stands.
mode_t CurrentUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return kUmaskAtStart;
  char line[256];
  unsigned mask = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
  std::fclose(status);
  return found ? static_cast<mode_t>(mask & 0777) : kUmaskAtStart;
}

}  // namespace

std::string ReplacementTarget(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0) return path;  // a dangling link: it is replaced like a file
    if (!S_ISLNK(info.st_mode) || !MayFollowLink(current, info)) return current;
    std::vector<char> text(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
    ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length <= 0 || static_cast<size_t>(length) >= text.size()) return current;
    std::string next(text.data(), static_cast<size_t>(length));
    current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
  }
  return path;  // a loop of links
}

unsigned ReplacementFileMode(const std::string& target) {
  struct stat info;
  // A link that is not followed is replaced like a missing file: the mode of what it points to is none
  // of this file's business.
  if (lstat(target.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) return info.st_mode & 07777;
  return 0666 & ~CurrentUmask();
}

ReplacementFile::ReplacementFile(const std::string& path)
    : target_(ReplacementTarget(path)), folder_(FolderOf(target_)) {
  ClearWriteFailure();  // a new write: an earlier failure is no reason for this one
  temporary_ = CreateFileBeside(folder_, NameOf(target_));
  if (temporary_.empty()) NoteWriteFailure(target_, errno);
}

ReplacementFile::~ReplacementFile() {
  if (!temporary_.empty()) std::remove(temporary_.c_str());
}

bool ReplacementFile::Place(bool written, const std::string& backup) {
  if (temporary_.empty()) return false;
  // Every byte must be on the disk before the new file replaces the old one.
  bool ok = written && SyncPath(temporary_, 0);
  if (written && !ok) NoteWriteFailure(target_, errno);
  if (ok) {
    chmod(temporary_.c_str(), static_cast<mode_t>(ReplacementFileMode(target_)));  // failing leaves it private
    // A file that exists keeps its previous contents as the backup (unless it is its own). The file
    // itself never leaves its path: another program reading it, or saving it at the same time,
    // always finds a whole file there, the old one or the new one.
    std::string kept = !backup.empty() && backup != target_ ? KeepUnderNewName(target_, backup) : std::string();
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) {
      temporary_.clear();
      ClearWriteFailure();
    } else {
      NoteWriteFailure(target_, errno);
    }
    // A failed save leaves the earlier backup as it was. The kept name goes in any case: a rename
    // onto a backup that is already the same file does nothing.
    if (!kept.empty()) {
      if (ok) std::rename(kept.c_str(), backup.c_str());
      std::remove(kept.c_str());
    }
    // The new names must reach the disk too (best effort: some file systems cannot sync a folder).
    if (ok) SyncPath(folder_, O_DIRECTORY);
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
  return ok;
}

bool FinishTemporaryFile(std::FILE* file, bool written, ReplacementFile& replacement) {
  // The stream's failed write left its reason behind; a failing close brings its own.
  int error = std::ferror(file) ? errno : 0;
  bool closed = std::fclose(file) == 0;
  if (!closed) error = errno;
  if (error != 0) NoteWriteFailure(replacement.Target(), error);
  return replacement.Place(written && closed);
}
