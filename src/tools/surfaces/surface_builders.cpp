/*
 * Builds surfaces by stepping a curve: row 0 of a new net takes the curve's points, and each later
 * row is the one before put through a single transform. The menu commands get their parameters
 * from a dialog, turn them into a step matrix and pass it to the picked-curve functions, which run
 * BuildSteppedSurface on each curve and then redraw. The extend and revolve parameters sit in
 * globals that outlast a command and go back to their defaults through the registered reset.
 */
#include "tools/surfaces/surface_builders.h"

#include <cmath>
#include <memory>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/transform_dialog.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

int g_extendCount = 2;
Vec3 g_extendVector(0.0f, 0.0f, 1.0f);
int g_revolveCount = 6;
float g_revolveDegrees = 60.0f;
int g_revolveClockwise = 0;

namespace {

bool g_extendVectorSet = false;

void ResetSurfaceBuilders() {
  g_extendCount = 2;
  g_extendVector = Vec3(0.0f, 0.0f, 1.0f);
  g_extendVectorSet = false;
  g_revolveCount = 6;
  g_revolveDegrees = 60.0f;
  g_revolveClockwise = 0;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, ResetSurfaceBuilders);

constexpr double kRadians = 0.017453292519943295;

// The swept net of the curve, row 0 scaled, each further row the one before moved by the step; the outside by
// the normal-sign rule; the curve saved and removed. Nothing when the net cannot be held.
bool BuildSteppedSurface(CCurveObject* curve, int rows, const Matrix4& step, int closedU, Vec3 scale) {
  if (!curve) return false;
  auto net = std::make_unique<CSurfaceObject>();
  // The net is sized before it joins the object list, so a failure here or in AddNewObject returns
  // with the curve neither saved nor removed.
  if (!SetupNetFromCurve(*curve, *net, rows)) return false;
  CSurfaceObject* surface = AddNewObject(std::move(net));
  if (!surface) return false;
  const int cols = surface->cols;
  if (surface->rows > 0)
    for (int j = 0; j < cols; ++j) {
      const Vec3 p = curve->points[static_cast<size_t>(j)];
      surface->NetPoint(0, j) = Vec3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
    }
  // Rows must be filled in rising order, since each reads the one before; row i is row 0 put
  // through the step i times.
  for (int i = 1; i < surface->rows; ++i)
    for (int j = 0; j < cols; ++j) surface->NetPoint(i, j) = TransformPoint(surface->NetPoint(i - 1, j), step);
  surface->uClosed = closedU;
  ApplyNormalSignRule(*surface);
  // The undo copy is taken before the state changes, so it holds the curve as still present.
  RecordUndo(curve, kUndoSavedCopy);
  curve->state = kStateRemoved;
  return true;
}

}  // namespace

bool SweepCurve(CCurveObject* curve, int rows, Matrix4 step) {
  return BuildSteppedSurface(curve, rows, step, 0, Vec3(1.0f, 1.0f, 1.0f));
}

bool RevolveCurve(CCurveObject* curve, int rows, Matrix4 step, int closedU, Vec3 scale) {
  return BuildSteppedSurface(curve, rows, step, closedU, scale);
}

void SweepPickedCurves(int rows, Matrix4 step) {
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) SweepCurve(curve, rows, step);
  RedrawAllViews();
}

void ExtendPickedCurves(int count, Vec3 vector) {
  SweepPickedCurves(count, ViewFrame::OfCurrentView().MoveStep(vector));
}

Matrix4 RevolveStep(int axis, float degrees, int clockwise) {
  return ViewFrame::OfCurrentView().AxisRotation(axis, static_cast<double>(degrees) * (clockwise ? -1 : 1) * kRadians);
}

void RevolvePickedCurves(int count, const Matrix4& step, int axis, int full) {
  const int a = ViewFrame::OfCurrentView().Axis(axis);
  const int b = (a + 1) % 3, c = (a + 2) % 3;
  float scale[3] = {1.0f, 1.0f, 1.0f};
  // b and c are the axes across the turn, where the step's diagonal holds the cosine of the angle.
  // A uniform cubic B-spline passes a knot at (previous + 4 * own + next) / 6, which draws points
  // on a circle in to (cos + 2) / 3 of their radius; this factor undoes that. At 60 degrees it is
  // 3 / 2.5 = 1.2.
  scale[b] = scale[c] = 3.0f / (step[4 * b + b] + 2.0f);
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve))
    RevolveCurve(curve, count, step, full, Vec3(scale[0], scale[1], scale[2]));
  RedrawAllViews();
}

void ExtendSurfaceCommand() {
  // The first run after a start or a reset begins with one unit of depth; later runs keep the last
  // vector.
  if (!g_extendVectorSet) {
    g_extendVector = Vec3(0.0f, 0.0f, 1.0f);
    g_extendVectorSet = true;
  }
  Matrix4 step;
  if (!ExtendParameters(&g_extendCount, &g_extendVector, &step, 8000, 1)) return;
  ReturnToPickTool();
  SweepPickedCurves(g_extendCount, step);
}

void RevolveSurfaceCommand(int vertical) {
  // Unlike the count, angle and direction, these two start afresh on each run.
  int full = 1;
  int axis = vertical ? 1 : 0;
  Matrix4 step;
  if (!RevolveParameters(&g_revolveCount, &g_revolveDegrees, &full, &axis, &g_revolveClockwise, &step,
                         vertical ? 8001 : 8002, 1))
    return;
  ReturnToPickTool();
  RevolvePickedCurves(g_revolveCount, step, axis, full);
}

void VerticalRevolveSurface() { RevolveSurfaceCommand(1); }
void HorizontalRevolveSurface() { RevolveSurfaceCommand(0); }

void TransformSurfaceCommand() {
  CTransformDialog& dialog = g_surfaceTransformDialog.Get(3);
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  SweepPickedCurves(dialog.count, BuildTransformMatrix(dialog.operations, dialog.numbers));
}
