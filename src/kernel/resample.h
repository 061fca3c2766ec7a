// Redistribution of a polyline's points at equal arc-length spacing.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

// Fills destination[0 .. nDst-1] with points equally spaced along the source polyline, the first and
// last equal to the source's. nDst below 1 writes nothing; nSrc below 1 leaves the destination as it
// is. Slots that the spacing does not reach (a source of zero or non-finite length) take the last
// source point.
void ResampleByArcLength(const Vec3* source, Vec3* destination, int32_t nSrc, int32_t nDst);
