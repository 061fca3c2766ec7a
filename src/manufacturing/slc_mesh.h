// SLC slices to a closed stair-step mesh: every layer becomes a slab one layer thick whose walls
// follow its boundaries and, with caps, whose top and bottom are the boundaries' areas.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/vector_math.h"

// The levels the cap triangles get: the current slab's top and bottom.
extern float g_capUpperLevel;
extern float g_capLowerLevel;

// Writes one cap triangle at the upper level, then its mirror (Q2, Q1, Q3) at the lower level.
void WriteCapTriangle(Vec3 q1, Vec3 q2, Vec3 q3);

// The model point of file point (x, y) at level h for slices cut across axis 0 (z), 1 (x) or 2 (y);
// any other axis counts as 0.
Vec3 SlcPointToModel(float x, float y, float h, int axis);

// Converts the SLC file into a mesh through the sink of the format index (0 ASCII STL, 1 binary STL,
// 2 DXF 3DFACE). Nothing is written when the SLC file cannot be read. A header without Ctrl-Z or a
// sampling table without entries gives an empty mesh. A vertex that is no finite number, or one that
// the STL writers could not tell from the vertex before it, is left out of its boundary, and the caps
// hold no triangle those writers drop, so the mesh of every valid slice file is closed. False when the
// SLC file cannot be read or the output cannot be created or written whole (a cancel is no failure).
bool ConvertSlcToMesh(const std::string& slcPath, const std::string& outputPath, int formatIndex, int caps, int axis);

// The conversion of the file's bytes to the open sink (the header and trailer are the caller's);
// returns the number of layer records taken.
int32_t ConvertSlcBytesToMesh(const uint8_t* data, size_t size, int caps, int axis);
