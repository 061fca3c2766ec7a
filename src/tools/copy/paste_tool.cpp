/*
 * Carries the picked objects from the design into a private template list and turns mouse drags
 * into placed copies of it. CutPasteCommand builds the list and hands it to the tool; Press
 * chooses the drag, OnMouseMove updates dragMatrix or shapeMatrix, and Release alone applies the
 * result to real objects. Matrices act on row vectors, so products read left to right: accumulated
 * shape, shape of the running drag, then position. The tool's lastPaste, pasteMatrix and placement
 * are mirrored in g_pasteState, which must be recorded for undo before it changes and read back
 * after Undo or Redo.
 */
#include "tools/copy/paste_tool.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/moving_set.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/view_camera.h"

CPasteStateObject g_pasteState;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

void ResetPasteState() {
  g_pasteState.lastPaste = nullptr;
  g_pasteState.axisFrame = kIdentityMatrix;
  g_pasteState.placement = kIdentityMatrix;
  g_pasteState.state = kStateShown;
}
// The variable exists only for its initialiser, which registers the reset while the program's
// statics are set up.
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetPasteState);

// The axis of a constrained point: a tentative -1 - a stands for axis a.
int AxisOf(int constraint) { return constraint < 0 ? -1 - constraint : constraint; }

// Values show with six significant digits at most, and a long UI string is cut to fit the buffer
// instead of overrunning it.
std::string StatusValue(int id, double value) {
  char text[96];
  std::snprintf(text, sizeof text, "%s... %g", GetUIString(id).c_str(), value);
  return text;
}

}  // namespace

// --- The state object

int CPasteStateObject::TypeCode() const { return kTypeNone; }

void CPasteStateObject::Draw(int) {}

// The caller owns the copy, but lastPaste is copied as a bare pointer: a saved state names the
// drop's object and does not own it.
CSceneObject* CPasteStateObject::Clone() const {
  auto* copy = new CPasteStateObject();
  copy->CopyPlacedFields(*this);
  copy->lastPaste = lastPaste;
  return copy;
}

// An exchange loses neither side, so a second swap restores both. Another object type or the
// object itself is left alone.
void CPasteStateObject::SwapContents(CSceneObject* other) {
  auto* state = dynamic_cast<CPasteStateObject*>(other);
  if (!state || state == this) return;
  SwapPlacedFields(*state);
  std::swap(lastPaste, state->lastPaste);
}

// --- The tool

CCutPasteTool::CCutPasteTool(const ToolKey& key, CSceneObject* templates)
    : CInteractiveTool(key, kToolBase), pasteTemplates(templates), dragMatrix(Matrix4()) {
  // A new tool has no drop yet, so the shared state must forget the previous tool's. pasteMatrix
  // already holds its identity default here, because members are initialised before the
  // constructor body.
  g_pasteState.lastPaste = nullptr;
  g_pasteState.axisFrame = pasteMatrix;
  g_pasteState.placement = kIdentityMatrix;
  g_depthReadback = 1;
}

CCutPasteTool::~CCutPasteTool() { DestroyList(pasteTemplates); }

void CCutPasteTool::TransformLastDrop(const Matrix4& m) {
  // The drop moves whole, picked again.
  std::vector<CSceneObject*> drop;
  // A drop has no list of its own: it is everything from lastPaste to the end of the chain.
  // Members with a negative state are out of the design and stay untouched.
  for (CSceneObject* object = lastPaste; object; object = object->next) {
    if (object->state < 0) continue;
    // The state is set before ApplyMatrixRule runs, so the objects it works on no longer carry the
    // working state kStateDragged.
    object->state = kStatePicked;
    drop.push_back(object);
  }
  ApplyMatrixRule(drop, kUndoSavedCopy, [&](const CSceneObject*) { return m; });
}

int CCutPasteTool::CommandId() { return 4000; }
void CCutPasteTool::OnLButtonDblClk(uint32_t, int, int) {}
void CCutPasteTool::OnRButtonDblClk(uint32_t, int, int) {}
void CCutPasteTool::OnLButtonDown(uint32_t flags, int x, int y) { Press(1, flags, x, y); }
void CCutPasteTool::OnRButtonDown(uint32_t flags, int x, int y) { Press(2, flags, x, y); }
void CCutPasteTool::OnLButtonUp(uint32_t, int, int) { Release(1); }
void CCutPasteTool::OnRButtonUp(uint32_t, int, int) { Release(2); }

// Only the first object is tested; it stands for the whole drop.
bool CCutPasteTool::LastDropLive() const { return lastPaste && lastPaste->state > 0; }

