#include "kernel/polyline_frames.h"

#include <cmath>
#include <vector>

#include "kernel/kernel_arrays.h"
#include "platform/program_state.h"

Matrix4 g_referenceFrame;

namespace {

Vec3 Row(const Matrix4& m, int r) { return Vec3(m[4 * r], m[4 * r + 1], m[4 * r + 2]); }

void SetRow(Matrix4& m, int r, Vec3 v) {
  m[4 * r] = v.x;
  m[4 * r + 1] = v.y;
  m[4 * r + 2] = v.z;
}

bool IsZero(Vec3 v) { return !PointsDiffer(v, Vec3()); }

// Cosine between the two segments at vertex k, raised to the limit of the corner scales.
float CornerCosine(int32_t k, const Vec3* T) {
  float c = DotVec3(T[k].Normalized(), T[k + 1].Normalized());
  if (static_cast<double>(c) < static_cast<double>(-0.866f)) c = -0.866f;
  return c;
}

float MiterScale(int32_t k, const Vec3* T) { return std::sqrt(2.0f / (CornerCosine(k, T) + 1.0f)); }
float SmoothScale(int32_t k, const Vec3* T) { return 3.0f / (CornerCosine(k, T) + 2.0f); }

Vec3 WeightedBisector(int32_t k, const Vec3* T) { return AddVec3(T[k], T[k + 1]).Normalized(); }
Vec3 ExactBisector(int32_t k, const Vec3* T) {
  return AddVec3(T[k].Normalized(), T[k + 1].Normalized()).Normalized();
}

// Completes a frame whose x axis starts as R2.
void CompleteFromReference(Matrix4& frame, Vec3 z, float scale) {
  Vec3 x = Row(g_referenceFrame, 2);
  Vec3 y = CrossVec3(z, x).Normalized();
  if (std::fabs(y.x) < 0.001f && std::fabs(y.y) < 0.001f && std::fabs(y.z) < 0.001f) {
    x = NegateVec3(Row(g_referenceFrame, 0));
    y = CrossVec3(z, x).Normalized();
  }
  x = CrossVec3(y, z);
  SetRow(frame, 0, x);
  SetRow(frame, 1, Vec3TimesScalar(y, scale));
  SetRow(frame, 2, z);
}

// Carries the previous frame's x axis onto the plane perpendicular to z.
void CarryFrame(int32_t k, const Vec3* T, Matrix4& frame, Vec3 z, float scale) {
  // At an exact reversal of the path the bisector vanishes; the section then stands across the
  // arriving segment so that the carried axis survives.
  if (IsZero(z)) z = T[k].Normalized();
  const Vec3 previousX = Row(frame, 0);
  // The arriving segment enters only through its direction: with its raw length a short segment
  // (well under a model unit) made x look like the zero vector, or shrank it below what Normalized
  // scales, and the section turned away from the carried axis or collapsed onto a line.
  const Vec3 along = T[k].Normalized();
  Vec3 w = CrossVec3(along, previousX);
  Vec3 x = CrossVec3(w, z);
  // Nudging w away from z finds a perpendicular within a few steps whenever z is not zero; a zero z
  // (a path of equal points) cannot give one, so the attempts are bounded.
  for (int attempt = 0; attempt < 16 && IsZero(x); ++attempt) {
    if (w.x == 0.0f && w.y == 0.0f) {
      w.y += 0.1f;
    } else {
      w.z += 0.1f;
    }
    x = CrossVec3(w, z);
  }
  // The segment's side of the plane across z only chooses the direction of x.
  x = x.Normalized();
  if (DotVec3(along, z) < 0.0f) x = NegateVec3(x);
  const Vec3 y = Vec3TimesScalar(CrossVec3(z, x), scale);
  SetRow(frame, 0, x);
  SetRow(frame, 1, y);
  SetRow(frame, 2, z);
}

enum class Driver { kPipe, kPlanar, kOffset };

void RunDriver(Driver driver, int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path) {
  if (rows < 1 || cols < 0 || path == nullptr || (cols > 0 && net == nullptr)) return;
  // 1. Merge runs of equal points; a repeated point marks a corner.
  std::vector<Vec3> q;
  std::vector<int32_t> multiplicity;
  q.reserve(static_cast<size_t>(rows));
  multiplicity.reserve(static_cast<size_t>(rows));
  q.push_back(path[0]);
  multiplicity.push_back(1);
  for (int32_t r = 1; r < rows; ++r) {
    if (PointsDiffer(path[r], q.back())) {
      q.push_back(path[r]);
      multiplicity.push_back(1);
    } else {
      ++multiplicity.back();
    }
  }
  int32_t count = static_cast<int32_t>(q.size());
  // 2. A closed path that repeats its first point at the end leaves that point to step 7.
  if (closed != 0 && count > 1 && !PointsDiffer(path[0], path[rows - 1])) --count;

  // 3, 4. Segment vectors, T[k] arriving at Q[k].
  std::vector<Vec3> T(static_cast<size_t>(count) + 2);
  for (int32_t k = 1; k < count; ++k) T[k] = SubtractVec3(q[k], q[k - 1]);
  if (closed != 0) {
    T[0] = T[count] = SubtractVec3(q[0], q[count - 1]);
  } else if (count > 1) {
    T[0] = T[1];
    T[count] = T[count - 1];
  }
  if (IsZero(T[0])) T[0] = T[count > 1 ? count - 1 : 0];
  if (IsZero(T[count])) T[count] = T[1];

  // 5. Closing flag.
  const bool closing = closed != 0 && IsZero(SubtractVec3(q[0], q[count - 1]));

  // 6. One frame per merged point, applied to its rows.
  Matrix4 frame = kIdentityMatrix;
  const int64_t stride = cols;
  int32_t row = 0;
  for (int32_t k = 0; k < count; ++k) {
    const bool corner = multiplicity[k] > 1 || (closing && (k == 0 || k == count - 1));
    switch (driver) {
      case Driver::kPipe:
        if (k == 0) {
          corner ? FirstCornerFrame(T.data(), frame) : FirstVertexFrame(T.data(), frame);
        } else {
          corner ? CornerVertexFrame(k, T.data(), frame) : SmoothVertexFrame(k, T.data(), frame);
        }
        break;
      case Driver::kPlanar:
        corner ? CornerOffsetDirection(k, T.data(), frame) : PlainOffsetDirection(k, T.data(), frame);
        break;
      case Driver::kOffset:
        corner ? CornerOffsetDirection(k, T.data(), frame) : SmoothOffsetDirection(k, T.data(), frame);
        break;
    }
    SetRow(frame, 3, q[k]);
    for (int32_t m = 0; m < multiplicity[k] && row < rows; ++m, ++row) {
      Vec3* points = net + row * stride;
      for (int32_t c = 0; c < cols; ++c) TransformPointInPlace(points[c], frame);
    }
  }
  // 7. Rows left over (the repeated closing point) copy the transformed first row.
  for (; row < rows; ++row) {
    for (int32_t c = 0; c < cols; ++c) net[row * stride + c] = net[c];
  }
}

}  // namespace

