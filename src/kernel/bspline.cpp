/*
 * Evaluates uniform cubic B-spline curves in stages: a control list is padded or wrapped, each run
 * of four padded points is refined by 4 x 4 matrices, and neighbouring triples of refined points
 * are blended 1:4:1 into curve points. Level 0 skips the last two stages. The matrices are cached
 * per thread for one level, so alternating between levels rebuilds them each time. The SSE2 and
 * scalar branches do the same sums in the same order, so a change to one has to be made in the
 * other.
 */
#include "kernel/bspline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/kernel_arrays.h"
#include "platform/program_state.h"

namespace {
Matrix4 MakeBasis() {
  const float sixth = 0.16666667f;
  const float twoThirds = 0.6666667f;
  const float half = 0.5f;
  // Row r weights the four control points for the r-th power of the span parameter. Row 0 is
  // therefore the point at the start of a span, (a + 4b + c) / 6, the same blend SmoothInto makes.
  const float values[16] = {sixth, twoThirds, sixth, 0.0f,  -half, 0.0f,  half,  0.0f,
                            half,  -1.0f,     half,  0.0f,  -sixth, half, -half, sixth};
  Matrix4 m;
  for (int k = 0; k < 16; ++k) m[k] = values[k];
  return m;
}

// Makes sure the cache holds the matrices of this level; false when they cannot be allocated.
bool EnsureSubdivisionMatrices(int32_t level) {
  if (g_subdivisionLevel == level && g_subdivisionMatrices) return true;
  // The new set is built aside and installed only when complete, so a failed allocation leaves the
  // previous level's matrices usable.
  std::unique_ptr<Matrix4[]> matrices = AllocateKernelArray<Matrix4>(level);
  if (!matrices) return false;
  const Matrix4 inverseBasis = InvertMatrix4(BsplineBasis, 4);
  const float d = static_cast<float>(1.0 / static_cast<double>(level));
  for (int32_t k = 0; k < level; ++k) {
    const float kf = static_cast<float>(k);
    const float t = d * kf;
    // Row i, column j of r is the coefficient of s^i in (d * (k + s))^j, which restates the span's
    // cubic on piece k of `level` equal pieces. For level 2 and k = 1, d is 0.5: row 0 becomes 1,
    // 0.5, 0.25, 0.125 and row 1 becomes 0, 0.5, 0.5, 0.375.
    Matrix4 r = kIdentityMatrix;
    r[0] = 1.0f;
    r[1] = t;
    r[2] = t * t;
    r[3] = t * t * t;
    r[5] = d;
    r[10] = d * d;
    r[15] = d * d * d;
    r[6] = 2.0f * kf * d * d;
    r[7] = 3.0f * kf * kf * d * d * d;
    r[11] = 3.0f * kf * d * d * d;
    // Row j of the product weights the four span points into the piece's j-th control point.
    // Consecutive pieces share three control points, which is why SubdivideInto needs rows 1 to 3
    // only at the very end.
    matrices[k] = MultiplyMatrix4(inverseBasis, MultiplyMatrix4(r, BsplineBasis));
  }
  g_subdivisionMatrices = std::move(matrices);
  g_subdivisionLevel = level;
  return true;
}

[[maybe_unused]] Vec3 WeightedSum(const float* w, const Vec3* q) {
  return Vec3(((w[0] * q[0].x + w[1] * q[1].x) + w[2] * q[2].x) + w[3] * q[3].x,
              ((w[0] * q[0].y + w[1] * q[1].y) + w[2] * q[2].y) + w[3] * q[3].y,
              ((w[0] * q[0].z + w[1] * q[1].z) + w[2] * q[2].z) + w[3] * q[3].z);
}

#if defined(__SSE2__)
// A point as x, y, z and 0 in the lanes of a register, and back, touching only its three floats. A
// point is aligned to 4 bytes only: x and y go through memcpy as the bits of one 8-byte word.
inline __m128 LoadPoint(const Vec3& p) {
  double xy;
  std::memcpy(&xy, &p.x, sizeof xy);
  return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(&p.z));
}
inline void StorePoint(Vec3& p, __m128 v) {
  const double xy = _mm_cvtsd_f64(_mm_castps_pd(v));
  std::memcpy(&p.x, &xy, sizeof xy);
  // Brings z down to the first lane and writes one float; a 16-byte store would run over the x of
  // the next point.
  _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
}
// WeightedSum in the lanes: the same products and sums in the same order for each coordinate.
inline __m128 WeightedSum4(const float* w, const __m128* q) {
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(w[0]), q[0]), _mm_mul_ps(_mm_set1_ps(w[1]), q[1])),
                               _mm_mul_ps(_mm_set1_ps(w[2]), q[2])),
                    _mm_mul_ps(_mm_set1_ps(w[3]), q[3]));
}
#endif