void CCutPasteTool::SetDropState(int32_t from, int32_t to) {
  for (CSceneObject* object = lastPaste; object; object = object->next)
    if (object->state == from) object->state = to;
}

void CCutPasteTool::CancelDrag() {
  if (dragMode == 0 && !drag.Running()) return;
  // Before anything reloads or clears lastPaste: the drop comes back as it was, picked.
  SetDropState(kStateDragged, kStatePicked);
  drag.End();
  g_drawContext.dragList = nullptr;
  dragMode = 0;
}

// Draws just the drop's objects in pick mode, each announced as candidate before its Draw so that
// a hit can be credited to it. Shaded modes are drawn as mode 0.
bool CCutPasteTool::PickLastDrop(int x, int y) {
  PrepareCurrentView();
  const int mode = CurrentRenderMode();
  PickAtPoint(x, y);
  BeginPick();
  for (CSceneObject* object = lastPaste; object; object = object->next) {
    if (object->state < 0) continue;
    SetPickCandidate(object);
    object->Draw(mode >= kRenderFastShading ? 0 : mode);
  }
  return EndPick() > 0;
}

// Below fast shading the result is a pure translation, so a surface orientation left in dragMatrix
// by an earlier shaded drag is dropped. Starting from the old position carries over whatever
// SnapViewPoint leaves unchanged. From fast shading up, the whole frame comes from the surface
// under the cursor.
void CCutPasteTool::FollowCursor(int x, int y) {
  const int sx = x + grabOffset[0], sy = y + grabOffset[1];
  if (CurrentRenderMode() < kRenderFastShading) {
    Vec3 p(dragMatrix[12], dragMatrix[13], dragMatrix[14]);
    SnapViewPoint(p, sx, sy);
    dragMatrix = TranslationMatrix(p);
  } else {
    SurfaceFrameAtScreenPoint(dragMatrix, sx, sy);
  }
}

void CCutPasteTool::ShowTemplates() {
  if (CurrentRenderMode() > kRenderFastShading) {
    RefreshAllViews(kRefreshToggle);
    return;
  }
  // The list stands for these redraws only: the templates are the tool's and go with it. Every view
  // of the design is drawn now, while the list stands.
  const Matrix4 saved = g_drawContext.dragMatrix;
  g_drawContext.dragList = pasteTemplates;
  // With placement a scale of 2, shapeMatrix a scale of 1.5 and dragMatrix a shift of 10 along x,
  // the template point (1, 0, 0) goes to 2, then 3, then 13. DrawFeedback must use the same
  // product, or shaded and wire-frame views would disagree.
  g_drawContext.dragMatrix = MultiplyMatrix4(MultiplyMatrix4(g_pasteState.placement, shapeMatrix), dragMatrix);
  if (CSceneModel* model = g_currentCamera->model) {
    while (CViewCamera* camera = model->NextViewCamera()) camera->Redraw();
  }
  g_drawContext.dragList = nullptr;
  g_drawContext.dragMatrix = saved;
  PrepareCurrentView();
}

void CCutPasteTool::RedrawTemplateArea(const Matrix4& m) {
  Vec3 min, max;
  EmptyBoundingBox(min, max);
  for (CSceneObject* object = pasteTemplates; object; object = object->next) {
    Vec3 lo, hi;
    object->GetBoundingBox(lo, hi, m);
    MergeBoundingBox(min, max, lo, hi);
  }
  // An empty box has min above max, so without templates nothing is redrawn.
  if (min.x <= max.x) RedrawBoxArea(min, max);
}

