// A design of the running program with one front view (X to the right, Z up, Y in depth), 501 x 501
// pixels, at a zoom the test chooses (zoom 1: ten pixels per unit, grid step 0.5); objects made in
// it and the mouse through the real message path.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/deform/deform_tool.h"
#include "tools/tool_in_view.h"
#include "view/draw_context.h"

class DeformViewTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
    view->SetWindowRect(Rect{0, 0, 501, 501});
    app->RunUntilIdle();
    ShowFront(1.0f);
  }
  // The front view about the origin at the zoom; its grid step follows the zoom.
  void ShowFront(float zoom) {
    view->SetStandardView(1);
    view->ScaleZoom(zoom);
    view->Redraw();
    app->RunUntilIdle();
  }
  // A picked curve through the points, joined to the design.
  CCurveObject* AddCurve(std::initializer_list<Vec3> points) {
    std::vector<Vec3> list(points);
    return AddCurve(list);
  }
  CCurveObject* AddCurve(const std::vector<Vec3>& points) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    return AddNewObject(std::move(curve));
  }
  // n points along X from x0 in steps of dx, at height z.
  static std::vector<Vec3> Row(int n, float x0, float dx, float z = 0.0f) {
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) points.emplace_back(x0 + dx * static_cast<float>(i), 0.0f, z);
    return points;
  }
  static std::vector<Vec3> PointsOf(const CPointListObject& object) {
    return std::vector<Vec3>(object.points.begin(), object.points.end());
  }
  CDeformTool* Tool() { return dynamic_cast<CDeformTool*>(g_baseTool.get()); }
  // A drag with the left button from one model point to another in `steps` moves.
  void DragFromTo(Vec3 from, Vec3 to, int steps = 12) {
    std::vector<Vec3> path;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      path.emplace_back(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
    }
    In(view).Drag(path);
  }
  std::string LastStatus() const { return shell->statusTexts.empty() ? std::string() : shell->statusTexts.back(); }
  // The undo ring's slots and index, to see that nothing was recorded.
  struct RingState {
    std::vector<UndoEntry*> slots;
    int index = 0;
    int pending = 0;
    bool operator==(const RingState&) const = default;
  };
  RingState Ring() {
    RingState r;
    CSceneModel* model = CurrentUndoModel();
    if (!model) return r;
    r.slots.assign(model->undoRing, model->undoRing + kUndoSlots);
    r.index = model->undoIndex;
    r.pending = model->newStepPending;
    return r;
  }
  int EntriesInCurrentStep() {
    CSceneModel* model = CurrentUndoModel();
    int n = 0;
    for (UndoEntry* e = model ? model->undoRing[model->undoIndex] : nullptr; e; e = e->next) ++n;
    return n;
  }

  COrvaView* view = nullptr;
};

inline bool Near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

inline ::testing::AssertionResult SamePoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want,
                                             float tolerance = 1e-4f) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " points, want " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (!Near(got[i], want[i], tolerance)) {
      return ::testing::AssertionFailure() << "point " << i << ": (" << got[i].x << ", " << got[i].y << ", " << got[i].z
                                           << "), want (" << want[i].x << ", " << want[i].y << ", " << want[i].z << ")";
    }
  }
  return ::testing::AssertionSuccess();
}
