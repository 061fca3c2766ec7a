/*
 * Turns mouse gestures into picks of objects, T-lines or CVs. A press starts a band, or a lasso
 * with Ctrl; moves extend it, and the release runs a pick pass over the region and toggles the
 * hits. Shift or CV mode sends the release to the CVs of shown objects on editable layers instead.
 * Each release that picks opens an undo step before it changes anything, and a double click with
 * the right button held clears picks.
 */
#include "tools/input/pick_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/layer_table.h"
#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/kit/current_view.h"
#include "tools/kit/cv_picks.h"
#include "platform/messages.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/tool_services.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

namespace {

// Accepts null. Any state other than shown becomes shown, so the same object toggled twice ends up
// unpicked.
void TogglePicked(CSceneObject* object) {
  if (!object) return;
  RecordUndo(object, kUndoSavedCopy);
  object->state = object->state == kStateShown ? kStatePicked : kStateShown;
}

// Toggles the last hit of a click, every hit of a rectangle or lasso.
void ToggleHits(int n, bool click) {
  // A click needs n of at least 1, since it reads hit n - 1; the loop below copes with zero hits.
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
  std::snprintf(text, sizeof text, "%s (%d %s)", picking.c_str(), count, picked.c_str());
  ShowStatusText(text);
}

// Picked objects on layers that are not editable are left out of the count.
int CountPickedObjects() {
  const std::vector<CSceneObject*> picked = PickedObjects();
  return static_cast<int>(
      std::count_if(picked.begin(), picked.end(), [](CSceneObject* object) { return IsLayerEditable(object->layer); }));
}

// Every shown object on an editable layer, the ones whose CVs a CV pick works on.
template <typename Visit>
void ForEachCvCandidate(Visit visit) {
  ForEachObject(kStateShown, 0, [&](CSceneObject* object) {
    if (IsLayerEditable(object->layer)) visit(object);
  });
}

}  // namespace

CInteractiveTool* CreatePickTool() {
  ShowStatusById(10040);
  auto* tool = MakeTool<CPickTool>(0);
  tool->lasso.lastPoint = Vec3();
  return tool;
}

void PickCvCommand() {
  ShowStatusById(10041);
  InstallBaseTool(MakeTool<CPickTool>(1));
}

void PickTLineCommand() {
  InstallBaseTool(MakeTool<CPickTLineTool>());
  ShowStatusById(10042);
}

void CPickToolBase::OnLButtonDown(uint32_t flags, int x, int y) {
  // Ends a band still running from before, so that a Ctrl press leaves only the lasso active.
  band.End();
  if (flags & kMkControl) {
    lasso.Press(x, y);
    return;
  }
  band.Press(x, y);
}

void CPickToolBase::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0) return;
  if (band.Running()) band.MoveTo(x, y);
  else if (lasso.Running()) lasso.MoveTo(x, y);
}

void CPickToolBase::DrawFeedback(uint32_t state) { band.Draw(state); }

void CPickToolBase::Undo() { UndoWithMessage(); }
void CPickToolBase::Redo() { RedoWithMessage(); }

// The region has to be set before the pickable objects are drawn, and EndPick then gives the
// number of hits that GetPickHit can read. The lasso's points are read here, so callers clear the
// lasso only afterwards. Type 0 sets no type limit.
int CPickToolBase::PickPass(bool click, int type) {
  PrepareCurrentView();
  if (lasso.Running()) {
    SetLassoPick(lasso.Count(), lasso.points.data());
  } else {
    if (click) PickAtPoint(band.rect[0], band.rect[1]);
    else SetPickRect(band.rect[0], band.rect[1], band.rect[2], band.rect[3]);
    BeginPick();
  }
  DrawPickableObjects(type);
  return EndPick();
}

void CPickTool::OnLButtonUp(uint32_t flags, int, int) {
  if (lasso.Running()) LassoPick(flags);
  else if (band.Running()) RectanglePick(flags);
}

