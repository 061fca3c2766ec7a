#include "tools/surfaces/surface_divide.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "kernel/bspline.h"
#include "kernel/kernel_arrays.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "view/current_view.h"

int g_divideNumber = 2;
int g_divideDirection = kDivideBoth;

namespace {

constexpr int kStateDeleted = -1;  // deleted in the newest generation

void ResetDivideState() {
  g_divideNumber = 2;
  g_divideDirection = kDivideBoth;
}
[[maybe_unused]] const bool kDivideResetRegistered = RegisterStateReset(StateLayer::kTools, ResetDivideState);

// What refining one polyline of the net gives: the refined count and which of those points the net
// keeps. Not `ok` when the padded polygon has fewer than 4 points or the refined one would not fit.
struct RefinePlan {
  bool ok = false;
  int32_t count = 0;
  int32_t first = 0;  // points skipped at the start
  int32_t kept = 0;
};

RefinePlan PlanRefinement(int32_t n, int32_t startFree, int32_t endFree, int32_t closed, int number) {
  RefinePlan plan;
  if (n < 2 || number < 1) return plan;
  const int64_t padded = closed ? int64_t{n} + 3 : int64_t{n} + (startFree ? 0 : 1) + (endFree ? 0 : 1);
  if (padded < 4) return plan;
  const int64_t count = (padded - 3) * number + 3;
  if (!KernelArrayFits(count, static_cast<int64_t>(sizeof(Vec3)))) return plan;
  const int64_t first = closed ? 1 : (startFree ? 0 : 1);
  const int64_t kept = closed ? count - 3 : count - (startFree ? 0 : 1) - (endFree ? 0 : 1);
  plan = {true, static_cast<int32_t>(count), static_cast<int32_t>(first), static_cast<int32_t>(kept)};
  return plan;
}

// The n points read `stride` apart refined `number` times per span; null unless the kernel gives
// the planned count.
std::unique_ptr<Vec3[]> Refine(const Vec3* points, int32_t n, int32_t stride, int32_t startFree, int32_t endFree,
                               int32_t closed, int number, const RefinePlan& plan) {
  int32_t padded = 0;
  std::unique_ptr<Vec3[]> polygon;
  BuildCurveControlPolygon(n, points, startFree, endFree, closed, padded, polygon, stride);
  std::unique_ptr<Vec3[]> refined;
  int32_t count = 0;
  if (padded >= 4 && polygon) SubdivideCurve(polygon.get(), padded, refined, count, number);
  if (count != plan.count) refined.reset();
  return refined;
}

// The plans of the surface's refined net in u and in v (a direction not refined keeps its points);
// false when it cannot be made (a direction that cannot be refined, or a net too large to hold,
// found before any work is done).
bool PlanRefinedNet(const CSurfaceObject& s, int number, int which, RefinePlan& u, RefinePlan& v) {
  const int32_t rows = s.rows, cols = s.cols;
  if (rows <= 0 || cols <= 0 || int64_t{rows} * cols > s.pointCount()) return false;
  const bool alongV = which != kDivideU, alongU = which != kDivideV;
  v = RefinePlan{true, cols, 0, cols};
  u = RefinePlan{true, rows, 0, rows};
  if (alongV) v = PlanRefinement(cols, s.vStartFree, s.vEndFree, s.vClosed, number);
  if (alongU) u = PlanRefinement(rows, s.uStartFree, s.uEndFree, s.uClosed, number);
  if (!v.ok || !u.ok) return false;
  // The rows refined whole come first (Divide both), then the kept net.
  if (alongV && alongU && !KernelArrayFits(int64_t{rows} * v.count, static_cast<int64_t>(sizeof(Vec3)))) return false;
  return KernelArrayFits(int64_t{u.kept} * v.kept, static_cast<int64_t>(sizeof(Vec3)));
}

// The refined net of the surface, u.kept x v.kept points row by row, written into `net`; false when
// the kernel does not give the planned counts.
bool FillRefinedNet(const CSurfaceObject& s, int number, int which, const RefinePlan& u, const RefinePlan& v,
                    Vec3* net) {
  const int32_t rows = s.rows, cols = s.cols;
  const bool alongV = which != kDivideU, alongU = which != kDivideV;
  const Vec3* p = s.points.data();
  // The rows in v: straight into the net for Divide V, whole into `rowsRefined` for Divide both.
  std::unique_ptr<Vec3[]> rowsRefined;
  if (alongV) {
    if (alongU) rowsRefined = AllocateKernelArray<Vec3>(int64_t{rows} * v.count);
    if (alongU && !rowsRefined) return false;
    for (int32_t i = 0; i < rows; ++i) {
      std::unique_ptr<Vec3[]> row =
          Refine(p + int64_t{i} * cols, cols, 1, s.vStartFree, s.vEndFree, s.vClosed, number, v);
      if (!row) return false;
      if (alongU)
        std::copy(row.get(), row.get() + v.count, rowsRefined.get() + int64_t{i} * v.count);
      else
        std::copy(row.get() + v.first, row.get() + v.first + v.kept, net + int64_t{i} * v.kept);
    }
    if (!alongU) return true;
  }
  // The kept columns in u, read from the refined rows (Divide both) or the net's own rows (Divide
  // U).
  const Vec3* source = alongV ? rowsRefined.get() : p;
  const int32_t rowLength = alongV ? v.count : cols;
  for (int32_t j = 0; j < v.kept; ++j) {
    std::unique_ptr<Vec3[]> column =
        Refine(source + v.first + j, rows, rowLength, s.uStartFree, s.uEndFree, s.uClosed, number, u);
    if (!column) return false;
    for (int32_t i = 0; i < u.kept; ++i) net[int64_t{i} * v.kept + j] = column[u.first + i];
  }
  return true;
}

void ScaleTrimLoops(TrimLoop* loops, float su, float sv) {
  for (TrimLoop* loop = loops; loop; loop = loop->next) {
    if (!loop->points) continue;
    for (int32_t k = 0; k < loop->count; ++k) {
      loop->points[2 * k] *= su;
      loop->points[2 * k + 1] *= sv;
    }
  }
}

}  // namespace

