// Triangulation of planar regions bounded by contours (outlines and holes) in 3-D.
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/vector_math.h"

// Receives the three corners (x, y, z each) of one triangle: the ear vertex, its successor and its
// predecessor, so that every triangle keeps the orientation of its outline.
using TriangleCallback =
    std::function<void(float, float, float, float, float, float, float, float, float)>;

// Projection axes of the last call: the dropped axis of the plane normal's largest component, and the
// two axes the region is worked in.
extern int32_t g_triangulationDropAxis;
extern int32_t g_triangulationAxisA;
extern int32_t g_triangulationSweepAxis;

// How the ear step finds the vertices inside its triangle. Both ways give the same triangles: the walk
// of the sweep list alone is the plain form, the automatic choice turns to a spatial index where the
// walk runs long. The indexed form uses the index for every ear (where the points allow one) and
// exists, like the plain walk, to check one against the other.
enum class EarSearch { kAutomatic, kScan, kIndexed };

// Splits the region into triangles. Contour 0 is an outline; the others are holes (opposite
// orientation) or further outlines (same orientation), all in the plane of contour 0. Contours of
// fewer than 3 points are skipped; the points are never modified. A region with a coordinate that is
// not a finite number gives no triangles.
void TriangulatePolygons(int32_t nContours, const int32_t* counts, const Vec3* const* contourPoints,
                         const TriangleCallback& callback, EarSearch search = EarSearch::kAutomatic);

// Inside test of the projected triangle (p, a, b) for q: points on an edge count as inside, points
// that coincide with a corner do not. Uses the current projection axes.
bool PointInProjectedTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 q);
