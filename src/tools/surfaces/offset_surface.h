// Surface > Offset Surface: copies of the picked surfaces whose control points are moved along a
// normal built from the control net itself, then corrected until the copy lies at the distance.
#pragma once

#include <vector>

#include "kernel/vector_math.h"

class CSurfaceObject;

// The net's points each moved by d along its control-net normal: from unit differences to the
// nearest distinct neighbours along the row (v) and along the column (u), wrapping only in a closed
// direction. A point whose neighbours all coincide with it keeps a zero normal (it stays put).
// points holds rows x cols points row by row; rows and cols are at least 1.
std::vector<Vec3> OffsetNetPoints(const Vec3* points, int rows, int cols, int uClosed, int vClosed, float d);

// The net's layout as the surface pads it.
struct OffsetNetShape {
  int rows = 0, cols = 0;
  int uClosed = 0, vClosed = 0;
  int uStartFree = 0, uEndFree = 0, vStartFree = 0, vEndFree = 0;
  int uLevel = 8, vLevel = 8;  // a level below 1 shows the control polygon in that direction
};

// Moving the control points by d leaves the surface short of d where the net turns (and across a
// pole, where the net's normals tilt), so the moved net is corrected: by least squares over a dense
// sample (8 to a span, down to 1 on a large net) of the source surface moved by d along its own unit
// normal, until every sample lies within a quarter of the tolerance (1 % of d, at least 0.005) of
// that, or further steps gain little. The net keeps its size and flags; control points that
// coincide along a row or a column (a pole, an apex) stay one point. False, and `moved` as it was, when the net has no surface to sample (or one too large to
// sample, beyond 100000 knots), d is 0 or nothing needs correcting.
bool CorrectOffsetNet(const Vec3* points, const OffsetNetShape& shape, float d, std::vector<Vec3>& moved);

// For every picked surface a picked copy moved by radius along its outside (side 1), its inside
// (side -1) or both (side 0: two copies, the second starting from the mirror of the first through the
// source); the outside follows the surface's normal sign. Each copy's net is corrected
// (CorrectOffsetNet) so that the copy lies at the radius from its source. The sources stay as they are.
void OffsetSurfaces(float radius, int side);
