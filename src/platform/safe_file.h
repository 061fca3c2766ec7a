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
  // disk, gives it the replaced file's permissions, keeps an existing target under `backup` when one
  // is named (and puts it back should the new file fail to take its place), renames the file into
  // place and pushes the folder's new entry to the disk. When `written` is false or a step fails, the
  // temporary file goes and the target stays as it was. True when the target now holds the new file.
  bool Place(bool written, const std::string& backup = std::string());

 private:
  std::string target_;
  std::string folder_;
  std::string temporary_;
};

// Closes `file` (opened on replacement.TemporaryPath()), then places the replacement.
bool FinishTemporaryFile(std::FILE* file, bool written, ReplacementFile& replacement);
