/*
 * Multiplies the picked objects by sets of matrices, without any mouse input. The view commands
 * derive mirrors and half turns from the current view's axes, while the dialog commands get a step
 * matrix; both kinds end in CopySelectionByMatrices or RepeatCopies, which do the copying and
 * redrawing. Only the hidden copy bypasses them, as it moves nothing.
 */
#include "tools/copy/symmetric_copies.h"

#include <cstdio>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "model/surface_nets.h"
#include "platform/program_state.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "view/current_view.h"

CopyStepMemory g_copyStepMemory;

namespace {

void ResetCopyStepMemory() { g_copyStepMemory = CopyStepMemory(); }
[[maybe_unused]] const bool kResetRegistered = RegisterStateReset(StateLayer::kTools, ResetCopyStepMemory);

int AxisBit(int axis) { return 1 << axis; }

}  // namespace

// The diagonal sits at elements 0, 5 and 10. Axes 3 (bits 0 and 1) negates x and y, which is a
// half turn about z; a single bit gives a mirror through the origin.
Matrix4 NegateAxes(int axes) {
  Matrix4 m = kIdentityMatrix;
  for (int axis = 0; axis < 3; ++axis)
    if (axes & AxisBit(axis)) m[5 * axis] = -1.0f;
  return m;
}

void CopySelectionByMatrices(int count, const Matrix4* matrices, int flipMode) {
  // The list is taken once, before copying: new copies are picked too, and a later matrix would
  // otherwise copy them again.
  const std::vector<CSceneObject*> picked = PickedObjects();
  for (int k = 0; k < count; ++k) {
    for (CSceneObject* object : picked) {
      CSceneObject* copy = AddObjectCopy(object);
      if (!copy) return;
      copy->Transform(matrices[k], 1);
      // A mirror along one axis reverses handedness, so its copy needs the normals flipped; a half
      // turn does not.
      if (flipMode == 1 || (flipMode == 2 && k % 2 == 0)) FlipNormalSign(copy);
    }
  }
  RedrawAllViews();
}

void RepeatCopies(int count, const Matrix4& step) {
  const std::vector<CSceneObject*> picked = PickedObjects();
  Matrix4 running = kIdentityMatrix;
  // The original counts as the first, so a count of 4 with a 90 degree step adds copies at 90, 180
  // and 270 degrees, and a count of 1 or less adds none.
  for (int i = 1; i < count; ++i) {
    running = MultiplyMatrix4(running, step);
    for (CSceneObject* object : picked) {
      CSceneObject* copy = AddObjectCopy(object);
      if (!copy) return;
      copy->Transform(running, 1);
    }
  }
  RedrawAllViews();
}

void VerticalMirrorCopyCommand() {
  PrepareCurrentView();
  // Negating the horizontal axis reflects left to right, across a vertical mirror line.
  const Matrix4 m = NegateAxes(AxisBit(ViewFrame::OfCurrentView().horizontal));
  CopySelectionByMatrices(1, &m, 1);
}

void HorizontalMirrorCopyCommand() {
  PrepareCurrentView();
  const Matrix4 m = NegateAxes(AxisBit(ViewFrame::OfCurrentView().vertical));
  CopySelectionByMatrices(1, &m, 1);
}

void Revolve180CopyCommand() {
  PrepareCurrentView();
  const ViewFrame frame = ViewFrame::OfCurrentView();
  // A count of 2 makes one copy. Two negated axes keep handedness, so no normals are flipped.
  RepeatCopies(2, NegateAxes(AxisBit(frame.horizontal) | AxisBit(frame.vertical)));
}

void CycleCopyCommand() {
  PrepareCurrentView();
  const int depth = ViewFrame::OfCurrentView().depth;
  // The two world axes across the depth axis, in order.
  const int p = depth == 0 ? 1 : 0;
  // Depth 0 gives axes 1 and 2, depth 1 gives 0 and 2, depth 2 gives 0 and 1. The half turn sits
  // at index 1 of the matrices below, so flip mode 2 reaches just the two mirrors.
  const int q = depth == 2 ? 1 : 2;
  const Matrix4 m[3] = {NegateAxes(AxisBit(p)), NegateAxes(AxisBit(p) | AxisBit(q)), NegateAxes(AxisBit(q))};
  CopySelectionByMatrices(3, m, 2);
}

void ExtendCopyCommand() {
  CopyStepMemory& memory = g_copyStepMemory;
  Matrix4 step = Matrix4();
  // The dialog works directly on the remembered values, so the next run offers what this one left
  // there.
  if (!ExtendParameters(&memory.extendCount, &memory.extendVector, &step, 4005, 1)) return;
  ReturnToPickTool();
  RepeatCopies(memory.extendCount, step);
}

void RevolveCopyCommand() {
  CopyStepMemory& memory = g_copyStepMemory;
  Matrix4 step = Matrix4();
  int full = 1;  // the dialog's full-turn switch; the copies do not use it
  if (!RevolveParameters(&memory.revolveCount, &memory.revolveDegree, &full, &memory.revolveAxis,
                         &memory.revolveClockwise, &step, 4006, 1))
    return;
  ReturnToPickTool();
  RepeatCopies(memory.revolveCount, step);
}

void CopyToHideCommand() {
  int copies = 0;
  for (CSceneObject* object : PickedObjects()) {
    CSceneObject* copy = AddObjectCopy(object);
    if (!copy) break;
    // The copy is not transformed and lies exactly on its original; only its state differs.
    copy->state += 2;
    ++copies;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%d %s", copies, GetUIString(10044).c_str());
  ShowMessage(text);
}
