// A design of the running program with one view of 501 x 501 pixels at zoom 1 (ten pixels per unit,
// the origin at the centre), turned to the front (X to the right, Z up, -Y towards the viewer) or the
// top, and the objects the mapping tests are made of.
#pragma once

#include <cmath>
#include <vector>

#include "model/curve_object.h"
#include "model/surface_object.h"
#include "tools/input/input_view_fixture.h"
#include "view/view_test_support.h"

class MappingViewTest : public InputViewTest {
 protected:
  // 1 front, 3 top.
  void Turn(int orientation) {
    view->SetStandardView(orientation);
    view->zoomScale = 1.0f;
    view->Redraw();
    app->RunUntilIdle();
    view->ApplyProjection();
  }
  void Show() {
    RedrawAllViews();
    app->RunUntilIdle();
  }
};

// A curve through the points, linked, picked or not, at the level (0: the control polygon itself).
inline CCurveObject* AddCurve(const std::vector<Vec3>& points, int state = kStateShown, int level = 8) {
  auto* curve = new CCurveObject();
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  curve->level = level;
  LinkObject(curve, 0, state);
  return curve;
}

// A rows x cols net, point (i, j) = at(i, j), linked.
template <class At>
CSurfaceObject* AddSurface(int rows, int cols, At at, int state = kStateShown) {
  auto* s = new CSurfaceObject();
  s->rows = rows;
  s->cols = cols;
  std::vector<Vec3> net;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) net.push_back(at(i, j));
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  LinkObject(s, 0, state);
  return s;
}

inline float Distance(Vec3 a, Vec3 b) {
  const Vec3 d = SubtractVec3(a, b);
  return std::sqrt(DotVec3(d, d));
}

inline std::vector<Vec3> PointsOf(const CPointListObject& o) { return std::vector<Vec3>(o.points.begin(), o.points.end()); }
