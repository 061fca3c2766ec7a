// The STL reader: an ASCII or binary STL file becomes one new facet mesh of the design holding all
// its triangles, with coincident corners welded. The encoding is told by the bytes, never by the file
// name: a file of exactly the size its facet count gives is binary; one that starts with "solid" and
// holds ASCII triangles is ASCII (whatever bytes its name has); any other file is binary when a byte
// of 0x80 or more stands among its first 128. A binary file must hold every facet it claims and an
// ASCII file must reach its "endsolid": a file cut short, or one that gives no triangle, adds nothing
// and shows "Invalid file format!". Facets that give no triangle (a loop whose vertex lines cannot
// be read, a corner that is no finite number) are left out, and the import says how many, once.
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