void CCutPasteTool::Press(int button, uint32_t flags, int x, int y) {
  if (!g_currentCamera) return;
  const bool shift = (flags & kMkShift) != 0;
  int mode = 0;
  if (button == 1) {
    mode = shift ? 2 : 1;
  } else if (shift && dragMode == 0) {
    mode = 3;
  } else {
    // Right without Shift cancels a move drag; anything else on the right button does nothing.
    if (!shift && dragMode == 1) {
      CancelDrag();
      RedrawAllViews();
    }
    return;
  }
  // A press while another drag runs ends that one first, with its drop back in the design.
  CancelDrag();
  // Release reads a null lastPaste as a request for new copies. The earlier drop stays in the
  // design, and g_pasteState goes on naming it until the release.
  if (mode == 1) lastPaste = nullptr;
  dragMode = mode;

  PrepareCurrentView();
  drag.Begin(button, x, y, ToolDrag::kWireFrameOnly);
  grabOffset[0] = grabOffset[1] = 0;
  shapeMatrix = kIdentityMatrix;
  BeginUndoStep();

  bool hit = false;
  // A hit turns a size or turn drag into a move. Mode 1 never gets here, as it has just cleared
  // lastPaste.
  if (dragMode != 1 && LastDropLive() && PickLastDrop(x, y)) {
    hit = true;
    PrepareCurrentView();
    const Vec3 base = TransformPoint(Vec3(pasteMatrix[12], pasteMatrix[13], pasteMatrix[14]), GetComposedMatrix());
    // Keeps the drop from jumping to the cursor. With the base point at pixel (240, 180) and the
    // press at (250, 175) the offset is (-10, 5), so a cursor at (260, 175) puts the base at (250,
    // 180).
    grabOffset[0] = static_cast<int>(std::lround(base.x)) - x;
    grabOffset[1] = static_cast<int>(std::lround(base.y)) - y;
    for (CSceneObject* object = lastPaste; object; object = object->next)
      if (object->state >= 0) object->state = kStateDragged;
    if (CurrentRenderMode() > kRenderFastShading) RedrawTemplateArea(MultiplyMatrix4(g_pasteState.placement, pasteMatrix));
    dragMode = 1;
  }
  if (dragMode == 1) {
    // A grabbed drop starts from its own frame. A new drop starts from where the previous drag
    // left dragMatrix, which is the origin the first time.
    dragMatrix = hit ? pasteMatrix : dragMatrix;
    FollowCursor(x, y);
    ShowTemplates();
    return;
  }
  if (!LastDropLive()) return;  // a Shift drag without an earlier drop does nothing
  // For sizing and turning the position stays at the last drop's frame; from here only shapeMatrix
  // changes.
  dragMatrix = pasteMatrix;
  SnapConstrainedPoint(anchorPoint, x, y, 1);
  dragVector = Vec3();
  SetDropState(kStatePicked, kStateDragged);
  if (CurrentRenderMode() > kRenderFastShading) RedrawTemplateArea(MultiplyMatrix4(g_pasteState.placement, pasteMatrix));
  ShowTemplates();
}

void CCutPasteTool::OnMouseMove(uint32_t, int x, int y) {
  if (dragMode == 0 || !g_currentCamera) return;
  if (dragMode != 1 && !LastDropLive()) return;
  drag.Follow(x, y);
  PrepareCurrentView();
  // This toggle has to come before the matrices change, because DrawFeedback reads them as they
  // stand; ShowTemplates toggles again with the new ones.
  if (CurrentRenderMode() > kRenderFastShading) RefreshAllViews(kRefreshToggle);
  if (dragMode == 1) {
    FollowCursor(x, y);
    ShowTemplates();
    return;
  }
  Vec3 p;
  const int axis = AxisOf(SnapConstrainedPoint(p, x, y, 0));
  dragVector = SubtractVec3(p, anchorPoint);
  const double g = SnapStep(0);
  // Without a definite axis, or with a snap step of 0, shapeMatrix keeps its last value; the test
  // also guards the divisions by g.
  if (axis >= 0 && axis < 3 && g > 0.0) {
    const double along = PointAxis(dragVector, axis);
    if (dragMode == 2) {
      // Each snap step along the axis adds 5 percent: 10 steps give 1.5, and -10 steps give 0.5.
      // The absolute value keeps the factor from turning negative and mirroring the drop.
      const float s = static_cast<float>(std::fabs(along * 0.05 / g + 1.0));
      shapeMatrix = kIdentityMatrix;
      shapeMatrix[0] = shapeMatrix[5] = shapeMatrix[10] = s;
      ShowStatusText(StatusValue(10052, s));
    } else {
      // Half a degree for each snap step, so 90 steps turn the drop by 45 degrees.
      const double degrees = along * 0.5 / g;
      shapeMatrix = EulerRotation(0.0f, 0.0f, static_cast<float>(degrees * kDegreesToRadians));
      ShowStatusText(StatusValue(10053, degrees));
    }
  }
  ShowTemplates();
}

