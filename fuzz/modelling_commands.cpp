// Reads arbitrary bytes as a design, picks every curve in it and runs the curve editing commands on
// them in a headless view: Close, Reverse, Divide by 2, Offset, Curve Length, Join of every curve and
// Split at each point, the circular Pipe along each; then the surfaces from curves (Extend and
// Revolve by 2 and 6), the three primitives and the surface editing commands on every surface, and
// on its surfaces Step in each mode, Divide in each direction and Offset Surface on both sides; last a
// Loft through the first curves and surfaces. Every command must end, stay inside its arrays and
// leave a list that draws.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "model/curve_object.h"
#include "model/material_names.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_object.h"
#include "platform/messages.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_services.h"
#include "tools/surfaces/offset_surface.h"
#include "tools/surfaces/surface_builders.h"
#include "tools/surfaces/surface_divide.h"
#include "tools/surfaces/surface_edit_commands.h"
#include "tools/surfaces/surface_primitives.h"
#include "tools/sweeps/loft_tool.h"
#include "tools/sweeps/pipe_surface.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

// Bounds on the work of one input: the curves joined, the points split at on each curve, and the
// split clicks in all (each click is a pick that draws every curve, at up to 16384 samples each).
constexpr size_t kMaxCurves = 64;
constexpr int kMaxSplitPoints = 64;
constexpr int kMaxSplitClicks = 16;
constexpr size_t kMaxLoftSections = 8;

std::vector<CCurveObject*> ShownCurves() {
  std::vector<CCurveObject*> curves;
  for (CSceneObject* o = g_objectListHead; o && curves.size() < kMaxCurves; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state >= kStateShown && o->state <= kStatePicked)
      curves.push_back(static_cast<CCurveObject*>(o));
  return curves;
}

// Picks every shown object of the type (0: any) and nothing else.
void PickEvery(int type) {
  for (CSceneObject* o = g_objectListHead; o; o = o->next) {
    if (o->state == kStatePicked) o->state = kStateShown;
    if ((type == 0 || o->TypeCode() == type) && o->state == kStateShown) o->state = kStatePicked;
  }
}

// Step in each mode (a divisor of 0 among them; the levels read held, then set to 0 so that the
// draws stay cheap), Divide in each direction, Offset on both sides, on every surface of the design.
void RunSurfaceCommands() {
  for (int mode : {kStepIncrease, kStepDecrease, kStepAssign}) {
    PickEvery(kTypeSurface);
    SurfaceStep(1, 1, mode == kStepIncrease ? 256 : 0, 0, mode);
  }
  for (int which : {kDivideBoth, kDivideU, kDivideV}) {
    PickEvery(kTypeSurface);
    DivideSurfaces(2, which);
  }
  PickEvery(kTypeSurface);
  OffsetSurfaces(0.5f, 0);
}

void PickEveryCurve() { PickEvery(kTypeCurve); }

// The curves a surface command took out of the display shown again, for the next command.
void ShowRemovedCurves() {
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state == kStateRemoved) o->state = kStateShown;
}

// Moves the view so that the point is at the middle of its viewport; false for a point the view
// cannot centre (not finite).
bool CentreViewOn(Vec3 p) {
  if (!IsFiniteVec3(p)) return false;
  Matrix4 m = kIdentityMatrix;
  m[12] = -p.x;
  m[13] = -p.y;
  m[14] = -p.z;
  g_currentCamera->worldToView = m;
  PrepareCurrentView();
  return true;
}

