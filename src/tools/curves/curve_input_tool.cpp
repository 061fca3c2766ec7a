/*
 * Builds and reshapes curves with the mouse, keeping the input points the user edits apart from
 * the curve points made from them. A press finds or adds a curve point, LocatePickedPoint turns
 * its curve index into a copy number and an input index, MirrorEditedPoint carries its position
 * back into the first copy, and RebuildCurve makes the curve again. The subclasses override these
 * steps, and their BeginSymmetry must have set the axes or the step matrix before points are
 * mirrored or rebuilt. StartCurve and FinishCurve bracket the work on a curve; the commands at the
 * end install the tools.
 */
#include "tools/curves/curve_input_tool.h"

#include <algorithm>
#include <cmath>

#include "app/shell.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/cv_picks.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/transform_dialog.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

int g_pointInputActive = 0;

namespace {

// The remembered steps of Extend and Revolve curves.
int g_extendCount = 2;
Vec3 g_extendVector(1.0f, 0.0f, 0.0f);
int g_revolveCount = 4;
float g_revolveDegree = 90.0f;
int g_revolveAxis = 2;
int g_revolveClockwise = 0;

// These values repeat the initialisers above, so a default changed in one place has to be changed
// in the other too.
void ResetCurveInput() {
  g_pointInputActive = 0;
  g_extendCount = 2;
  g_extendVector = Vec3(1.0f, 0.0f, 0.0f);
  g_revolveCount = 4;
  g_revolveDegree = 90.0f;
  g_revolveAxis = 2;
  g_revolveClockwise = 0;
}
// Initialising this constant is what registers the reset; its value is not used.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCurveInput);

constexpr int kInputStep = 128;


Vec3 Negated(Vec3 p, int axis) {
  PointAxis(p, axis) = -PointAxis(p, axis);
  return p;
}

float Length(Vec3 a, Vec3 b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Works in screen space with the cursor as origin. A result i from 1 to n - 1 means the new point
// goes between points i - 1 and i; -1 means that no inner side is close enough, or that an end or
// the closing side is closer.
int FindInsertPosition(const Vec3* points, int n, int closed, int x, int y) {
  if (n < 2) return -1;
  PrepareCurrentView();
  Matrix4 composed = GetComposedMatrix();
  std::vector<double> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Vec3 q = TransformPoint(points[i], composed);
    px[static_cast<size_t>(i)] = q.x - static_cast<double>(x);
    py[static_cast<size_t>(i)] = q.y - static_cast<double>(y);
  }
  auto dot = [&](int i, double dx, double dy) { return px[static_cast<size_t>(i)] * dx + py[static_cast<size_t>(i)] * dy; };
  // The distance from the cursor to the line of the segment from point a to point b.
  auto lineDistance = [&](int b, double dx, double dy) {
    double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0) return 1e30;
    return std::fabs(dx / len * py[static_cast<size_t>(b)] - dy / len * px[static_cast<size_t>(b)]);
  };
  int best = 0;
  double bestDist = 0.0;
  if (!closed) {
    // On an open curve the distance to the nearer end is the one to beat, so a click closer to an
    // end than to any side extends the curve instead of splitting a side.
    bestDist = std::hypot(px[0], py[0]);
    double last = std::hypot(px[static_cast<size_t>(n - 1)], py[static_cast<size_t>(n - 1)]);
    if (last < bestDist) {
      best = n;
      bestDist = last;
    }
  } else {
    double dx = px[0] - px[static_cast<size_t>(n - 1)], dy = py[0] - py[static_cast<size_t>(n - 1)];
    // The closing side competes under index n, which the return turns into -1. It has no 25 pixel
    // limit, unlike the inner sides.
    best = n;
    bestDist = 1e30;
    if (dot(0, dx, dy) * dot(n - 1, dx, dy) < 0) bestDist = lineDistance(0, dx, dy);
  }
  for (int i = 1; i < n; ++i) {
    double dx = px[static_cast<size_t>(i)] - px[static_cast<size_t>(i - 1)];
    double dy = py[static_cast<size_t>(i)] - py[static_cast<size_t>(i - 1)];
    // Opposite signs mean that the cursor's foot on the line falls between the two points. With
    // points (-3, 2) and (5, 2) relative to the cursor the products are -24 and 40, so the side
    // counts, at distance 2.
    if (dot(i, dx, dy) * dot(i - 1, dx, dy) < 0) {
      double dist = lineDistance(i, dx, dy);
      if (dist < 25.0 && dist < bestDist) {
        best = i;
        bestDist = dist;
      }
    }
  }
  return best > 0 && best < n ? best : -1;
}

