// A design of the running program for the rail surface: one view of 501 x 501 pixels turned to the
// front (X to the right, Z up, the depth axis Y) at zoom 1, ten pixels per unit with the origin at the
// centre; curves made there, the Rail Surface dialog answered by control id and the mouse clicked at
// the curves' pixels.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "model/curve_object.h"
#include "model/surface_object.h"
#include "tools/input/input_view_fixture.h"
#include "tools/sweeps/rail_dialog.h"
#include "tools/sweeps/rail_tool.h"
#include "view/view_test_support.h"

namespace railtest {

// A shown curve through the points at the level, linked into the design.
inline CCurveObject* AddCurve(const std::vector<Vec3>& points, int level = 8) {
  auto* curve = new CCurveObject();
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
  curve->level = level;
  LinkObject(curve);
  return curve;
}

// n points evenly from a to b.
inline std::vector<Vec3> Straight(Vec3 a, Vec3 b, int n) {
  std::vector<Vec3> points;
  for (int k = 0; k < n; ++k) {
    const float t = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
    points.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  }
  return points;
}

// The B-spline points of n control points under the end conditions, at the level.
inline std::vector<Vec3> Evaluated(const Vec3* points, int n, int startFree, int endFree, int closed, int level) {
  int32_t polygonCount = 0, count = 0;
  std::unique_ptr<Vec3[]> polygon, curve;
  BuildCurveControlPolygon(n, points, startFree, endFree, closed, polygonCount, polygon);
  if (polygon) ComputeCurvePoints(polygon.get(), polygonCount, curve, count, level);
  return std::vector<Vec3>(curve.get(), curve.get() + count);
}

// Row r of a net.
inline std::vector<Vec3> NetRow(const CSurfaceObject& s, int r) {
  const Vec3* row = s.points.data() + static_cast<int64_t>(r) * s.cols;
  return std::vector<Vec3>(row, row + s.cols);
}

inline double Distance(Vec3 a, Vec3 b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace railtest

class RailViewTest : public InputViewTest {
 protected:
  void SetUp() override {
    InputViewTest::SetUp();
    view->SetStandardView(1);
    view->zoomScale = 1.0f;
    view->Redraw();
    app->RunUntilIdle();
  }
  // Surface > Rail with the rail mode, the section mode and the picture chosen by radio clicks, OK.
  CRailTool* StartRail(int railMode, int sectionMode, int picture) {
    app->dialogs.Expect(kRailSurfaceDialogId)
        .Click(kRailModeFirstId + railMode)
        .Click(kSectionModeFirstId + sectionMode)
        .Click(kRailPictureFirstId + picture)
        .Ok();
    Command(8006);
    return dynamic_cast<CRailTool*>(g_baseTool.get());
  }
  // A click on the middle of the curve as drawn: its B-spline, or its control polygon below level 2
  // (its only point when it draws as a marker).
  void ClickCurve(const CCurveObject* curve) {
    const int n = curve->pointCount();
    std::vector<Vec3> drawn(curve->points.begin(), curve->points.end());
    if (curve->level >= 2)
      drawn =
          railtest::Evaluated(curve->points.data(), n, curve->startFree, curve->endFree, curve->closed, curve->level);
    Mouse().Click(drawn.empty() ? curve->points[0] : drawn[drawn.size() / 2]);
  }
  void ClickPoint(Vec3 p) { Mouse().Click(p); }
  const std::string& Status() const { return shell->statusTexts.back(); }
  // The surfaces in the design.
  std::vector<CSurfaceObject*> Surfaces() const {
    std::vector<CSurfaceObject*> found;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == kTypeSurface) found.push_back(static_cast<CSurfaceObject*>(o));
    return found;
  }
};