void CCutPasteTool::Release(int button) {
  // Only the button that began the drag can end it.
  if (dragMode == 0 || drag.Button() != button) return;
  drag.End();
  const int mode = dragMode;
  if (mode == 1) {
    if (!lastPaste) {
      const Matrix4 m = MultiplyMatrix4(g_pasteState.placement, dragMatrix);
      CSceneObject* first = nullptr;
      for (CSceneObject* object = pasteTemplates; object; object = object->next) {
        CSceneObject* copy = AddObjectCopy(object);
        // A failed copy ends the loop, and the copies already made form the drop.
        if (!copy) break;
        copy->Transform(m, 1);
        if (!first) first = copy;
      }
      lastPaste = first;
    } else {
      // The objects already stand at pasteMatrix, so only the difference is applied: from x = 10
      // to x = 15 they shift by 5.
      const Matrix4 m = MultiplyMatrix4(InvertMatrix4(pasteMatrix, 4), dragMatrix);
      TransformLastDrop(m);
    }
    // Recorded before the assignments below, so that the saved copy holds the previous drop and
    // frame for Undo.
    RecordUndo(&g_pasteState, kUndoSavedCopy);
    g_pasteState.lastPaste = lastPaste;
    pasteMatrix = dragMatrix;
    g_pasteState.axisFrame = pasteMatrix;
  } else if (LastDropLive()) {
    // About the drop's base point: inverse(P) x S x P.
    const Matrix4 m = MultiplyMatrix4(MultiplyMatrix4(InvertMatrix4(pasteMatrix, 4), shapeMatrix), pasteMatrix);
    // With the base at x = 10 and a factor of 2, a point at x = 12 goes to 2, then 4, then 14,
    // while the base itself stays at 10.
    TransformLastDrop(m);
    RecordUndo(&g_pasteState, kUndoSavedCopy);
    // Folds this drag into the shape that later drops start with. The order of the factors does
    // not matter, since uniform scales and turns about z commute.
    shapeMatrix = MultiplyMatrix4(shapeMatrix, g_pasteState.placement);
    g_pasteState.placement = shapeMatrix;
  }
  if (CurrentRenderMode() > kRenderFastShading) {
    if (mode != 1) RefreshAllViews(kRefreshToggle);
    RedrawTemplateArea(MultiplyMatrix4(g_pasteState.placement, dragMatrix));
  }
  g_drawContext.dragList = nullptr;
  // Cleared before the last redraw, so that DrawFeedback no longer draws the templates over the
  // finished drop.
  dragMode = 0;
  RedrawAllViews();
}

void CCutPasteTool::DrawFeedback(uint32_t) {
  if (!(buttonState & 3) || dragMode == 0) return;
  if (dragMode != 1 && !LastDropLive()) return;
  if (dragMode != 1) {
    DrawFeedbackVector(anchorPoint, AddVec3(anchorPoint, dragVector));
  }
  // In wire frame the drag list has drawn the templates with the scene.
  if (g_drawContext.dragList || CurrentRenderMode() <= kRenderFastShading) return;
  const Matrix4 saved = GetModelMatrix();
  MultiplyModelMatrix(MultiplyMatrix4(MultiplyMatrix4(g_pasteState.placement, shapeMatrix), dragMatrix));
  for (CSceneObject* object = pasteTemplates; object; object = object->next) object->Draw(0);
  SetModelMatrix(saved);
}

// Undo and Redo change g_pasteState, not the tool. Without this copy the next drag would invert an
// outdated pasteMatrix and misplace the drop. The next Press sets shapeMatrix back to identity.
void CCutPasteTool::ReloadFromState() {
  lastPaste = g_pasteState.lastPaste;
  pasteMatrix = g_pasteState.axisFrame;
  shapeMatrix = g_pasteState.placement;
}

// The drop the ring shows after the step comes back as the last drop, also the first drop brought
// back by Redo after its Undo.
void CCutPasteTool::Undo() {
  CancelDrag();
  UndoWithMessage();
  ReloadFromState();
}

void CCutPasteTool::Redo() {
  CancelDrag();
  RedoWithMessage();
  ReloadFromState();
}

void CCutPasteTool::OnLeave(bool commit) {
  // The kit has ended the drag component already; the drop of a cut-short drag is picked again.
  if (commit) SetDropState(kStateDragged, kStatePicked);
  dragMode = 0;
  g_drawContext.dragList = nullptr;
  g_depthReadback = 0;
}

// --- The command

void CutPasteCommand() {
  // Without a current view nothing could record the lift: nothing is lifted.
  if (!g_currentCamera) return;
  // The undo step is opened before the loop, so all lifted objects come back with one Undo. Each
  // is recorded before its state becomes -1, which keeps the picked state in the saved copy.
  BeginUndoStep();
  AgeDeletedObjects();
  CSceneObject* first = nullptr;
  CSceneObject** tail = &first;
  for (CSceneObject* object : PickedObjects()) {
    RecordUndo(object, kUndoSavedCopy);
    object->state = -1;
    CSceneObject* copy = object->Clone();
    // The clone came with the list's link; the templates link among themselves.
    copy->next = nullptr;
    *tail = copy;
    // Appending through the tail pointer keeps the templates in pick order and needs no special
    // case for the first one.
    tail = &copy->next;
  }
  if (first) {
    // The tool owns the templates from here and frees them in its destructor.
    InstallBaseTool(MakeTool<CCutPasteTool>(first));
    ShowStatusById(10043);
    RedrawAllViews();
  } else {
    UndeleteLast();
    ShowMessage(GetUIString(10045));
  }
}
