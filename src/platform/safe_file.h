// Files written whole or not at all: the data goes to a new temporary file beside the file it
// replaces, which is pushed to the disk and renamed into place only once everything is written and
// closed, so an existing file is never left half overwritten, nor empty after a crash. A path that is
// a symbolic link has its target replaced (not the link) when nobody else could have made the link,
// and the new file keeps the permissions of the one it replaces.
#pragma once

#include <cstdio>
#include <string>

// The file that writing `path` replaces: the target of a symbolic link that belongs to this user (or
// root) in a folder nobody else may write to, hop by hop; else the path (or the last such link) itself,
// which is then replaced, link and all.
std::string ReplacementTarget(const std::string& path);

// The permissions a file written to `target` gets: those of the file it replaces, else those of any
// new file (0666 less the umask, read without changing it).
unsigned ReplacementFileMode(const std::string& target);

// The temporary file that takes the place of a path once it is written whole. It is created at once,
// private and empty, as ".<name>.XXXXXX" beside the target; the writer opens it by TemporaryPath().
// A temporary file that is not placed is removed with the object.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // False when the temporary file could not be created (no such folder, no right to write in it).
  bool IsOpen() const { return !temporary_.empty(); }
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Call once the temporary file is written and closed. With `written` true: pushes the file to the
  // disk, gives it the replaced file's permissions, renames it into place in one step and pushes the
  // folder's new entry to the disk; when `backup` is named, an existing target's contents then
  // replace the backup (kept under a new name beforehand, without moving the target away, so that
  // its path names a whole file at every moment). When `written` is false or a step fails, the
  // temporary file goes and the target and the backup stay as they were. True when the target now
  // holds the new file.
  bool Place(bool written, const std::string& backup = std::string());

 private:
  std::string target_;
  std::string folder_;
  std::string temporary_;
};

// Closes `file` (opened on replacement.TemporaryPath()), then places the replacement.
bool FinishTemporaryFile(std::FILE* file, bool written, ReplacementFile& replacement);

// Why the last write of this thread failed: the file it was to replace and the system's error number
// (errno). Empty (no path) once a replacement succeeds, and when a writer gave up for a reason of its
// own (a cancel, nothing to write). Each new ReplacementFile starts without one.
struct WriteFailure {
  std::string path;
  int error = 0;
};
const WriteFailure& LastWriteFailure();
void NoteWriteFailure(const std::string& path, int error);
void ClearWriteFailure();
