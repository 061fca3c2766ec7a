/*
 * Turns mouse gestures into picks of objects or control points. A press starts either a rectangle
 * or, with Ctrl, a lasso; moves extend it, and the release opens an undo step and runs the pick.
 * Object picks go through one shared pick pass whose hits are then toggled between shown and
 * picked, while control-point picks test the candidates directly against a pixel box or the lasso
 * polygon. The flags rectDragging and lassoRunning carry the gesture from press to release, and
 * the lasso points must stay in place until the pick has read them.
 */
#include "tools/pick_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/current_view.h"
#include "tools/cv_picks.h"
#include "tools/tool_services.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

// These bits match the Windows mouse-message key flags, where bit 1 is the left button.
constexpr uint32_t kFlagRight = 2;
constexpr uint32_t kFlagShift = 4;
constexpr uint32_t kFlagCtrl = 8;

void RefreshCurrentCamera(int mode) {
  if (g_currentCamera) g_currentCamera->Refresh(mode);
}

// The undo copy is taken before the state changes, so it holds the state to go back to. Any state
// other than shown becomes shown.
void TogglePicked(CSceneObject* object) {
  if (!object) return;
  RecordUndo(object, kUndoSavedCopy);
  object->state = object->state == kStateShown ? kStatePicked : kStateShown;
}

// Toggles the last hit of a click, every hit of a rectangle or lasso.
void ToggleHits(int n, bool click) {
  // Index n - 1 needs at least one hit, so click callers return early when the pass finds none.
  // Zero hits are harmless for a rectangle or lasso, since the loop does not run.
  if (click) {
    TogglePicked(GetPickHit(n - 1));
    return;
  }
  for (int i = 0; i < n; ++i) TogglePicked(GetPickHit(i));
}

void ShowPickedCount(int count) {
  char text[256];
  const std::string picking = GetUIString(10040);
  const std::string picked = GetUIString(10138);
  // snprintf cuts text longer than 255 characters instead of overrunning the buffer.
  std::snprintf(text, sizeof text, "%s (%d %s)", picking.c_str(), count, picked.c_str());
  ShowStatusText(text);
}

// Picked objects on layers that are not editable are left out of the number shown to the user.
int CountPickedObjects() {
  int count = 0;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, kStatePicked, 0)) {
    if (IsLayerEditable(object->layer)) ++count;
  }
  return count;
}

// Every shown object on an editable layer, the ones whose CVs a CV pick works on.
template <typename Visit>
void ForEachCvCandidate(Visit visit) {
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, kStateShown, 0)) {
    if (IsLayerEditable(object->layer)) visit(object);
  }
}

}  // namespace

// Hands the new tool to the caller without installing it; the two commands below install theirs
// themselves.
CInteractiveTool* CreatePickTool() {
  ShowStatusById(10040);
  auto* tool = new CPickTool(0);
  tool->lastLassoPoint = Vec3();
  return tool;
}

void PickCvCommand() {
  ShowStatusById(10041);
  InstallBaseTool(new CPickTool(1));
}

void PickTLineCommand() {
  InstallBaseTool(new CPickTLineTool());
  ShowStatusById(10042);
}

void CPickToolBase::OnLButtonDown(uint32_t flags, int x, int y) {
  // Cleared first so that a Ctrl press, which returns early, cannot leave an older rectangle
  // active beside the lasso.
  rectDragging = 0;
  if (flags & kFlagCtrl) {
    lasso.clear();
    lasso.reserve(3 * 256);
    lasso.insert(lasso.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
    lassoRunning = true;
    clamp[0] = x;
    clamp[1] = y;
    RefreshAllViews(1);
    PrepareCurrentView();
    // The press in model space is the start of the first lasso segment, which the first accepted
    // move draws.
    lastLassoPoint = TransformPoint(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f), GetInverseComposedMatrix());
    return;
  }
  rect[0] = rect[2] = x;
  rect[1] = rect[3] = y;
  if (g_currentCamera) {
    const int32_t* v = g_currentCamera->viewport;
    clamp[0] = v[0];
    clamp[1] = v[1];
    // The limits are inclusive pixels: a viewport starting at 100 and 400 wide ends at 499.
    clamp[2] = v[0] + v[2] - 1;
    clamp[3] = v[1] + v[3] - 1;
  }
  RefreshCurrentCamera(1);
  rectDragging = 1;
}