CPointInputTool::CPointInputTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {
  // The slot rule has run: a curve input tool this one displaced has cleared the flag already.
  g_pointInputActive = 1;
  inputPoints.assign(kInputStep, Vec3());
}

CPointInputTool::~CPointInputTool() = default;

// The drag is abandoned first, while the curve is still there. Without commit the working curve is
// dropped and never reaches the design.
void CPointInputTool::OnLeave(bool commit) {
  drag.Abandon();
  if (commit)
    FinishCurve();
  else
    curve.reset();
  g_pointInputActive = 0;
}

// Guarantees that index inputCount is a valid slot, which the insertions rely on when they write
// one past the present input.
void CPointInputTool::GrowInput() {
  while (inputCount >= static_cast<int>(inputPoints.size())) inputPoints.resize(inputPoints.size() + kInputStep, Vec3());
}

// Moves the tail up from its end so that nothing is overwritten before it is copied: A B C with
// index 1 becomes A B B C. The caller then writes the slot and raises inputCount.
void CPointInputTool::InsertInputAt(int index) {
  GrowInput();
  for (int j = inputCount; j > index; --j) inputPoints[static_cast<size_t>(j)] = inputPoints[static_cast<size_t>(j - 1)];
}

void CPointInputTool::SetCurvePoints(const std::vector<Vec3>& points) {
  curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
}

void CPointInputTool::LocatePickedPoint() {
  pickedCopy = 0;
  pickedInputIndex = pickedIndex;
}

void CPointInputTool::RebuildCurve() {
  if (!curve) return;
  // Only the first inputCount entries are input; the rest of the vector is spare room.
  SetCurvePoints(std::vector<Vec3>(inputPoints.begin(), inputPoints.begin() + inputCount));
}

void CPointInputTool::StartCurve(CCurveObject* edit) {
  boundCamera = g_currentCamera;
  ownerModel = g_currentCamera ? g_currentCamera->model : nullptr;
  if (edit) {
    curve.reset(static_cast<CCurveObject*>(edit->Clone()));
    int count = edit->pointCount();
    int copies = CopyCount();
    // Rounds up, so a curve whose count is no multiple of the copies still gives a full first
    // copy: 10 points in 4 copies give 3 input points, and RebuildCurve then makes 12.
    inputCount = (copies + count - 1) / copies;
    if (static_cast<int>(inputPoints.size()) < inputCount)
      inputPoints.resize(static_cast<size_t>((inputCount / kInputStep + 1) * kInputStep), Vec3());
    for (int i = 0; i < inputCount; ++i) inputPoints[static_cast<size_t>(i)] = edit->points.begin()[i];
    pickedIndex = -1;
    // The axes or the step matrix must be known before RebuildCurve makes the other copies from
    // the first.
    BeginSymmetry();
    RebuildCurve();
    BeginUndoStep();
    AgeDeletedObjects();
    // The undo record is taken before the state changes below, so it is made from the curve as it
    // stood in the design.
    RecordUndo(edit, kUndoSavedCopy);
    edit->state = -1;
    editedCurve = edit;
    curve->state = kStatePicked;
    RedrawAllViews();
  } else {
    curve = std::make_unique<CCurveObject>();
    curve->state = kStatePicked;
    curve->closed = newCurveClosed;
    editedCurve = nullptr;
    inputCount = 0;
    pickedIndex = -1;
    RefreshAllViews(kRefreshShow);
    BeginUndoStep();
  }
  // A curve is now in hand, so the next plain click places or drags points instead of picking
  // another curve to edit.
  editMode = 0;
}

void CPointInputTool::FinishCurve() {
  if (curve && curve->pointCount() > 0 && boundCamera) {
    // The curve must join through the view it was begun in, which may no longer be the current
    // one; the previous camera is put back afterwards.
    CViewCamera* previous = SetCurrentCamera(boundCamera);
    RefreshAllViews(kRefreshToggle);
    AddNewObject(std::move(curve), editedCurve ? 0 : 1);
    RedrawAllViews();
    SetCurrentCamera(previous);
    if (previous) PrepareCurrentView();
  }
  curve.reset();
  // These resets also run when there was nothing to add, so StartCurve and the next click find no
  // stale picked index.
  editedCurve = nullptr;
  inputCount = 0;
  pickedIndex = -1;
}

