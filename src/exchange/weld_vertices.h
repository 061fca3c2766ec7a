// Merging the coincident corners of imported triangles (STL and DXF meshes).
//
// The box of the points is cut into 32 x 32 x 32 cells; a point takes the number of the newest unique
// point of its own cell that it matches (closer than 0.0001 in x, in y and in z), or founds a new one.
// Two close points on the two sides of a cell boundary therefore stay apart.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"

constexpr int kWeldCellsPerAxis = 32;

struct WeldedPoints {
  std::unique_ptr<Vec3[]> points;  // the unique points (their founding points, in number order)
  int32_t count = 0;
  std::unique_ptr<int32_t[]> renumbering;  // for every input point its unique number
};

// The 31 cell boundaries of each axis over the box of the points: b0 = min + s, bk+1 = bk + s with
// s = (max - min) / 32, summed in single precision. Coordinates that are not numbers take no part
// in the box.
struct WeldGrid {
  float boundaries[3][kWeldCellsPerAxis - 1] = {};
  float low[3] = {}, step[3] = {};  // the box's minimum and the cell size, for a first guess
  double inverseStep[3] = {};        // 1 / step, for the guess without a division
};
WeldGrid MakeWeldGrid(const Vec3* points, int32_t count);
// The cell of a point: (ix * 32 + iy) * 32 + iz, each the first boundary above the coordinate (31
// when there is none, so points outside the box fall into the outermost cells).
int32_t WeldCell(const WeldGrid& grid, Vec3 p);

// Point comparisons made by the last weld (what the candidate buckets save is measurable).
extern int64_t g_weldComparisons;

// Welds count points. False (and an empty result) when the arrays cannot be allocated.
bool WeldVertices(const Vec3* points, int32_t count, WeldedPoints& result);