int32_t SteppedLevel(int32_t level, int value, int mode) {
  int64_t result = level;
  switch (mode) {
    case kStepAssign:
      result = value;
      break;
    case kStepIncrease:
      result = int64_t{level} * value;
      break;
    case kStepDecrease:
      if (value == 0) return level;
      result = (int64_t{level} + value - 1) / value;
      break;
    default:
      return level;
  }
  // Past the largest level a step holds there; a level already above it stays, unless the step
  // lowers it.
  if (result > kMaxSurfaceLevel)
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(result, level), kMaxSurfaceLevel));
  return static_cast<int32_t>(std::max<int64_t>(result, std::numeric_limits<int32_t>::min()));
}

void SetSurfaceStep(CSceneObject* object, int doU, int doV, int uValue, int vValue, int mode) {
  if (!object) return;
  if (object->TypeCode() == kTypeSurface) {
    auto* surface = static_cast<CSurfaceObject*>(object);
    RecordUndo(surface, kUndoSavedCopy);
    if (doU) surface->uLevel = SteppedLevel(surface->uLevel, uValue, mode);
    if (doV) surface->vLevel = SteppedLevel(surface->vLevel, vValue, mode);
  } else if (object->TypeCode() == kTypeGroup) {
    for (CSceneObject* child = static_cast<CGroupObject*>(object)->children; child; child = child->next)
      SetSurfaceStep(child, doU, doV, uValue, vValue, mode);
  }
}

void SurfaceStep(int doU, int doV, int uValue, int vValue, int mode) {
  if (!g_currentCamera) return;  // nothing could record the new steps
  for (CSceneObject* object : PickedObjects()) SetSurfaceStep(object, doU, doV, uValue, vValue, mode);
  RedrawAllViews();
}

bool DivideSurface(CSurfaceObject* surface) {
  const int number = g_divideNumber, which = g_divideDirection;
  // Without a current view the copy could not join the design.
  if (!surface || !g_currentCamera || number < 1 || which < kDivideBoth || which > kDivideV) return false;
  RefinePlan u, v;
  if (!PlanRefinedNet(*surface, number, which, u, v)) return false;
  // The copy takes its net before it joins the design, so that a net too large to hold leaves the
  // surface as it was; the net is refined straight into the copy's points.
  std::unique_ptr<CSceneObject> made(surface->Clone());
  auto* copy = static_cast<CSurfaceObject*>(made.get());
  if (!copy->SetPoints(int64_t{u.kept} * v.kept)) return false;
  if (!FillRefinedNet(*surface, number, which, u, v, copy->points.data())) return false;
  copy->rows = u.kept;
  copy->cols = v.kept;
  const float d = static_cast<float>(number);
  ScaleTrimLoops(copy->trimLoops, which == kDivideV ? 1.0f : d, which == kDivideU ? 1.0f : d);
  RecordUndo(surface, kUndoSavedCopy);
  surface->state = kStateDeleted;
  copy->state = kStatePicked;
  copy->layer = g_currentLayer;
  copy->serial = g_nextSerial++;
  AddNewSceneObject(std::move(made), 0);
  return true;
}

void DivideSurfaces(int number, int which) {
  g_divideNumber = number;
  g_divideDirection = which;
  AgeDeletedObjects();
  for (CSurfaceObject* surface : PickedObjectsOf<CSurfaceObject>(kTypeSurface)) DivideSurface(surface);
  RedrawAllViews();
}