void CPickToolBase::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & 1) == 0) return;
  if (rectDragging) {
    // std::clamp needs its low bound not above its high one. For a viewport at 0 with width 0 the
    // upper limit is -1, and the max raises it to 0.
    x = std::clamp(x, clamp[0], std::max(clamp[0], clamp[2]));
    y = std::clamp(y, clamp[1], std::max(clamp[1], clamp[3]));
    // The corner changes between two refreshes, so the first still sees the old band and the
    // second the new one.
    RefreshCurrentCamera(0);
    rect[2] = x;
    rect[3] = y;
    RefreshCurrentCamera(0);
    return;
  }
  if (!lassoRunning) return;
  // Drops a move of under 2 pixels in both directions: after (100, 100), (101, 101) is skipped and
  // (102, 100) kept. The distance is measured from the last kept pixel, so a slow drag still adds
  // points.
  if (std::abs(x - clamp[0]) < 2 && std::abs(y - clamp[1]) < 2) return;
  // Grows by room for 256 more points at a time.
  if (lasso.size() == lasso.capacity()) lasso.reserve(lasso.capacity() + 3 * 256);
  lasso.insert(lasso.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
  clamp[0] = x;
  clamp[1] = y;
  // The lasso is drawn straight into the view, not as feedback: the release's restore erases it.
  const uint32_t pen = SetPenColor(0xFF0000);
  PrepareCurrentView();
  const Vec3 p = TransformPoint(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f), GetInverseComposedMatrix());
  BeginPrimitive(1);
  AddVertex(lastLassoPoint);
  AddVertex(p);
  EndPrimitive();
  SetPenColor(pen);
  lastLassoPoint = p;
  if (g_currentCamera) g_currentCamera->PresentWindowImage();
}

void CPickToolBase::DrawFeedback(uint32_t state) {
  if (rectDragging && state == 1) DrawScreenRect(rect[0], rect[1], rect[2], rect[3]);
}

void CPickToolBase::Undo() { UndoWithMessage(); }
void CPickToolBase::Redo() { RedoWithMessage(); }

// A click returns before the corners are sorted or widened. For a drag from (10, 80) to (10, 20),
// sorting gives y 20 to 80 and widening gives x 8 to 12. Both sides cannot be equal past the click
// test, so one branch is enough.
bool CPickToolBase::FinishRectangle() {
  RefreshCurrentCamera(0);
  rectDragging = 0;
  if (rect[0] == rect[2] && rect[1] == rect[3]) return true;
  if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
  if (rect[1] > rect[3]) std::swap(rect[1], rect[3]);
  if (rect[0] == rect[2]) {
    rect[0] -= 2;
    rect[2] += 2;
  } else if (rect[1] == rect[3]) {
    rect[1] -= 2;
    rect[3] += 2;
  }
  return false;
}

// Finds hits by drawing the pickable objects of the given type between the pick setup and EndPick.
// The choice of setup rests on lassoRunning, so EndLasso may be called only afterwards.
int CPickToolBase::PickPass(bool click, int type) {
  PrepareCurrentView();
  if (lassoRunning) {
    SetLassoPick(LassoCount(), lasso.data());
  } else {
    if (click) PickAtPoint(rect[0], rect[1]);
    else SetPickRect(rect[0], rect[1], rect[2], rect[3]);
    BeginPick();
  }
  DrawPickableObjects(type);
  return EndPick();
}

void CPickToolBase::EndLasso() {
  lassoRunning = false;
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<float>().swap(lasso);
}

void CPickTool::OnLButtonUp(uint32_t flags, int, int) {
  if (lassoRunning) LassoPick(flags);
  else if (rectDragging) RectanglePick(flags);
}

void CPickTool::RectanglePick(uint32_t flags) {
  const bool click = FinishRectangle();
  BeginUndoStep();
  if (!cvMode && !(flags & kFlagShift)) {
    const int n = PickPass(click, 0);
    // An empty pick leaves the picked objects and the status text as they were.
    if (n == 0) return;
    ToggleHits(n, click);
    RedrawAllViews();
    ShowPickedCount(CountPickedObjects());
    return;
  }
  // The margin of 2 pixels gives a click an area: a click at (50, 60) tests x 48 to 52 and y 58 to
  // 62.
  const int left = rect[0] - 2, top = rect[1] - 2, right = rect[2] + 2, bottom = rect[3] + 2;
  PrepareCurrentView();
  // Copied once from the view the drag was made in and used for every view below, because the
  // rectangle's pixels belong to that view.
  const Matrix4 composed = GetComposedMatrix();
  ForEachCvCandidate([&](CSceneObject* object) { PickCvsInRect(object, left, top, right, bottom, composed, object->layer, 1); });
  // The CVs inside are marked in every view of the model.
  ForEachViewOfCurrentModel([&] {
    ForEachCvCandidate(
        [&](CSceneObject* object) { PickCvsInRect(object, left, top, right, bottom, composed, object->layer, 0); });
  });
  RefreshAllViews(2);
  std::fill(std::begin(rect), std::end(rect), 0);
}