// The refinement of a padded polygon of n >= 4 points at level >= 1 (the cache holding its matrices)
// into `refined`, room for (n - 3) * level + 3 points.
void SubdivideInto(const Vec3* polygon, int32_t n, int32_t level, Vec3* refined) {
  const Matrix4* matrices = g_subdivisionMatrices.get();
#if defined(__SSE2__)
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  // Slot 0 is a dummy that the first shift drops, leaving polygon[0] to polygon[2] and the newly
  // loaded fourth point.
  __m128 q[4] = {_mm_setzero_ps(), LoadPoint(polygon[0]), LoadPoint(polygon[1]), LoadPoint(polygon[2])};
  for (int32_t i = 0; i + 3 < n; ++i) {
    q[0] = q[1];
    q[1] = q[2];
    q[2] = q[3];
    q[3] = LoadPoint(polygon[i + 3]);
    // With n = 5 and level = 2 the two spans fill 0-1 and 2-3, and the closing three points go to
    // 4-6: the 7 points of (5 - 3) * 2 + 3.
    Vec3* out = refined + static_cast<int64_t>(i) * level;
    for (int32_t k = 0; k < level; ++k) StorePoint(out[k], WeightedSum4(&matrices[k].m[0], q));
    // No later piece supplies the final three control points, so they come from the last matrix.
    if (i == n - 4) {
      const Matrix4& last = matrices[level - 1];
      for (int r = 1; r <= 3; ++r) StorePoint(out[level - 1 + r], WeightedSum4(&last.m[4 * r], q));
    }
  }
#else
  for (int32_t i = 0; i + 3 < n; ++i) {
    const Vec3* q = polygon + i;
    const int64_t base = static_cast<int64_t>(i) * level;
    for (int32_t k = 0; k < level; ++k) refined[base + k] = WeightedSum(&matrices[k].m[0], q);
    if (i == n - 4) {
      const Matrix4& last = matrices[level - 1];
      for (int r = 1; r <= 3; ++r) refined[base + level - 1 + r] = WeightedSum(&last.m[4 * r], q);
    }
  }
#endif
}

// The curve points of `count` > 2 refined points into `points`, room for count - 2 (which may be
// `refined` itself: point i takes refined points i to i + 2 only).
void SmoothInto(const Vec3* refined, int32_t count, Vec3* points) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 four = _mm_set1_ps(4.0f), sixth = _mm_set1_ps(0.16666667f);
  __m128 a = LoadPoint(refined[0]), b = LoadPoint(refined[1]);
  // Each refined point is loaded before its place can be overwritten, and a and b stay in
  // registers; this is what permits working in place.
  for (; i < count - 2; ++i) {
    const __m128 c = LoadPoint(refined[i + 2]);
    StorePoint(points[i], _mm_mul_ps(_mm_add_ps(_mm_add_ps(a, _mm_mul_ps(four, b)), c), sixth));
    a = b;
    b = c;
  }
#endif
  // With SSE2 the loop above has already brought i to count - 2 and this one does not run;
  // otherwise it does all the work.
  for (; i < count - 2; ++i) {
    const Vec3& a = refined[i];
    const Vec3& b = refined[i + 1];
    const Vec3& c = refined[i + 2];
    points[i] = Vec3((a.x + 4.0f * b.x + c.x) * 0.16666667f, (a.y + 4.0f * b.y + c.y) * 0.16666667f,
                     (a.z + 4.0f * b.z + c.z) * 0.16666667f);
  }
}
}  // namespace

const Matrix4 BsplineBasis = MakeBasis();
thread_local int32_t g_subdivisionLevel = -1;
thread_local std::unique_ptr<Matrix4[]> g_subdivisionMatrices;

