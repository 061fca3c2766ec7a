/*
 * Computes the control points of standard curves and hands them to AddCurve, which puts the curve
 * into the design. The line, circle and polygon place their points through InPlane in a frame
 * given by the caller, while the helix reads the current view itself and applies its axis signs.
 * Counts outside the limits return null before anything is added.
 */
#include "tools/curves/curve_makers.h"

#include <cmath>
#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Vec3 InPlane(double x, double y, const ViewFrame& frame) {
  Vec3 p;
  PointAxis(p, frame.horizontal) = static_cast<float>(x);
  PointAxis(p, frame.vertical) = static_cast<float>(y);
  return p;
}

// A new picked curve of the design with these points; null with no view to take it.
CCurveObject* AddCurve(const std::vector<Vec3>& points, int closed) {
  // The object joins the design first and is filled through the returned pointer; the redraw comes
  // last so that the views show its points.
  CCurveObject* curve = AddNewObject(std::make_unique<CCurveObject>());
  if (!curve) return nullptr;
  curve->closed = closed;
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  RedrawAllViews();
  return curve;
}

}  // namespace

CCurveObject* MakeLine(float degrees, const ViewFrame& frame) {
  double a = degrees * kPi / 180.0;
  Vec3 p1 = InPlane(std::cos(a), std::sin(a), frame);
  Vec3 p0(-p1.x, -p1.y, -p1.z);
  return AddCurve({p0, p1}, 0);
}

CCurveObject* MakeCircle(float r, int n, int mode, const ViewFrame& frame) {
  if (n < kMinCurveCount || n > kMaxCurveCount) return nullptr;
  const double s = 2.0 * kPi / n;
  // Fits a uniform cubic B-spline, which passes at (previous + 4 * own + next) / 6. For n = 4 and
  // r = 1 the control radius is 1.5, and 4 * 1.5 / 6 = 1.
  const double radius = 3.0 * r / (std::cos(s) + 2.0);
  std::vector<Vec3> points;
  for (int i = 0; i < n; ++i) {
    if (mode == 0) {
      points.push_back(InPlane(radius * std::cos(i * s), radius * std::sin(i * s), frame));
    } else {
      // The half step puts the first and last points level at the bottom.
      double t = (i + 0.5) * s;
      points.push_back(InPlane(radius * std::sin(t), -radius * std::cos(t), frame));
    }
  }
  return AddCurve(points, 1);
}

CCurveObject* MakePolygon(int n, int mode, const ViewFrame& frame) {
  if (n < kMinCurveCount || n > kMaxCurveCount) return nullptr;
  const double s = 2.0 * kPi / n;
  std::vector<Vec3> points;
  for (int i = 0; i < n; ++i) {
    Vec3 corner;
    if (mode == 0) {
      corner = InPlane(std::cos(i * s), std::sin(i * s), frame);
    } else {
      // Dividing by c moves the corners out until the side midpoints lie at distance 1: n = 4
      // gives corners at (1, -1), (1, 1), (-1, 1) and (-1, -1).
      double t = (i + 0.5) * s, c = std::cos(s / 2.0);
      corner = InPlane(std::sin(t) / c, -std::cos(t) / c, frame);
    }
    points.push_back(corner);
    points.push_back(corner);
  }
  return AddCurve(points, 1);
}

double HelixSegments(float turns, float perTurn) { return std::floor(static_cast<double>(turns) * perTurn + 0.5); }

CCurveObject* MakeHelix(float turns, float r1, float r2, float length, int clockwise, float perTurn) {
  const double segments = HelixSegments(turns, perTurn);
  // Written as a negated comparison so that NaN is refused too; both limits are checked before the
  // cast to int.
  if (!(segments >= 1.0) || segments > kMaxHelixSegments) return nullptr;
  const int m = static_cast<int>(segments);
  const double dz = length / segments, dr = (static_cast<double>(r2) - r1) / segments;
  // Spreads the exact turns over the rounded count: 2.5 turns at 5 per turn make 13 segments of
  // about 69.2 degrees, which still end at 900.
  double phi = static_cast<double>(turns) * 360.0 / segments * kPi / 180.0;
  if (clockwise) phi = -phi;
  const ViewFrame frame = ViewFrame::OfCurrentView();
  std::vector<Vec3> points;
  points.reserve(static_cast<size_t>(m) + 1);
  for (int i = 0; i <= m; ++i) {
    double ri = r1 + i * dr;
    Vec3 p;
    PointAxis(p, frame.horizontal) = static_cast<float>(frame.horizontalSign * ri * std::cos(i * phi));
    PointAxis(p, frame.vertical) = static_cast<float>(frame.verticalSign * ri * std::sin(i * phi));
    PointAxis(p, frame.depth) = static_cast<float>(frame.depthSign * i * dz);
    points.push_back(p);
  }
  return AddCurve(points, 0);
}