void CPointInputTool::OnLButtonDown(uint32_t flags, int x, int y) {
  // The left press came second here; OnRButtonDown handles the opposite order of the two buttons.
  if (flags & kMkRButton) {
    DeletePickedPoint();
    return;
  }
  if (!g_currentCamera) return;
  // In edit mode a click that hits no curve changes nothing, and the mode stays on for the next
  // click.
  if ((flags & kMkShift) || editMode) {
    if (auto* picked = static_cast<CCurveObject*>(PickObjectAt(x, y, kTypeCurve, -1))) {
      FinishCurve();
      StartCurve(picked);
    }
    return;
  }
  if ((flags & kMkControl) || !curve || ownerModel != g_currentCamera->model) {
    FinishCurve();
    StartCurve(nullptr);
  }
  PlacePoint(x, y, 0);
  if (pickedIndex < 0) return;
  drag.Begin(1, x, y);
  // Saved after PlacePoint, so cancelling the drag takes back the movement but keeps a point that
  // this press added.
  pressInputPoints = inputPoints;
  pressInputCount = inputCount;
}

void CPointInputTool::CancelDrag() {
  // With no drag to end there is no valid snapshot to restore, so the input stays as it is.
  if (!drag.End()) return;
  pickedIndex = -1;
  if (!curve) return;
  inputPoints = pressInputPoints;
  inputCount = pressInputCount;
  RebuildCurve();
}

void CPointInputTool::OnLButtonDblClk(uint32_t flags, int x, int y) {
  if (!(flags & kMkRButton) && curve) PlacePoint(x, y, 1);
  // Clears the pick that PlacePoint made, so later mouse moves do not drag the doubled point.
  pickedIndex = -1;
}

void CPointInputTool::OnLButtonUp(uint32_t, int, int) {
  pickedIndex = -1;
  drag.End();
}

void CPointInputTool::OnRButtonDown(uint32_t flags, int, int) {
  if (flags & kMkLButton) DeletePickedPoint();
}

void CPointInputTool::OnRButtonUp(uint32_t flags, int, int) {
  // After a deletion, coincidentCount tells how many points remain at the same place. If there are
  // some and the left button is still down, the drag goes on with them.
  if ((flags & kMkLButton) && coincidentCount != 0) return;
  pickedIndex = -1;
  drag.End();
}