namespace {

// The size of the padded polygon of n >= 2 points.
int64_t PaddedCount(int32_t n, int32_t startFree, int32_t endFree, int32_t closed) {
  // n + 3 points make n spans, one per input point; an open list padded at both ends makes n - 1.
  if (closed != 0) return static_cast<int64_t>(n) + 3;
  return static_cast<int64_t>(n) + (startFree == 0 ? 1 : 0) + (endFree == 0 ? 1 : 0);
}

// The padded polygon of n >= 2 points into `polygon` (room for PaddedCount); returns its size.
int32_t PadInto(int32_t n, const Vec3* points, int32_t startFree, int32_t endFree, int32_t closed, int32_t stride,
                Vec3* polygon) {
  auto at = [&](int32_t k) { return points[static_cast<int64_t>(k) * stride]; };
  if (closed != 0) {
    // The first three and last three entries are the same points, so the curve closes on its
    // start. Two points A and B give B A B A B.
    polygon[0] = at(n - 1);
    for (int32_t k = 0; k < n; ++k) polygon[k + 1] = at(k);
    polygon[n + 1] = at(0);
    polygon[n + 2] = at(1);
    return n + 3;
  }
  int32_t out = 0;
  // A flag of 0 adds the neighbour mirrored through the end point, which makes the curve pass
  // through that end: x values 1 and 3 become -1, 1, 3, 5, and the first curve point is (-1 + 4 *
  // 1 + 3) / 6 = 1.
  if (startFree == 0) polygon[out++] = SubtractVec3(Vec3TimesScalar(at(0), 2.0f), at(1));
  for (int32_t k = 0; k < n; ++k) polygon[out++] = at(k);
  if (endFree == 0) polygon[out++] = SubtractVec3(Vec3TimesScalar(at(n - 1), 2.0f), at(n - 2));
  return out;
}

}  // namespace

void BuildCurveControlPolygon(int32_t n, const Vec3* points, int32_t startFree, int32_t endFree,
                              int32_t closed, int32_t& count, std::unique_ptr<Vec3[]>& polygon,
                              int32_t stride) {
  count = 0;
  // The old array is released before the points are read, so points must not lie inside it.
  polygon.reset();
  if (n < 2 || points == nullptr || stride < 1) return;
  polygon = AllocateKernelArray<Vec3>(PaddedCount(n, startFree, endFree, closed));
  if (!polygon) return;
  // The count can be below 4 (three open points with both flags set stay three), which
  // SubdivideCurve answers with an empty result.
  count = PadInto(n, points, startFree, endFree, closed, stride, polygon.get());
}

void BuildCurveControlPolygon(int32_t n, const Vec3* points, int32_t startFree, int32_t endFree,
                              int32_t closed, std::vector<Vec3>& polygon, int32_t stride) {
  if (n < 2 || points == nullptr || stride < 1) {
    polygon.clear();
    return;
  }
  const int64_t total = PaddedCount(n, startFree, endFree, closed);
  if (!KernelArrayFits(total, sizeof(Vec3))) {
    polygon.clear();
    return;
  }
  polygon.resize(static_cast<size_t>(total));
  polygon.resize(static_cast<size_t>(PadInto(n, points, startFree, endFree, closed, stride, polygon.data())));
}

void SubdivideCurve(const Vec3* polygon, int32_t n, std::unique_ptr<Vec3[]>& refined, int32_t& count,
                    int32_t level) {
  count = 0;
  refined.reset();
  if (n < 4 || level < 1 || polygon == nullptr) return;
  // Computed in 64 bits because the product of two 32-bit values may not fit in 32. Refusing
  // before the matrices are asked for keeps an oversized request from replacing the cache.
  const int64_t total = static_cast<int64_t>(n - 3) * level + 3;
  if (!KernelArrayFits(total, sizeof(Vec3))) return;
  if (!EnsureSubdivisionMatrices(level)) return;
  refined = AllocateKernelArray<Vec3>(total);
  if (!refined) return;
  SubdivideInto(polygon, n, level, refined.get());
  count = static_cast<int32_t>(total);
}