// The pixel the current view shows the point at.
void PixelOf(Vec3 p, int& x, int& y) {
  PrepareCurrentView();
  const Vec3 q = TransformPoint(p, GetComposedMatrix());
  x = static_cast<int>(q.x);
  y = static_cast<int>(q.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModelWithSmallGemLibrary();
  CSceneModel& model = fuzz_support::ModelInCurrentView();
  model.NewModel();
  fuzz_support::HeadlessView view;
  g_currentCamera->Resize(64, 48);
  g_currentCamera->worldToView = kIdentityMatrix;

  MemoryRecordStream in(std::vector<uint8_t>(data, data + size));
  CSceneObject* head = nullptr;
  if (fuzz_support::ReadList(in, &head) < 0) {
    DeleteObjectsUpToState(&head, 0x7FFFFFFF);
  } else {
    // The new model's list is empty: the design read becomes it.
    g_objectListHead = head;
    g_appendCell = &g_objectListHead;
    while (*g_appendCell) g_appendCell = &(*g_appendCell)->next;
    PickEveryCurve();
    CloseCurveCommand();
    PickEveryCurve();
    ReverseCurveCommand();
    PickEveryCurve();
    DivideCurves(2);
    PickEveryCurve();
    OffsetCurves(0.5f, 0);
    for (CCurveObject* curve : ShownCurves()) (void)CurveLength(curve);
    RunSurfaceCommands();

    // Join: a click on the first point of each curve.
    JoinCurvesCommand();
    if (auto* join = dynamic_cast<CJoinCurvesTool*>(GetTool(1))) {
      for (CCurveObject* curve : ShownCurves()) {
        if (curve->pointCount() == 0 || !CentreViewOn(curve->points[0])) continue;
        int x, y;
        PixelOf(curve->points[0], x, y);
        join->OnLButtonDown(0, x, y);
      }
      join->OnLButtonDblClk(0, 0, 0);  // the last one taken off again
    }
    ReturnToPickTool();

    // Split: a click on each point of each curve.
    SplitCurveCommand();
    if (auto* split = dynamic_cast<CSplitCurveTool*>(GetTool(1))) {
      std::vector<std::vector<Vec3>> points;
      for (CCurveObject* curve : ShownCurves()) {
        const int n = curve->pointCount() < kMaxSplitPoints ? curve->pointCount() : kMaxSplitPoints;
        points.emplace_back(curve->points.begin(), curve->points.begin() + n);
      }
      int clicks = 0;
      for (const auto& list : points)
        for (Vec3 p : list) {
          if (clicks >= kMaxSplitClicks) break;
          if (!CentreViewOn(p)) continue;
          ++clicks;
          int x, y;
          PixelOf(p, x, y);
          split->OnLButtonDown(0, x, y);
          split->OnLButtonUp(0, x, y);
        }
    }
    ReturnToPickTool();
    // The circular pipe along every curve.
    PickEveryCurve();
    CreatePipeTool(3, 0, 1.0f);

    // Surfaces from the curves, each run on the curves as they stand, then the primitives.
    for (int count : {2, 6}) {
      PickEveryCurve();
      ExtendPickedCurves(count, Vec3(0.0f, 0.0f, 1.0f));
      ShowRemovedCurves();
      PickEveryCurve();
      RevolvePickedCurves(count, RevolveStep(1, 60.0f, 0), 1, count == 6 ? 1 : 0);
      ShowRemovedCurves();
    }
    CreateCylinder();
    CreateCone();
    CreateSphere();

    // The editing commands on every surface, Flip Normal on every object.
    for (void (*command)() : {CloseSurfacesU, CloseSurfacesV, ReverseSurfacesU, ReverseSurfacesV, SwapSurfacesUV,
                              OpenSurfacesU, OpenSurfacesV}) {
      PickEvery(kTypeSurface);
      command();
    }
    PickEvery(0);
    FlipNormals();

    // Loft: a click on the first point of each of the first curves and surfaces, the three buttons, a
    // right click, and Pick, which commits it.
    LoftCommand();
    if (auto* loft = dynamic_cast<CLoftTool*>(GetTool(1))) {
      std::vector<Vec3> firsts;
      for (CSceneObject* o = g_objectListHead; o && firsts.size() < kMaxLoftSections; o = o->next) {
        if ((o->TypeCode() != kTypeCurve && o->TypeCode() != kTypeSurface) || o->state < kStateShown || o->state > kStatePicked)
          continue;
        auto* list = static_cast<CPointListObject*>(o);
        if (list->pointCount() > 0) firsts.push_back(list->points[0]);
      }
      for (Vec3 p : firsts) {
        if (!CentreViewOn(p)) continue;
        int x, y;
        PixelOf(p, x, y);
        loft->OnLButtonDown(0, x, y);
      }
      loft->OnSwapUv();
      loft->OnReverseSection();
      loft->OnReverseSurface();
      loft->OnLButtonDblClk(kMkRButton, 0, 0);
    }
    ReturnToPickTool();
    for (CSceneObject* object = g_objectListHead; object; object = object->next) view.DrawWireFrames(*object);
  }
  DeleteObjectsUpToState(&g_objectListHead, 0x7FFFFFFF);  // states beyond those NewModel clears too
  model.NewModel();
  FreeMaterialNamePool();
  return 0;
}
