/*
 * Changes or measures picked curves, either all at once or through tools that wait for clicks.
 * Close, Open and Reverse record undo for a curve and then alter it in place; Divide, Join and
 * Split mark their sources kStateDeleted and add new curves instead. Offset and In Between add
 * curves and leave the originals alone. The click-driven commands show a status text and install a
 * base tool whose handlers or callback do the work, with In Between carrying its first pick from
 * one click to the next in g_inBetweenFirstCurve.
 */
#include "tools/curves/curve_edit_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "kernel/bspline.h"
#include "kernel/polyline_frames.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/program_state.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/kit/current_view.h"
#include "tools/kit/cv_picks.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/kit/tool_services.h"
#include "view/current_view.h"
#include "view/view_camera.h"

int g_divideCount = 2;
CCurveObject* g_inBetweenFirstCurve = nullptr;

namespace {

// Marks a replaced curve. The object is not freed here, and its points can still be read after the
// mark is set.
constexpr int kStateDeleted = -1;

void ResetCurveEditState() {
  g_divideCount = 2;
  g_inBetweenFirstCurve = nullptr;
}
[[maybe_unused]] const bool kCurveEditResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCurveEditState);

void SetClosed(int closed) {
  if (g_pointInputActive) {
    auto* tool = dynamic_cast<CPointInputTool*>(GetTool(1));
    if (!tool || !tool->curve || tool->curve->closed == closed) return;
    // The two refreshes bracket the change: the first runs while the curve has its old form, the
    // second with the new one. A curve already in the wanted state has returned before this pair.
    RefreshAllViews(kRefreshToggle);
    tool->curve->closed = closed;
    RefreshAllViews(kRefreshToggle);
    return;
  }
  ReturnToPickTool();
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    // Recorded before the assignment, while the curve still has its old closed value.
    RecordUndo(curve, kUndoSavedCopy);
    curve->closed = closed;
  }
  RedrawAllViews();
}

// Installs a pick tool of curves that stays for further picks and hands each pick to the callback.
void StartCurvePicks(PickCallback callback) {
  // With stay set the tool remains after a pick: In Between needs two picks, and Curve Length can
  // measure one curve after another.
  auto* tool = MakeTool<CPickCallbackTool>();
  InstallBaseTool(tool);
  tool->type1 = kTypeCurve;
  tool->type2 = 0;
  tool->stay = 1;
  tool->callback = callback;
}

void InBetweenPicked(CSceneObject* picked) {
  auto* curve = dynamic_cast<CCurveObject*>(picked);
  if (!curve) return;
  if (!g_inBetweenFirstCurve) {
    g_inBetweenFirstCurve = curve;
    return;
  }
  CCurveObject* first = g_inBetweenFirstCurve;
  // Points are paired by index, so the counts must match. After a mismatch the first curve stays
  // remembered and another second curve can be picked.
  if (first->pointCount() != curve->pointCount()) {
    ShowMessage(GetUIString(10140));
    return;
  }
  const int n = curve->pointCount();
  std::vector<Vec3> mid(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Vec3 a = first->points[i], b = curve->points[i];
    // The midpoint of each pair: (0, 0, 0) and (4, 2, 6) give (2, 1, 3).
    mid[static_cast<size_t>(i)] = Vec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  }
  auto made = std::make_unique<CCurveObject>();
  made->SetPoints(n, mid.data());
  AddNewObject(std::move(made));
  RedrawAllViews();
  ReturnToPickTool();
}

void CurveLengthPicked(CSceneObject* picked) {
  auto* curve = dynamic_cast<CCurveObject*>(picked);
  if (!curve) return;
  char text[512];
  // The strings from GetUIString are temporaries that last until the call ends, so their c_str
  // pointers hold for the formatting. Longer text is cut at 511 characters.
  std::snprintf(text, sizeof text, "%s  %s = %8.3f", GetUIString(10141).c_str(), GetUIString(10142).c_str(),
                CurveLength(curve));
  ShowStatusText(text);
}

}  // namespace

void CloseCurveCommand() { SetClosed(1); }
void OpenCurveCommand() { SetClosed(0); }

void ReverseCurveCommand() {
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    RecordUndo(curve, kUndoPickCopy);
    // End conditions, points and pick flags must turn together. With five points, a flag on the
    // first moves to index 4 along with its point.
    std::swap(curve->startFree, curve->endFree);
    std::reverse(curve->points.begin(), curve->points.end());
    std::reverse(curve->pickFlags.begin(), curve->pickFlags.end());
  }
  RedrawAllViews();
}