void ComputeCurvePoints(const Vec3* polygon, int32_t n, std::unique_ptr<Vec3[]>& points, int32_t& count,
                        int32_t level) {
  count = 0;
  points.reset();
  if (polygon == nullptr) return;
  // Level 0 returns control points unsmoothed. The two outermost are dropped, and these are real
  // input points where no padding was added.
  if (level == 0) {
    if (n - 2 < 1) return;
    points = AllocateKernelArray<Vec3>(n - 2);
    if (!points) return;
    for (int32_t i = 0; i < n - 2; ++i) points[i] = polygon[i + 1];
    count = n - 2;
    return;
  }
  std::unique_ptr<Vec3[]> refined;
  int32_t refinedCount = 0;
  SubdivideCurve(polygon, n, refined, refinedCount, level);
  // A successful refinement has at least 4 points, so this catches only refusals. For n = 5 and
  // level = 2, 7 refined points yield 5 curve points.
  if (refinedCount <= 2) return;
  points = AllocateKernelArray<Vec3>(refinedCount - 2);
  if (!points) return;
  SmoothInto(refined.get(), refinedCount, points.get());
  count = refinedCount - 2;
}

// The polygon must not point into out or scratch, since either may move its storage while growing.
// Refused input leaves out unchanged.
void AppendCurvePoints(const Vec3* polygon, int32_t n, int32_t level, std::vector<Vec3>& out,
                       std::vector<Vec3>& scratch) {
  if (polygon == nullptr) return;
  if (level == 0) {
    if (n - 2 < 1) return;
    out.insert(out.end(), polygon + 1, polygon + n - 1);
    return;
  }
  if (n < 4 || level < 1) return;
  const int64_t total = static_cast<int64_t>(n - 3) * level + 3;
  if (!KernelArrayFits(total, sizeof(Vec3))) return;
  if (!EnsureSubdivisionMatrices(level)) return;
  // Scratch never shrinks here and may be longer than this curve needs, so the final insert counts
  // by total, not by its size.
  if (scratch.size() < static_cast<size_t>(total)) scratch.resize(static_cast<size_t>(total));
#if defined(__SSE2__)
  // The refined points as they are made, each curve point from the last three of them (the same
  // sums as SubdivideInto and SmoothInto, without storing the refined polygon).
  const Matrix4* matrices = g_subdivisionMatrices.get();
  const __m128 four = _mm_set1_ps(4.0f), sixth = _mm_set1_ps(0.16666667f);
  Vec3* curve = scratch.data();
  __m128 r0 = _mm_setzero_ps(), r1 = _mm_setzero_ps();
  int64_t made = 0;
  auto refined = [&](__m128 r2) {
    // The first two calls only fill r0 and r1; each later call stores one point, so total calls
    // store total - 2.
    if (made >= 2) StorePoint(*curve++, _mm_mul_ps(_mm_add_ps(_mm_add_ps(r0, _mm_mul_ps(four, r1)), r2), sixth));
    r0 = r1;
    r1 = r2;
    ++made;
  };
  __m128 q[4] = {_mm_setzero_ps(), LoadPoint(polygon[0]), LoadPoint(polygon[1]), LoadPoint(polygon[2])};
  for (int32_t i = 0; i + 3 < n; ++i) {
    q[0] = q[1];
    q[1] = q[2];
    q[2] = q[3];
    q[3] = LoadPoint(polygon[i + 3]);
    for (int32_t k = 0; k < level; ++k) refined(WeightedSum4(&matrices[k].m[0], q));
    if (i == n - 4) {
      const Matrix4& last = matrices[level - 1];
      for (int r = 1; r <= 3; ++r) refined(WeightedSum4(&last.m[4 * r], q));
    }
  }
#else
  SubdivideInto(polygon, n, level, scratch.data());
  // The curve points made in place.
  SmoothInto(scratch.data(), static_cast<int32_t>(total), scratch.data());
#endif
  out.insert(out.end(), scratch.begin(), scratch.begin() + (total - 2));
}

namespace {
// Clears the calling thread's cache only; those of other threads stay.
void ResetSubdivisionCache() {
  g_subdivisionLevel = -1;
  g_subdivisionMatrices.reset();
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kKernel, ResetSubdivisionCache);
}  // namespace

int32_t CappedLevel(int32_t level, int64_t spans, int64_t maxSamples) {
  if (level <= 1 || spans <= 0 || static_cast<int64_t>(level) * spans <= maxSamples) return level;
  // Reached only when the product exceeds the limit, so the quotient is below level and fits 32
  // bits. Level 100 over 50 spans with a limit of 1000 gives 20; 3000 spans would give 0, raised
  // to 1.
  return static_cast<int32_t>(std::max<int64_t>(1, maxSamples / spans));
}