void CPickTool::LassoPick(uint32_t flags) {
  RefreshCurrentCamera(0);
  BeginUndoStep();
  // Ctrl and a click without enough movement leave a single point, which encloses nothing.
  if (LassoCount() < 2) {
    EndLasso();
    return;
  }
  if (!cvMode && !(flags & kFlagShift)) {
    const int n = PickPass(false, 0);
    EndLasso();
    if (n == 0) return;
    ToggleHits(n, false);
    RedrawAllViews();
    // The count follows every pick, as after a click or a band.
    ShowPickedCount(CountPickedObjects());
    return;
  }
  PrepareCurrentView();
  // The box starts inside out, so the first point sets all four sides. Points (10, 40), (30, 20)
  // and (25, 60) give left 10, top 20, right 30, bottom 60.
  int left = 1874919424, top = 1874919424, right = -1874919424, bottom = -1874919424;
  const int count = LassoCount();
  for (int i = 0; i < count; ++i) {
    const int x = TruncatePixel(lasso[3 * i]);
    const int y = TruncatePixel(lasso[3 * i + 1]);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  const Matrix4 composed = GetComposedMatrix();
  ForEachCvCandidate([&](CSceneObject* object) {
    PickCvsInLasso(object, count, lasso.data(), left, top, right, bottom, composed, object->layer, 1);
  });
  // Only now may the points go, since the loop above reads them through lasso.data().
  EndLasso();
  RefreshAllViews(2);
  RedrawAllViews();
}

// Unpicks everything this tool works on: objects in object mode, control points in CV mode or with
// Shift. It acts only when the right-button flag is set.
void CPickTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if (!(flags & kFlagRight)) return;
  std::fill(std::begin(rect), std::end(rect), 0);
  BeginUndoStep();
  if (!cvMode && !(flags & kFlagShift)) {
    CSceneObject* cursor = nullptr;
    while (CSceneObject* object = NextObject(&cursor, kStatePicked, 0)) {
      // T-Lines stay picked here; CPickTLineTool has its own handler that releases them.
      if (object->TypeCode() == kTypeTLine) continue;
      RecordUndo(object, kUndoSavedCopy);
      object->state = kStateShown;
    }
    RedrawAllViews();
    ShowPickedCount(0);
    return;
  }
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, kStateShown, 0)) ClearCvPicks(object, 1, 0);
  RedrawAllViews();
  std::fill(std::begin(rect), std::end(rect), 0);
  RefreshAllViews(2);
}

// Follows the same course as CPickTool, but the pass is limited to T-Lines, Shift has no effect
// and no count is shown.
void CPickTLineTool::OnLButtonUp(uint32_t, int, int) {
  if (lassoRunning) {
    RefreshCurrentCamera(0);
    BeginUndoStep();
    if (LassoCount() < 2) {
      EndLasso();
      return;
    }
    const int n = PickPass(false, kTypeTLine);
    EndLasso();
    ToggleHits(n, false);
    RedrawAllViews();
    return;
  }
  if (!rectDragging) return;
  const bool click = FinishRectangle();
  BeginUndoStep();
  const int n = PickPass(click, kTypeTLine);
  if (n == 0) return;
  ToggleHits(n, click);
  RedrawAllViews();
}

void CPickTLineTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if (!(flags & kFlagRight)) return;
  BeginUndoStep();
  CSceneObject* cursor = nullptr;
  // The type filter leaves other picked objects alone, the counterpart of the skip in CPickTool.
  while (CSceneObject* object = NextObject(&cursor, kStatePicked, kTypeTLine)) {
    RecordUndo(object, kUndoSavedCopy);
    object->state = kStateShown;
  }
  RedrawAllViews();
}