// Tries in turn a hit on a curve point, a side to split, the first point of an empty curve, and an
// extension at an end. New points end in the shared steps at the bottom; a hit returns earlier.
void CPointInputTool::PlacePoint(int x, int y, int mode) {
  if (!curve) return;
  GrowInput();
  // The first point fixes the symmetry by the view it is placed in; later points keep it even if
  // the view changes.
  if (inputCount == 0) BeginSymmetry();
  int count = curve->pointCount();
  int h = FindCurvePointAt(curve->points.begin(), count, x, y);
  pickedIndex = h;
  if (h >= 0) {
    if (mode == 1) {
      FeedbackChange change(FeedbackChange::kAllViews);
      Vec3 p = CurvePoint(h);
      LocatePickedPoint();
      // Each copy before the picked one grows by a point too, so the index moves on by pickedCopy.
      // In a mirror curve with 3 input points, index 4 lies in copy 1 and becomes 5 of 8, which is
      // input index 2.
      pickedIndex = h + pickedCopy;
      inputCount += 1;
      LocatePickedPoint();
      for (int j = inputCount - 1; j > pickedInputIndex; --j)
        inputPoints[static_cast<size_t>(j)] = inputPoints[static_cast<size_t>(j - 1)];
      ShowPointStatus(p);
      inputPoints[static_cast<size_t>(pickedInputIndex)] = p;
      MirrorEditedPoint();
      RebuildCurve();
      coincidentCount = 1;
    } else {
      Vec3 p = CurvePoint(h);
      // Counts the equal points that follow the hit, so that OnMouseMove moves a doubled point as
      // one.
      coincidentCount = 1;
      while (h + coincidentCount < count && EqualVec3(CurvePoint(h + coincidentCount), p)) ++coincidentCount;
      ShowPointStatus(p);
      OnMouseMove(0, x, y);
    }
    return;
  }
  if (mode == 1) return;
  FeedbackChange change(FeedbackChange::kAllViews);
  const int n = inputCount;
  // The input index of curve point pickedIndex were the input one point longer.
  auto locateOneMore = [&] {
    ++inputCount;
    LocatePickedPoint();
    --inputCount;
  };
  int s = FindInsertPosition(curve->points.begin(), count, curve->closed, x, y);
  if (s >= 0) {
    // The copy is taken from the start of the side, then the index is shifted for the points that
    // the earlier copies gain. With 3 mirrored input points and s = 4, point 3 lies in copy 1, so
    // the new point gets curve index 5 and input index 2.
    pickedIndex = s - 1;
    LocatePickedPoint();
    pickedIndex = s + pickedCopy;
    locateOneMore();
    int i = pickedInputIndex;
    Vec3 q = inputPoints[static_cast<size_t>(i)];
    InsertInputAt(i);
    SnapViewPoint(q, x, y);
    inputPoints[static_cast<size_t>(i)] = q;
  } else if (n == 0) {
    pickedIndex = pickedInputIndex = pickedCopy = 0;
    Vec3 q;
    SnapViewPoint(q, x, y);
    inputPoints[0] = q;
  } else {
    // Three places compete for the new point: the curve's start, its far end, and the end of the
    // input's own copy. Each is snapped to the cursor from its own position, and the one that
    // moves least wins.
    Vec3 first = CurvePoint(0), last = CurvePoint(count - 1), endOfInput = CurvePoint(n - 1);
    Vec3 q1 = first, q2 = last, q3 = endOfInput;
    SnapViewPoint(q1, x, y);
    SnapViewPoint(q2, x, y);
    SnapViewPoint(q3, x, y);
    float d1 = Length(q1, first), d2 = Length(q2, last), d3 = Length(q3, endOfInput);
    if (n > 1 && d1 < d2 && d1 < d3) {
      pickedIndex = pickedInputIndex = pickedCopy = 0;
      InsertInputAt(0);
      inputPoints[0] = q1;
    } else {
      // The index is that of the grown curve. With 3 copies and 2 input points the far end is 3 *
      // 3 - 1 = 8, the last of nine points; otherwise the point goes at index n, the end of the
      // first copy.
      pickedIndex = (CopyCount() != 1 && d2 <= d3) ? CopyCount() * (n + 1) - 1 : n;
      locateOneMore();
      int i = pickedInputIndex;
      InsertInputAt(i);
      inputPoints[static_cast<size_t>(i)] = pickedIndex == n ? q3 : q2;
    }
  }
  // The new position may belong to a later copy, so it is brought back into the input before the
  // curve is rebuilt from the raised count.
  inputCount += 1;
  MirrorEditedPoint();
  RebuildCurve();
  coincidentCount = 1;
}

void CPointInputTool::OnMouseMove(uint32_t, int x, int y) {
  if (!curve || pickedIndex < 0 || pickedIndex >= curve->pointCount()) return;
  if (drag.Running()) drag.Follow(x, y);
  FeedbackChange change(FeedbackChange::kAllViews);
  Vec3 p = CurvePoint(pickedIndex);
  SnapViewPoint(p, x, y);
  curve->points.begin()[pickedIndex] = p;
  // Walks the coincident points from last to first, so pickedIndex ends where it began. With index
  // 5 and two points it visits 6, then 5.
  pickedIndex += coincidentCount;
  for (int k = 0; k < coincidentCount; ++k) {
    pickedIndex -= 1;
    LocatePickedPoint();
    if (pickedInputIndex < 0 || pickedInputIndex >= inputCount) continue;
    // The position is that of the curve point on screen, so it is stored first and then carried
    // back from its copy.
    inputPoints[static_cast<size_t>(pickedInputIndex)] = p;
    MirrorEditedPoint();
  }
  RebuildCurve();
}

