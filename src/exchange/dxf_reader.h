// The DXF reader: one forward pass over the groups of a DXF text file.
//
// 3DFACE entities and polyface meshes are gathered per DXF layer name and become one smooth facet
// mesh per layer (the layer met last first), with coincident corners welded. LINE and 3DLINE give
// two-point curves, CIRCLE a closed curve through the circle, ARC an open polyline curve on it, and
// every other POLYLINE a polyline curve through its vertices, closed when its last vertex repeats the
// first or its closed flag is set. Nothing else is taken over (no header,
// tables, inserts, colours or extrusion directions); numbers are taken as they stand. A face or curve
// with a point that is no finite number (nan, inf, or beyond the float range) is left out, and so are
// a polyface vertex of that kind and the faces naming it; the rest of the file is read.
//
// An entity starts at a group of code 0 that names it (entities inside block definitions are read
// too); the same word in any other group is a value like any other. Lines may end in LF or CR LF.
//
// After the import one message says what was left out: the entities of the drawing and of its block
// definitions that were not read, counted by name ("12 LWPOLYLINE and 3 ELLIPSE entities were not
// read."), those left out for a point that is no finite number among them. A file that adds nothing
// shows "Invalid file format or insert file contains no object!" when it has a DXF file's sections,
// else "Invalid file format!".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Reads the file into the design: every object it adds is picked, on the current layer, and its
// creation is recorded in the current undo step; then all views are redrawn. 0 when the file cannot
// be opened (nothing changes, nothing is shown), else 1.
int ReadDxfFile(const std::string& path);

// The reading itself, from an open stream (the caller closes it), without the redraw: 1 when
// something was added, else 0.
int ReadDxfStream(std::FILE* file);

// The layer name of the last entity that named one; it carries over from one import to the next.
const std::string& CurrentDxfLayerName();
// Empties it again (as at start-up).
void ResetDxfReaderState();

// The longest value the reader keeps; the rest of a longer value line is passed over.
constexpr int kDxfMaxValueLength = 255;