void DivideCurves(int number) {
  // Runs before any curve is marked deleted below, so the curves this call replaces are not among
  // those being aged.
  AgeDeletedObjects();
  g_divideCount = number;
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    // The refinement first: a curve the kernel cannot refine stays as it is, with no undo entry.
    int32_t polygonCount = 0;
    std::unique_ptr<Vec3[]> polygon;
    BuildCurveControlPolygon(curve->pointCount(), curve->points.data(), curve->startFree, curve->endFree,
                             curve->closed, polygonCount, polygon, 1);
    // A cubic span takes four control points, so a shorter polygon has nothing to divide.
    if (polygonCount < 4 || number < 1) continue;
    int32_t refinedCount = 0;
    std::unique_ptr<Vec3[]> refined;
    SubdivideCurve(polygon.get(), polygonCount, refined, refinedCount, number);
    if (refinedCount < 4 || !refined) continue;
    int32_t first = 0, count = refinedCount;
    // The polygon carries extra points that the curve does not store, and they are taken off again
    // after refining. A closed curve drops one in front and two behind: of 15 refined points, 12
    // remain, indices 1 to 12.
    if (curve->closed) {
      first = 1;
      count = refinedCount - 3;
    } else {
      // An end that is not free has one extra point on its side. With 11 refined points and
      // neither end free, 9 remain, indices 1 to 9.
      if (!curve->startFree) {
        first = 1;
        --count;
      }
      if (!curve->endFree) --count;
    }
    RecordUndo(curve, kUndoPickCopy);
    curve->state = kStateDeleted;
    auto* copy = static_cast<CCurveObject*>(AddObjectCopy(curve));
    if (copy) copy->SetPoints(count, refined.get() + first);
  }
  RedrawAllViews();
}

void OffsetCurves(float radius, int side) {
  const Matrix4 frame = InvertMatrix4(CopyViewMatrix(), 4);
  for (CCurveObject* curve : PickedObjectsOf<CCurveObject>(kTypeCurve)) {
    const int n = curve->pointCount();
    if (n < 2) continue;
    for (int sign : {1, -1}) {
      // A side of 0 lets both signs through, a positive side just +1 and a negative side just -1.
      // Radius 2 with side 0 gives offsets of 2 and -2.
      if ((sign > 0 && side < 0) || (sign < 0 && side > 0)) continue;
      std::unique_ptr<Vec3[]> offset =
          OffsetPolyline(curve->points.data(), n, curve->closed, static_cast<float>(sign) * radius, frame);
      // A null result skips this sign alone; the other sign and the remaining curves are still
      // tried.
      if (!offset) continue;
      auto* copy = static_cast<CCurveObject*>(AddObjectCopy(curve));
      if (copy) copy->SetPoints(n, offset.get());
    }
  }
  RedrawAllViews();
}