// Removes the input point behind the picked curve point, and with it the matching point in the
// other copies.
void CPointInputTool::DeletePickedPoint() {
  if (!curve || pickedIndex < 0 || pickedIndex >= curve->pointCount() || inputCount <= 0) return;
  FeedbackChange change(FeedbackChange::kAllViews);
  LocatePickedPoint();
  for (int j = pickedInputIndex; j + 1 < inputCount; ++j)
    inputPoints[static_cast<size_t>(j)] = inputPoints[static_cast<size_t>(j + 1)];
  // Read before RebuildCurve, because afterwards this index may name another point.
  Vec3 p = CurvePoint(pickedIndex);
  inputCount -= 1;
  // Each earlier copy loses a point as well, so the index now names the point that followed the
  // deleted one. In a mirror curve of 3 input points, index 4 becomes 3 of the remaining 4.
  pickedIndex -= pickedCopy;
  RebuildCurve();
  coincidentCount = 0;
  int count = curve->pointCount();
  while (pickedIndex >= 0 && pickedIndex + coincidentCount < count && EqualVec3(CurvePoint(pickedIndex + coincidentCount), p))
    ++coincidentCount;
  if (coincidentCount == 0) pickedIndex = -1;
}

void CPointInputTool::DrawFeedback(uint32_t) {
  if (curve) curve->Draw(1);
}

void CPointInputTool::GetExtents(Vec3& min, Vec3& max) {
  if (curve) ControlPointBoundingBox(*curve, min, max, kIdentityMatrix);
}

// The mirror tool.

CMirrorCurveTool::CMirrorCurveTool(const ToolKey& key, int mode) : CPointInputTool(key), mirrorMode(mode) {}

void CMirrorCurveTool::BeginSymmetry() { mirrorAxis = ViewFrame::OfCurrentView().Axis(mirrorMode); }

// The half turn negates the two axes other than mirrorAxis: with axis 2, (3, 1, 5) becomes (-3,
// -1, 5). Both forms undo themselves, so the same call makes the image and brings an edited point
// back.
Vec3 CMirrorCurveTool::Mirrored(Vec3 p) const {
  if (mirrorMode == 2) return Negated(Negated(p, (mirrorAxis + 1) % 3), (mirrorAxis + 2) % 3);
  return Negated(p, mirrorAxis);
}

void CMirrorCurveTool::LocatePickedPoint() {
  // At least 1, so that an empty input does not divide by zero.
  int n = std::max(inputCount, 1);
  pickedCopy = pickedIndex / n;
  pickedInputIndex = pickedIndex % n;
  // The image runs backwards: with 3 input points, curve index 3 is input 2 and index 5 is input
  // 0.
  if (pickedCopy == 1) pickedInputIndex = n - pickedInputIndex - 1;
}

void CMirrorCurveTool::MirrorEditedPoint() {
  if (pickedCopy != 1 || pickedInputIndex < 0 || pickedInputIndex >= static_cast<int>(inputPoints.size())) return;
  Vec3& p = inputPoints[static_cast<size_t>(pickedInputIndex)];
  p = Mirrored(p);
}

void CMirrorCurveTool::RebuildCurve() {
  if (!curve) return;
  size_t n = static_cast<size_t>(inputCount);
  std::vector<Vec3> points(2 * n);
  for (size_t j = 0; j < n; ++j) {
    points[j] = inputPoints[j];
    // Filled from the back so that the curve passes from the last input point straight to its own
    // image: A B C C' B' A'.
    points[2 * n - 1 - j] = Mirrored(inputPoints[j]);
  }
  SetCurvePoints(points);
}

// The cycle tool.

CCycleCurveTool::CCycleCurveTool(const ToolKey& key) : CPointInputTool(key) { newCurveClosed = 1; }

void CCycleCurveTool::BeginSymmetry() {
  const ViewFrame frame = ViewFrame::OfCurrentView();
  verticalAxis = frame.vertical;
  horizontalAxis = frame.horizontal;
}

void CCycleCurveTool::LocatePickedPoint() {
  int n = std::max(inputCount, 1);
  pickedCopy = pickedIndex / n;
  pickedInputIndex = pickedIndex % n;
  // Odd copies run backwards, even ones forwards, matching the order in which RebuildCurve lays
  // them.
  if (pickedCopy % 2 == 1) pickedInputIndex = n - pickedInputIndex - 1;
}

