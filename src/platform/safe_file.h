// Files written whole or not at all: the data goes to a temporary file next to the file it replaces,
// which is renamed into place only once everything is written and closed, so an existing file is never
// left half overwritten. A path that is a symbolic link has its target replaced (not the link), and
// the new file keeps the permissions of the one it replaces.
#pragma once

#include <cstdio>
#include <string>

// The file that writing `path` replaces: the target of a symbolic link, else the path itself.
std::string ReplacementTarget(const std::string& path);

// The permissions a file written to `target` gets: those of the file it replaces, else those of any
// new file (0666 less the umask).
unsigned ReplacementFileMode(const std::string& target);

// The name a file is written under until it is complete ("<target>.part", beside the target).
std::string TemporaryFileName(const std::string& path);

// Gives the complete temporary file of `path` the replaced file's permissions and renames it into
// place when `written` is true; otherwise, or when that fails, removes it and leaves `path` as it was.
// True when `path` now holds the new file.
bool PlaceTemporaryFile(const std::string& path, bool written);

// Closes `file` (opened on TemporaryFileName(path)), then PlaceTemporaryFile.
bool FinishTemporaryFile(std::FILE* file, bool written, const std::string& path);
