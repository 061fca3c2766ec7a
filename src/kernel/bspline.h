// Uniform cubic B-spline curves: padding of a control-point list by its end conditions, refinement by
// subdivision matrices, and collapsing the refined list to curve points.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/vector_math.h"

// 1/6 [[1, 4, 1, 0], [-3, 0, 3, 0], [3, -6, 3, 0], [-1, 3, -3, 1]], rows as stored.
extern const Matrix4 BsplineBasis;

// Subdivision cache: the matrices of the last level asked for (-1 and none at start). One cache per
// thread, so that curves and surfaces may be evaluated from worker threads (the renderer's).
extern thread_local int32_t g_subdivisionLevel;
extern thread_local std::unique_ptr<Matrix4[]> g_subdivisionMatrices;

// Puts the kernel's process-wide state (this thread's subdivision cache, the reference frame, the
// triangulation axes) back to its start-up values.
void ResetKernelState();

// Pads n points (point k read at points[k * stride]) by the end conditions, or wraps them when closed.
// Fewer than 2 points (or a bad stride) give count 0 and no polygon.
void BuildCurveControlPolygon(int32_t n, const Vec3* points, int32_t startFree, int32_t endFree,
                              int32_t closed, int32_t& count, std::unique_ptr<Vec3[]>& polygon,
                              int32_t stride = 1);
// The same polygon into a vector, which keeps its room from call to call (empty for what gives
// count 0 above).
void BuildCurveControlPolygon(int32_t n, const Vec3* points, int32_t startFree, int32_t endFree,
                              int32_t closed, std::vector<Vec3>& polygon, int32_t stride = 1);

// Refines a padded polygon of n >= 4 points level >= 1 times per span: (n - 3) * level + 3 points.
// Anything else, or a size that cannot be allocated, gives count 0 and no array.
void SubdivideCurve(const Vec3* polygon, int32_t n, std::unique_ptr<Vec3[]>& refined, int32_t& count,
                    int32_t level);

// Levels come from files and commands unchecked: the largest level not above `level` at which
// `spans` spans give at most maxSamples samples (at least 1; levels of 1 or less, and levels that
// fit, stay as they are).
int32_t CappedLevel(int32_t level, int64_t spans, int64_t maxSamples);

// Curve points of a padded polygon: level 0 gives the polygon without its first and last point,
// level >= 1 gives (n - 3) * level + 1 points, a negative level nothing.
void ComputeCurvePoints(const Vec3* polygon, int32_t n, std::unique_ptr<Vec3[]>& points, int32_t& count,
                        int32_t level);
// The same curve points appended to `out`, refined in `scratch` (both keep their room from call to
// call, for callers that make many curves).
void AppendCurvePoints(const Vec3* polygon, int32_t n, int32_t level, std::vector<Vec3>& out,
                       std::vector<Vec3>& scratch);