void CCycleCurveTool::MirrorEditedPoint() {
  if (pickedInputIndex < 0 || pickedInputIndex >= static_cast<int>(inputPoints.size())) return;
  Vec3& p = inputPoints[static_cast<size_t>(pickedInputIndex)];
  // Copies 2 and 3 are negated along the horizontal axis, 1 and 2 along the vertical one. This
  // must agree with RebuildCurve, or a point dragged in another quarter would jump.
  if (pickedCopy == 2 || pickedCopy == 3) p = Negated(p, horizontalAxis);
  if (pickedCopy == 1 || pickedCopy == 2) p = Negated(p, verticalAxis);
}

void CCycleCurveTool::RebuildCurve() {
  if (!curve) return;
  size_t n = static_cast<size_t>(inputCount);
  std::vector<Vec3> points(4 * n);
  for (size_t j = 0; j < n; ++j) {
    points[j] = inputPoints[j];
    points[2 * n - 1 - j] = Negated(inputPoints[j], verticalAxis);
  }
  // Mirrors the finished half, again backwards. With axes 0 and 1, the single point (2, 1) gives
  // (2, 1), (2, -1), (-2, -1), (-2, 1).
  for (size_t j = 0; j < 2 * n; ++j) points[4 * n - 1 - j] = Negated(points[j], horizontalAxis);
  SetCurvePoints(points);
}

// The step tool.

// The three matrices start as Matrix4's default: zero with element 15 one.
CExtendCurveTool::CExtendCurveTool(const ToolKey& key) : CPointInputTool(key) {}

// The inverse must be renewed with the step, because MirrorEditedPoint uses it to undo what
// RebuildCurve applies.
void CExtendCurveTool::BeginSymmetry() {
  stepMatrix = ViewFrame::OfCurrentView().StepToWorld(stepParameters);
  inverseStepMatrix = InvertMatrix4(stepMatrix, 4);
}

void CExtendCurveTool::LocatePickedPoint() {
  int n = std::max(inputCount, 1);
  pickedCopy = pickedIndex / n;
  pickedInputIndex = pickedIndex % n;
}

void CExtendCurveTool::MirrorEditedPoint() {
  if (pickedInputIndex < 0 || pickedInputIndex >= static_cast<int>(inputPoints.size())) return;
  Vec3& p = inputPoints[static_cast<size_t>(pickedInputIndex)];
  // Copy k lies k steps away from the input, so a point dragged in copy 2 needs the inverse twice.
  for (int k = 0; k < pickedCopy; ++k) p = TransformPoint(p, inverseStepMatrix);
}

void CExtendCurveTool::RebuildCurve() {
  if (!curve) return;
  const size_t n = static_cast<size_t>(inputCount), copies = static_cast<size_t>(std::max(copyCount, 1));
  const size_t total = copies * n;
  if (total > 0 && static_cast<size_t>(curve->pointCount()) == total && curve->points.data() &&
      curve->pickFlags.data()) {
    // A drag keeps the count: the points made again in place, the pick flags cleared, as new ones
    // would be.
    Vec3* points = curve->points.data();
    for (size_t i = 0; i < n; ++i) points[i] = inputPoints[i];
    // Each point comes from the one n places earlier, so the steps add up from copy to copy and j
    // must rise.
    for (size_t j = n; j < total; ++j) points[j] = TransformPoint(points[j - n], stepMatrix);
    std::fill(curve->pickFlags.begin(), curve->pickFlags.end(), 0);
    return;
  }
  std::vector<Vec3> points(total);
  for (size_t i = 0; i < n; ++i) points[i] = inputPoints[i];
  for (size_t j = n; j < total; ++j) points[j] = TransformPoint(points[j - n], stepMatrix);
  SetCurvePoints(points);
}

CExtendCurveTool* CreateTransformCurveTool(int copies, const Matrix4& matrix, int edit) {
  auto* tool = MakeTool<CExtendCurveTool>();
  InstallBaseTool(tool);
  tool->copyCount = copies;
  tool->newCurveClosed = 0;
  // Only a placeholder: BeginSymmetry replaces it with the world form of stepParameters.
  tool->stepMatrix = kIdentityMatrix;
  tool->stepParameters = matrix;
  tool->editMode = edit;
  tool->commandId = 7010;
  ShowStatusById(edit ? 10093 : 10084);
  return tool;
}

Matrix4 ViewStepOfTransform(const Matrix4& m) { return ViewFrame::OfCurrentView().StepToView(m); }