double CurveLength(const CCurveObject* curve) {
  int32_t polygonCount = 0;
  std::unique_ptr<Vec3[]> polygon;
  BuildCurveControlPolygon(curve->pointCount(), curve->points.data(), curve->startFree, curve->endFree,
                           curve->closed, polygonCount, polygon, 1);
  if (polygonCount < 2 || !polygon) return 0.0;
  int32_t count = 0;
  std::unique_ptr<Vec3[]> points;
  // A level from a damaged file must not stall the command: beyond a million samples the length
  // does not change in any digit shown.
  constexpr int64_t kMaxLengthSamples = 1 << 20;
  // The count of spans, 7 for a polygon of 10 points, goes into the cap so that it limits the
  // samples of the whole curve.
  ComputeCurvePoints(polygon.get(), polygonCount, points, count,
                     CappedLevel(curve->level, polygonCount - 3, kMaxLengthSamples));
  // Adds up the straight distances between neighbouring samples: (0, 0, 0), (3, 4, 0), (3, 4, 12)
  // give 5 + 12 = 17. With fewer than two samples the loop does not run and the length is 0.
  double length = 0.0;
  for (int32_t i = 1; i < count; ++i) {
    const Vec3 a = points[static_cast<size_t>(i - 1)], b = points[static_cast<size_t>(i)];
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    length += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return length;
}

CJoinCurvesTool::CJoinCurvesTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {
  // Without a view to pick in, there is nothing to join.
  if (g_currentCamera) {
    // unlinkedCurve owns the chain and joinedCurve is the plain pointer the handlers use. Without
    // a camera both stay null, which the handlers test before doing anything.
    unlinkedCurve = std::make_unique<CCurveObject>();
    joinedCurve = unlinkedCurve.get();
    joinedCurve->state = kStateConsumed;
  }
  RefreshAllViews(kRefreshShow);
}

// Defined here because the header only declares CCurveObject, and the unique_ptr needs the full
// type to delete it.
CJoinCurvesTool::~CJoinCurvesTool() = default;

void CJoinCurvesTool::OnLButtonDown(uint32_t, int x, int y) {
  // Room for kMaxSources curves: a further pick is refused as a miss is.
  if (joinedSourceCount >= kMaxSources || !joinedCurve) return;
  auto* curve = static_cast<CCurveObject*>(PickObjectAt(x, y, kTypeCurve, kPickInRed));
  // The slot lies past the counted ones until joinedSourceCount goes up, so a miss or an empty
  // curve leaves nothing that later code reads.
  joinedSources[joinedSourceCount] = curve;
  if (!curve || curve->pointCount() == 0) return;
  RefreshAllViews(kRefreshToggle);
  const int old = joinedCurve->pointCount(), add = curve->pointCount();
  // The combined points are gathered in a separate buffer because SetPoints replaces the chain's
  // own. Nothing is merged at the joint: 4 points and 5 points make 9.
  std::vector<Vec3> points(joinedCurve->points.begin(), joinedCurve->points.end());
  points.insert(points.end(), curve->points.begin(), curve->points.end());
  joinedCurve->SetPoints(old + add, points.data());
  ++joinedSourceCount;
  RefreshAllViews(kRefreshToggle);
}

void CJoinCurvesTool::OnLButtonDblClk(uint32_t, int, int) { RemoveLastCurve(); }

void CJoinCurvesTool::RemoveLastCurve() {
  if (joinedSourceCount <= 0 || !joinedCurve) return;
  RefreshAllViews(kRefreshToggle);
  // Lowering the count first makes it the index of the last source. Its points are the tail of the
  // chain, so cutting 5 from 9 leaves the earlier 4.
  --joinedSourceCount;
  joinedCurve->ResizePoints(joinedCurve->pointCount() - joinedSources[joinedSourceCount]->pointCount());
  RefreshAllViews(kRefreshToggle);
}

void CJoinCurvesTool::DrawFeedback(uint32_t) {
  if (joinedCurve && joinedCurve->pointCount() > 0) joinedCurve->Draw(1);
}

void CJoinCurvesTool::OnLeave(bool commit) {
  if (!commit || !unlinkedCurve || unlinkedCurve->pointCount() == 0) return;
  BeginUndoStep();
  // Ownership moves to the list, while joinedCurve keeps pointing at the added object. On failure
  // that pointer is cleared and the sources are left unmarked.
  if (!AddNewObject(std::move(unlinkedCurve))) {
    joinedCurve = nullptr;
    return;
  }
  joinedCurve->state = kStatePicked;
  AgeDeletedObjects();
  for (int i = 0; i < joinedSourceCount; ++i) {
    CCurveObject* source = joinedSources[i];
    // A second pass would record undo for a source that is already marked deleted, not for its
    // earlier state.
    if (source->state == kStateDeleted) continue;  // picked twice
    RecordUndo(source, kUndoSavedCopy);
    source->state = kStateDeleted;
  }
  RedrawAllViews();
}

CSplitCurveTool::CSplitCurveTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

void CSplitCurveTool::OnLButtonDown(uint32_t, int x, int y) {
  // The press chooses the curve and the release chooses the point on it. A missed press stores
  // null, and the release then does nothing.
  splitCurve = static_cast<CCurveObject*>(PickObjectAt(x, y, kTypeCurve, kPickInRed));
}

void CSplitCurveTool::OnLButtonUp(uint32_t, int x, int y) {
  if (!splitCurve) return;
  CCurveObject* curve = splitCurve;
  const int n = curve->pointCount();
  const int k = FindCurvePointAt(curve->points.data(), n, x, y);
  // Cutting at either end would leave a part of one point. A negative index is turned away by the
  // same test.
  if (k <= 0 || k >= n - 1) {
    splitCurve = nullptr;
    RedrawAllViews();
    return;
  }
  BeginUndoStep();
  AgeDeletedObjects();
  RecordUndo(curve, kUndoSavedCopy);
  curve->state = kStateDeleted;
  auto* a = static_cast<CCurveObject*>(AddObjectCopy(curve));
  auto* b = static_cast<CCurveObject*>(AddObjectCopy(curve));
  // Both parts keep the cut point. With 5 points and k = 2, the first takes indices 0 to 2 and the
  // second 2 to 4. They are read from the old curve, which is marked but still exists.
  for (auto [part, from, count] : {std::tuple{a, 0, k + 1}, std::tuple{b, k, n - k}}) {
    if (!part) continue;
    part->SetPoints(count, curve->points.data() + from);
    part->state = kStatePicked;
    part->closed = 0;
  }
  splitCurve = nullptr;
  RedrawAllViews();
}

void JoinCurvesCommand() {
  ShowStatusById(10094);
  InstallBaseTool(MakeTool<CJoinCurvesTool>());
}

void SplitCurveCommand() {
  ShowStatusById(10095);
  InstallBaseTool(MakeTool<CSplitCurveTool>());
}

void InBetweenCurveCommand() {
  ShowStatusById(10139);
  // Cleared before picking starts, or the first click would be paired with a curve left from an
  // earlier run.
  g_inBetweenFirstCurve = nullptr;
  StartCurvePicks(&InBetweenPicked);
}

void CurveLengthCommand() {
  ShowStatusById(10141);
  StartCurvePicks(&CurveLengthPicked);
}
