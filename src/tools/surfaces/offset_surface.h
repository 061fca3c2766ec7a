// Surface > Offset Surface: copies of the picked surfaces whose control points are moved along a
// normal built from the control net itself.
#pragma once

#include <vector>

#include "kernel/vector_math.h"

class CSurfaceObject;

// The net's points each moved by d along its control-net normal: from unit differences to the
// nearest distinct neighbours along the row (v) and along the column (u), wrapping only in a closed
// direction. A point whose neighbours all coincide with it keeps a zero normal (it stays put).
// points holds rows x cols points row by row; rows and cols are at least 1.
std::vector<Vec3> OffsetNetPoints(const Vec3* points, int rows, int cols, int uClosed, int vClosed, float d);

// For every picked surface a picked copy moved by radius along its outside (side 1), its inside
// (side -1) or both (side 0: two copies, the second the mirror of the first through the source);
// the outside follows the surface's normal sign. The sources stay as they are.
void OffsetSurfaces(float radius, int side);
