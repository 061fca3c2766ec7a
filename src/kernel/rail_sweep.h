// Placing a section between rails: every row of a net, given in local coordinates (x across the
// section from 0 to 1, y its height), is stood between rails A and B at that row's rail points.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

// Transforms each of the rows of the net in place. A and B have rows points; C and D are optional
// (null). divisor 1 puts local x = 0 on rail A; variant picks the height scaling without rail C
// (0 unscaled, else scaled by the A-B distance, negative rigid); thirdRailNormal takes the normal
// from rail C.
void SweepSectionAlongRail(Vec3* net, int32_t rows, int32_t cols, int32_t uClosed, const Vec3* A,
                           const Vec3* B, const Vec3* C, const Vec3* D, float divisor, int32_t variant,
                           int32_t thirdRailNormal);

// The normal between the two rails at row k from their B-spline node points; zero when undefined.
Vec3 RailNodeNormal(const Vec3* A, const Vec3* B, int32_t k, int32_t rows, int32_t closed);
