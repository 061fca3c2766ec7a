// The STL reader: an ASCII or binary STL file becomes one new facet mesh of the design holding all
// its triangles, with coincident corners welded. The encoding is told by the first bytes, never by
// the file name: a byte of 0x80 or more among the first 128 makes the file binary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the file into the design (one mesh, added as a creation of the current undo step) and
// redraws all views. A file that cannot be opened (or is no regular file) changes nothing and shows
// nothing. Returns 1 when a mesh was added, else 0.
int ReadStlFile(const std::string& path);

// The same read from bytes in memory, without the redraw.
int ReadStlBytes(const uint8_t* data, size_t size);

// Longest word the ASCII reader keeps; a longer word is skipped whole.
constexpr int kStlMaxWordLength = 79;
