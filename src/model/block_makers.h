// The makers of blocks: the Block command's worker (from picked curves) and the Text command's
// worker (from glyph outlines).
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CBlockObject;

// Deletes the picked curves (undoably) and makes one block of those with more than 2 points, added
// picked on the current layer. Nothing more when no curve qualifies (the curves stay deleted).
// Returns the new block or null.
CBlockObject* CreateBlockFromCurves(int32_t frontEnd, int32_t backEnd, float edgeRadius, float thickness,
                                    int32_t horizontalAxis, int32_t verticalAxis, int32_t depthAxis);

// A block of `count` contours (sizes[k] points each, from points[k]) centred on its own frame along
// the horizontal axis, its placement putting it back where the points were. Returns the new block,
// or null when no view is current (nothing is added then).
CBlockObject* CreateTextBlock(int32_t count, const int32_t* sizes, const int32_t* levels, const Vec3* const* points,
                              int32_t frontEnd, int32_t backEnd, float edgeRadius, float thickness,
                              int32_t horizontalAxis, int32_t verticalAxis, int32_t depthAxis);
