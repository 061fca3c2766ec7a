/*
 * Carries each row of a net from local coordinates into a frame spanned between two rails. The x
 * axis runs from rail A towards rail B, y follows a surface normal and z is perpendicular to both.
 * The normal comes from the neighbouring rail nodes, may be replaced by the direction to a third
 * rail, and falls back to one direction common to all rows.
 */
#include "kernel/rail_sweep.h"

#include <cmath>

namespace {

// Six times the B-spline curve point at node k; the factor can stay because only directions are
// taken from it.
Vec3 NodeSum(const Vec3* P, int32_t p, int32_t k, int32_t q) {
  return AddVec3(AddVec3(P[q], Vec3TimesScalar(P[k], 4.0f)), P[p]);
}

float Length(Vec3 v) { return std::sqrt(DotVec3(v, v)); }

void SetRow(Matrix4& m, int r, Vec3 v) {
  m[4 * r] = v.x;
  m[4 * r + 1] = v.y;
  m[4 * r + 2] = v.z;
}

}  // namespace

Vec3 RailNodeNormal(const Vec3* A, const Vec3* B, int32_t k, int32_t rows, int32_t closed) {
  if (A == nullptr || B == nullptr || rows < 1 || k < 0 || k >= rows) return Vec3();
  int32_t p = k - 1, q = k + 1;
  // An open rail uses the end node in place of the missing neighbour.
  if (p < 0) p = closed != 0 ? rows - 1 : 0;
  if (q >= rows) q = closed != 0 ? 0 : rows - 1;
  const Vec3 across = SubtractVec3(NodeSum(B, p, k, q), NodeSum(A, p, k, q));
  // Points from the next node back to the previous one, which fixes the normal's sign: A = (k, 0,
  // 0) and B = (k, 1, 0) give (0, 0, -1) at inner nodes.
  const Vec3 along = AddVec3(SubtractVec3(A[p], A[q]), SubtractVec3(B[p], B[q]));
  if (PointsDiffer(along, Vec3()) && PointsDiffer(across, Vec3())) {
    return CrossVec3(along, across).Normalized();
  }
  return Vec3();
}

void SweepSectionAlongRail(Vec3* net, int32_t rows, int32_t cols, int32_t uClosed, const Vec3* A,
                           const Vec3* B, const Vec3* C, const Vec3* D, float divisor, int32_t variant,
                           int32_t thirdRailNormal) {
  if (net == nullptr || A == nullptr || B == nullptr || rows < 1 || cols < 0) return;
  // Fallback normal: the difference of the two rails' area vectors, treated as closed.
  Vec3 fallback;
  for (int32_t k = 0; k < rows; ++k) {
    const int32_t next = (k + 1) % rows;
    AddToVec3(fallback, SubtractVec3(CrossVec3(B[k], B[next]), CrossVec3(A[k], A[next])));
  }
  fallback = fallback.Normalized();

  for (int32_t i = 0; i < rows; ++i) {
    // Divisor 1 puts base on A, 2 at the midpoint; it must not be 0.
    const Vec3 d = Vec3TimesScalar(SubtractVec3(B[i], A[i]), 1.0f / divisor);
    Vec3 base = SubtractVec3(B[i], d);
    const float len = Length(d);
    Vec3 n = RailNodeNormal(A, B, i, rows, uClosed);
    if (thirdRailNormal != 0 && C != nullptr) {
      const Vec3 e = SubtractVec3(C[i], base);
      // The part of e perpendicular to d; it vanishes when C[i] lies on the line of d, and the
      // rail normal then stays.
      const Vec3 g = CrossVec3(CrossVec3(d, e), d).Normalized();
      if (PointsDiffer(g, Vec3())) n = g;
    }
    if (EqualVec3(n, Vec3())) n = fallback;
    Vec3 z = Vec3TimesScalar(CrossVec3(d, n).Normalized(), len);
    Vec3 x = d;
    Vec3 y;
    if (variant < 0 && len > 0.0001f) {
      x = DivideVec3(x, len);
      z = DivideVec3(z, len);
      y = n;
    } else if (C == nullptr) {
      y = variant == 0 ? n : Vec3TimesScalar(n, len);
    } else if (D != nullptr) {
      // Moves local y = 0 to the height of D along n, so that y = 1 reaches the height of C.
      const float h = DotVec3(SubtractVec3(D[i], base), n);
      base = AddVec3(base, Vec3TimesScalar(n, h));
      y = Vec3TimesScalar(n, DotVec3(SubtractVec3(C[i], D[i]), n));
    } else {
      y = Vec3TimesScalar(n, DotVec3(SubtractVec3(C[i], base), n));
    }
    Matrix4 frame = kIdentityMatrix;
    SetRow(frame, 0, x);
    SetRow(frame, 1, y);
    SetRow(frame, 2, z);
    SetRow(frame, 3, base);
    Vec3* row = net + static_cast<int64_t>(i) * cols;
    for (int32_t c = 0; c < cols; ++c) TransformPointInPlace(row[c], frame);
  }
}
