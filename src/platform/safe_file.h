// Files written whole or not at all: the data goes to a temporary file next to the target, which is
// renamed into place only once everything is written and closed, so an existing file is never left
// half overwritten.
#pragma once

#include <cstdio>
#include <string>

// The name a file is written under until it is complete ("<path>.part").
std::string TemporaryFileName(const std::string& path);

// Closes `file` (opened on TemporaryFileName(path)) and, when `written` is true and the close succeeds,
// renames it to `path`. Otherwise the temporary file is removed and `path` is left as it was.
// True when `path` now holds the new file.
bool FinishTemporaryFile(std::FILE* file, bool written, const std::string& path);