void FirstVertexFrame(const Vec3* T, Matrix4& frame) {
  CompleteFromReference(frame, WeightedBisector(0, T), 1.0f);
}
void FirstCornerFrame(const Vec3* T, Matrix4& frame) {
  CompleteFromReference(frame, ExactBisector(0, T), MiterScale(0, T));
}
void SmoothVertexFrame(int32_t k, const Vec3* T, Matrix4& frame) {
  CarryFrame(k, T, frame, WeightedBisector(k, T), 1.0f);
}
void CornerVertexFrame(int32_t k, const Vec3* T, Matrix4& frame) {
  CarryFrame(k, T, frame, ExactBisector(k, T), MiterScale(k, T));
}
void PlainOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame) {
  CompleteFromReference(frame, WeightedBisector(k, T), 1.0f);
}
void CornerOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame) {
  CompleteFromReference(frame, ExactBisector(k, T), MiterScale(k, T));
}
void SmoothOffsetDirection(int32_t k, const Vec3* T, Matrix4& frame) {
  CompleteFromReference(frame, ExactBisector(k, T), SmoothScale(k, T));
}

void PolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path) {
  RunDriver(Driver::kPipe, cols, rows, closed, net, path);
}
void PlanarPolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path) {
  RunDriver(Driver::kPlanar, cols, rows, closed, net, path);
}
void OffsetPolylineFrames(int32_t cols, int32_t rows, int32_t closed, Vec3* net, const Vec3* path) {
  RunDriver(Driver::kOffset, cols, rows, closed, net, path);
}

std::unique_ptr<Vec3[]> OffsetPolyline(const Vec3* points, int32_t n, int32_t closed, float distance,
                                       const Matrix4& frame) {
  if (points == nullptr || n < 1) return nullptr;
  std::unique_ptr<Vec3[]> out = AllocateKernelArray<Vec3>(n);
  if (!out) return nullptr;
  for (int32_t k = 0; k < n; ++k) out[k] = Vec3(0.0f, distance, 0.0f);
  g_referenceFrame = frame;
  OffsetPolylineFrames(1, n, closed, out.get(), points);
  return out;
}

namespace {
void ResetReferenceFrame() { g_referenceFrame = Matrix4(); }
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kKernel, ResetReferenceFrame);
}  // namespace
