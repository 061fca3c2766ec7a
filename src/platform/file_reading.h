// Opening a file to read it without ever waiting on it. A named pipe, a device or a folder at a file's
// name (made there by someone else, or chosen by mistake) would stop the program in the open call until
// some writer appeared; only a plain file is read. Every reader of a file opens it here.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

// A descriptor open for reading on the plain file at `path`, or -1 when there is nothing to read there:
// no such file, no right to read it, or something other than a plain file (which is never waited on).
// With `info`, the file's status is kept there.
int OpenFileDescriptorForReading(const std::string& path, struct stat* info = nullptr);

// The same, as a stream opened "rb"; null when the file cannot be read.
std::FILE* OpenFileForReading(const std::string& path, struct stat* info = nullptr);

// The whole content of the plain file at `path`; false when it cannot be opened or read.
bool ReadFileContent(const std::string& path, std::string& content);