void CPickTool::RectanglePick(uint32_t flags) {
  const bool click = band.Finish();
  BeginUndoStep();
  if (!cvMode && !(flags & kMkShift)) {
    const int n = PickPass(click, 0);
    // A miss changes nothing: the earlier picks stay.
    if (n == 0) return;
    ToggleHits(n, click);
    RedrawAllViews();
    ShowPickedCount(CountPickedObjects());
    return;
  }
  const int* rect = band.rect;
  // The region grows by 2 pixels on each side, so a click can catch a CV too: corners that
  // coincide at (100, 80) give 98 to 102 by 78 to 82.
  const int left = rect[0] - 2, top = rect[1] - 2, right = rect[2] + 2, bottom = rect[3] + 2;
  PrepareCurrentView();
  // Taken once, while the clicked view is current; the loop over the views below reuses it, so the
  // same region is tested for each view.
  const Matrix4 composed = GetComposedMatrix();
  ForEachCvCandidate([&](CSceneObject* object) { PickCvsInRect(object, left, top, right, bottom, composed, object->layer, 1); });
  // The CVs inside are marked in every view of the model.
  ForEachViewOfCurrentModel([&] {
    ForEachCvCandidate(
        [&](CSceneObject* object) { PickCvsInRect(object, left, top, right, bottom, composed, object->layer, 0); });
  });
  RefreshAllViews(kRefreshSaveAndShow);
  band.Clear();
}

void CPickTool::LassoPick(uint32_t flags) {
  RefreshCurrentView(kRefreshToggle);
  BeginUndoStep();
  // Fewer than two points enclose nothing, so the gesture is dropped.
  if (LassoCount() < 2) {
    lasso.Clear();
    return;
  }
  if (!cvMode && !(flags & kMkShift)) {
    const int n = PickPass(false, 0);
    lasso.Clear();
    if (n == 0) return;
    ToggleHits(n, false);
    RedrawAllViews();
    // The count follows every pick, as after a click or a band.
    ShowPickedCount(CountPickedObjects());
    return;
  }
  PrepareCurrentView();
  // The bounds start inside out so that the first point replaces them. Points are stored as
  // triples, of which x and y are used: (10, 40) and (30, 20) give left 10, top 20, right 30,
  // bottom 40.
  int left = 1874919424, top = 1874919424, right = -1874919424, bottom = -1874919424;
  const int count = LassoCount();
  for (int i = 0; i < count; ++i) {
    const int x = TruncatePixel(lasso.points[3 * i]);
    const int y = TruncatePixel(lasso.points[3 * i + 1]);
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  const Matrix4 composed = GetComposedMatrix();
  PickLasso prepared(count, lasso.points.data(), left, top, right, bottom);
  ForEachCvCandidate([&](CSceneObject* object) { PickCvsInLasso(object, prepared, composed, object->layer, 1); });
  // Cleared only after the loop, because the prepared lasso was built from a pointer to these
  // points.
  lasso.Clear();
  RefreshAllViews(kRefreshSaveAndShow);
  RedrawAllViews();
}

void CPickTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if (!(flags & kMkRButton)) return;
  band.Clear();
  BeginUndoStep();
  if (!cvMode && !(flags & kMkShift)) {
    // PickedObjects returns its own list, so changing states does not disturb the loop. T-lines
    // keep their pick; CPickTLineTool releases those.
    for (CSceneObject* object : PickedObjects()) {
      if (object->TypeCode() == kTypeTLine) continue;
      RecordUndo(object, kUndoSavedCopy);
      object->state = kStateShown;
    }
    RedrawAllViews();
    ShowPickedCount(0);
    return;
  }
  // Unlike picking, clearing has no layer test, so CVs on layers that are not editable are
  // released too.
  ForEachObject(kStateShown, 0, [](CSceneObject* object) { ClearCvPicks(object, 1, 0); });
  RedrawAllViews();
  band.Clear();
  RefreshAllViews(kRefreshSaveAndShow);
}

void CPickTLineTool::OnLButtonUp(uint32_t, int, int) {
  if (lasso.Running()) {
    RefreshCurrentView(kRefreshToggle);
    BeginUndoStep();
    if (LassoCount() < 2) {
      lasso.Clear();
      return;
    }
    const int n = PickPass(false, kTypeTLine);
    lasso.Clear();
    // With no hits this does nothing, so the lasso needs no early return as the band has below.
    ToggleHits(n, false);
    RedrawAllViews();
    return;
  }
  if (!band.Running()) return;
  const bool click = band.Finish();
  BeginUndoStep();
  const int n = PickPass(click, kTypeTLine);
  if (n == 0) return;
  ToggleHits(n, click);
  RedrawAllViews();
}

void CPickTLineTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if (!(flags & kMkRButton)) return;
  BeginUndoStep();
  // The counterpart of CPickTool's double click: only T-lines are released, and other picked
  // objects stay picked.
  for (CSceneObject* object : PickedObjects(kTypeTLine)) {
    RecordUndo(object, kUndoSavedCopy);
    object->state = kStateShown;
  }
  RedrawAllViews();
}