namespace {

CExtendCurveTool* NewStepTool(int copies, const Matrix4& step, int closed, int commandId) {
  auto* tool = MakeTool<CExtendCurveTool>();
  InstallBaseTool(tool);
  tool->newCurveClosed = closed;
  tool->copyCount = copies;
  tool->stepMatrix = kIdentityMatrix;
  tool->stepParameters = step;
  tool->commandId = commandId;
  return tool;
}

}  // namespace

// Here `edit` only selects the command id for the parameters; the Adjust command sets editMode
// itself.
CExtendCurveTool* CreateExtendCurveTool(int edit) {
  Matrix4 step;
  if (!ExtendParameters(&g_extendCount, &g_extendVector, &step, edit ? 7035 : 7005, 0)) return nullptr;
  return NewStepTool(g_extendCount, step, 0, 7005);
}

CExtendCurveTool* CreateRevolveCurveTool(int edit) {
  Matrix4 step;
  int full = 1;
  if (!RevolveParameters(&g_revolveCount, &g_revolveDegree, &full, &g_revolveAxis, &g_revolveClockwise, &step,
                         edit ? 7036 : 7006, 0))
    return nullptr;
  // `full` is passed on as the closed flag of new curves.
  return NewStepTool(g_revolveCount, step, full, 7006);
}

void ExtendCurveCommand() {
  if (CreateExtendCurveTool(0)) ShowStatusById(10082);
}
void RevolveCurveCommand() {
  if (CreateRevolveCurveTool(0)) ShowStatusById(10083);
}
// The null check matters, as no tool is made when the parameters are refused.
void AdjustExtendCurveCommand() {
  if (CExtendCurveTool* tool = CreateExtendCurveTool(1)) {
    ShowStatusById(10082);
    tool->editMode = 1;
    ShowStatusById(10091);
  }
}
void AdjustRevolveCurveCommand() {
  if (CExtendCurveTool* tool = CreateRevolveCurveTool(1)) {
    ShowStatusById(10083);
    tool->editMode = 1;
    ShowStatusById(10092);
  }
}

namespace {
void RunTransformCurve(int edit) {
  CTransformDialog& dialog = g_curveTransformDialog.Get(2);
  if (dialog.DoModal() != kIdOk) return;
  ReturnToPickTool();
  // The step is put into the terms of the view current now, and BeginSymmetry later turns it back
  // with the view in which the curve is started.
  CreateTransformCurveTool(dialog.count, ViewStepOfTransform(BuildTransformMatrix(dialog.operations, dialog.numbers)),
                           edit);
}
}  // namespace

void TransformCurveCommand() { RunTransformCurve(0); }
void AdjustTransformCurveCommand() { RunTransformCurve(1); }

// The commands.

namespace {

template <typename T, typename... Args>
void StartCurveTool(int prompt, Args... args) {
  InstallBaseTool(MakeTool<T>(args...));
  ShowStatusById(prompt);
}

void EnterEditMode(int prompt) {
  // Reaches the tool just installed in slot 0. Its editMode makes the next click pick a curve.
  if (auto* tool = dynamic_cast<CPointInputTool*>(GetTool(0))) tool->editMode = 1;
  ShowStatusById(prompt);
}

}  // namespace

void SimpleCurveCommand() { StartCurveTool<CPointInputTool>(10077); }
void VerticalMirrorCurveCommand() { StartCurveTool<CMirrorCurveTool>(10078, 0); }
void HorizontalMirrorCurveCommand() { StartCurveTool<CMirrorCurveTool>(10079, 1); }
void Revolve180CurveCommand() { StartCurveTool<CMirrorCurveTool>(10080, 2); }
void CycleCurveCommand() { StartCurveTool<CCycleCurveTool>(10081); }

// Installs the ordinary tool first and then switches it to editing, so the second prompt is shown
// last.
void AdjustSimpleCurveCommand() {
  SimpleCurveCommand();
  EnterEditMode(10086);
}
void AdjustVerticalMirrorCurveCommand() {
  VerticalMirrorCurveCommand();
  EnterEditMode(10087);
}
void AdjustHorizontalMirrorCurveCommand() {
  HorizontalMirrorCurveCommand();
  EnterEditMode(10088);
}
void AdjustRevolve180CurveCommand() {
  Revolve180CurveCommand();
  EnterEditMode(10089);
}
void AdjustCycleCurveCommand() {
  CycleCurveCommand();
  EnterEditMode(10090);
}
