/*
 * Turns pixels into model points. The plane functions project onto a view plane and round to the
 * snap step, the constrained one also holding the point to an axis remembered in globals between
 * calls; the surface functions read the depth buffer and map the samples back through the inverse
 * of the composed matrix. A constrained drag must begin with a call whose `begin` is above 0,
 * which sets the anchor that later calls measure from.
 */
#include "tools/kit/snapping.h"

#include <cmath>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "view/depth_buffer.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

float g_snapFactor = 0.1f;
int g_constraintAxis = -1;
Vec3 g_constraintAnchor;

void ResetSnapping() {
  g_snapFactor = 0.1f;
  g_constraintAxis = -1;
  g_constraintAnchor = Vec3();
}

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetSnapping);

// Rounds to the nearest multiple of s, halves upward: 2.26 with step 0.5 gives floor(5.02) x 0.5 =
// 2.5. A step that is zero, negative or NaN leaves c unchanged.
float SnapCoordinate(float c, double s) {
  if (!(s > 0.0)) return c;
  return static_cast<float>(std::floor(static_cast<double>(c) / s + 0.5) * s);
}

// Depths at or below this are the "no surface" value of the depth buffer (or not a depth at all).
bool IsSurfaceDepth(float depth) { return std::isfinite(depth) && depth > kNoSurfaceDepth * 0.5f; }
}  // namespace

void ToggleFineSnap() {
  g_snapFactor = g_snapFactor < 1.0f ? 1.0f : 0.1f;
  ShowStatusById(g_snapFactor < 1.0f ? 10022 : 10023);
}

bool IsFineSnap() { return g_snapFactor < 1.0f; }

// The step is inverted first, so g must not be 0.
Vec3 SnapToGrid(Vec3 p, double g) {
  const double inverse = 1.0 / g;
  auto snap = [&](float c) { return static_cast<float>(std::floor(static_cast<double>(c) * inverse + 0.5) * g); };
  return Vec3(snap(p.x), snap(p.y), snap(p.z));
}


void SnapViewPoint(Vec3& point, int x, int y) {
  const int d = ViewAxes(2);
  ScreenToPlanePoint(d, static_cast<float>(x), static_cast<float>(y), point);
  const double s = SnapStep(1);
  for (int axis = 0; axis < 3; ++axis) {
    if (axis != d) PointAxis(point, axis) = SnapCoordinate(PointAxis(point, axis), s);
  }
  ShowPointStatus(point);
}

int SnapConstrainedPoint(Vec3& point, int x, int y, int begin) {
  const int h = ViewAxes(0);
  const int v = ViewAxes(1);
  const int d = ViewAxes(2);
  // ScreenToPlanePoint works in the plane at the point's own depth, so clearing the depth chooses
  // the plane through the origin.
  PointAxis(point, d) = 0.0f;
  ScreenToPlanePoint(d, static_cast<float>(x), static_cast<float>(y), point);
  const double s = SnapStep(1);
  for (int axis = 0; axis < 3; ++axis) PointAxis(point, axis) = SnapCoordinate(PointAxis(point, axis), s);
  const Vec3& anchor = g_constraintAnchor;
  if (begin > 0) {
    g_constraintAnchor = point;
    g_constraintAxis = -1;
    return -1;
  }
  if (g_constraintAxis < 0) {
    const float dh = PointAxis(point, h) - PointAxis(anchor, h);
    const float dv = PointAxis(point, v) - PointAxis(anchor, v);
    int a;
    // On a tie the horizontal axis wins.
    if (std::fabs(dv) > std::fabs(dh)) {
      PointAxis(point, h) = PointAxis(anchor, h);
      a = v;
    } else {
      PointAxis(point, v) = PointAxis(anchor, v);
      a = h;
    }
    const float moved = std::fabs(a == v ? dv : dh);
    const float grid = g_currentCamera ? g_currentCamera->gridStep : 0.0f;
    // Until the drag has moved two grid steps the choice is stored as a negative value, so the
    // next call chooses again. With grid step 1 along axis 0, a move of 1.5 stores -1 and a move
    // of 2 stores 0, which then holds for the rest of the drag.
    g_constraintAxis = moved < 2.0f * grid ? -1 - a : a;
    return g_constraintAxis;
  }
  const int a = g_constraintAxis;
  if (a == v) PointAxis(point, h) = PointAxis(anchor, h);
  else PointAxis(point, v) = PointAxis(anchor, v);
  return a;
}

void SnapProjectedPoint(Vec3& point, int x, int y) {
  float sample[3];
  SampleDepthWindow(sample, 0, 1, x, y);
  if (!IsSurfaceDepth(sample[2])) {
    // No surface under the pixel: the point in the view plane, never one on the far plane.
    point = Vec3();
    SnapViewPoint(point, x, y);
    return;
  }
  point = TransformPoint(Vec3(sample[0], sample[1], sample[2]), GetInverseComposedMatrix());
  point = SnapToGrid(point, 0.001);
  ShowPointStatus(point);
}

void SurfaceFrameAtScreenPoint(Matrix4& frame, int x, int y) {
  PrepareCurrentView();
  float samples[27];
  SampleDepthWindow(samples, 1, 5, x, y);
  const Matrix4 inverse = GetInverseComposedMatrix();
  Vec3 p[9];
  for (int i = 0; i < 9; ++i) p[i] = TransformPoint(Vec3(samples[3 * i], samples[3 * i + 1], samples[3 * i + 2]), inverse);
  // The samples form a 3 x 3 block with its centre at index 4: a joins the middle neighbours of
  // one direction, b those of the other.
  const Vec3 a = SubtractVec3(p[5], p[3]);
  Vec3 b = SubtractVec3(p[1], p[7]);
  const Vec3 n = CrossVec3(a, b).Normalized();
  b = b.Normalized();
  // Built from b and n because a need not be perpendicular to b on a slanted surface. Both are
  // perpendicular unit vectors, so the product already has unit length.
  const Vec3 xAxis = CrossVec3(b, n);
  const Vec3 rows[3] = {xAxis, b, n};
  for (int r = 0; r < 3; ++r) {
    frame[4 * r] = rows[r].x;
    frame[4 * r + 1] = rows[r].y;
    frame[4 * r + 2] = rows[r].z;
    frame[4 * r + 3] = 0.0f;
  }
  Vec3 origin = SnapToGrid(p[4], 0.001);
  int sign = 1;
  const int d = ViewAxes(2, &sign);
  // The sign makes the test independent of the view's direction: depth -20000 with sign 1 and
  // 20000 with sign -1 both become 0.
  if (static_cast<float>(sign) * PointAxis(origin, d) < -10000.0f) PointAxis(origin, d) = 0.0f;
  frame[12] = origin.x;
  frame[13] = origin.y;
  frame[14] = origin.z;
  frame[15] = 1.0f;
  ShowPointStatus(origin);
}
