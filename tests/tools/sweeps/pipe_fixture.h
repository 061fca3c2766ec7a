// A design of the running program with one front view (X to the right, Z up, Y
// in depth), 501 x 501 pixels at zoom 1 (ten pixels per unit about the origin),
// for the pipe's tests: curves made in it, the Pipe Surface dialog answered by
// control id and sections clicked through the real message path.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "tools/sweeps/pipe_dialog.h"
#include "tools/tool_in_view.h"

class PipeViewTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
    view->SetWindowRect(Rect{0, 0, 501, 501});
    app->RunUntilIdle();
    view->SetStandardView(1);
    view->Redraw();
    app->RunUntilIdle();
  }
  // A curve of the design through the points: picked (a path) or only shown (a
  // section).
  CCurveObject* AddCurve(const std::vector<Vec3>& points, bool picked, int closed = 0) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = closed;
    CCurveObject* added = AddNewObject(std::move(curve));
    if (added && !picked) added->state = kStateShown;
    return added;
  }
  // Surface > Pipe with the size typed, its kind chosen (0 diameter, 1 radius)
  // and a section button (1 one, 2 two, 3 circular) pressed; direction 1 is
  // vertical piping.
  void RunPipe(int section, const std::string& size = "2", int sizeKind = 0, int direction = 0) {
    app->dialogs.Expect(kPipeDialogId)
        .SetText(kPipeSizeEditId, size)
        .Select(kPipeSizeKindId, sizeKind)
        .Check(kPipeDirectionRadioId + direction, 1)
        .Click(kPipeOneSectionId + section - 1);
    Command(8005);
  }
  // The surfaces of the design that are shown or picked, in list order.
  static std::vector<CSurfaceObject*> Surfaces() {
    std::vector<CSurfaceObject*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == kTypeSurface && o->state >= kStateShown && o->state <= kStatePicked)
        all.push_back(static_cast<CSurfaceObject*>(o));
    return all;
  }
  static float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
  ViewDriver Mouse() { return In(view); }

  COrvaView* view = nullptr;
};
