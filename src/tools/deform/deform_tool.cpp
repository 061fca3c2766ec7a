/*
 * Runs a drag that sets one amount and deforms the gathered objects by it. Init gathers them, a
 * press remembers the state to return to, and moves turn the drag into an amount that Apply passes
 * to the virtual point and frame rules. Undo and Redo swap the amount with redoAmount and leave
 * the axes alone. Commit, reached through OnLeave, records the undeformed objects for undo and
 * applies the amount once more.
 */
#include "tools/deform/deform_tool.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/view_frame.h"
#include "view/view_camera.h"

namespace {


// The deformations take every layer that shows, locked ones too, and leave the control points of an
// unpicked non-deformable object where they are.
constexpr MovingRules kDeformRules{MovingLayers::kVisible, true, false, false};

}  // namespace

CDeformTool::CDeformTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

void CDeformTool::Init() {
  axisA = -1;
  amount = startAmount = redoAmount = 0.0f;
  previousVector = Vec3();
  ShowStatus();
  moving.Gather(kDeformRules);
}

// The rules start from the undeformed copies, so repeated calls do not add up: going from amount 2
// to 3 deforms by 3, not by 5.
void CDeformTool::Apply() {
  if (amount == 0.0f) {
    moving.Restore();
    return;
  }
  moving.Apply([this](Vec3 q, Vec3* p) { DeformPoint(q, p); }, [this](Matrix4 F, Matrix4* p) { DeformFrame(F, p); });
}

bool CDeformTool::AcceptsAmount(double k) const { return std::isfinite(k); }

void CDeformTool::Commit() {
  if (amount == 0.0f) return;
  // Recording puts the undeformed state back into the objects, so the deformation has to be
  // applied again afterwards.
  moving.RecordUndoOfGathered();
  Apply();
}

void CDeformTool::OnLeave(bool commit) {
  if (commit) Commit();
}

void CDeformTool::OnLButtonDown(uint32_t, int x, int y) {
  if (!g_currentCamera) return;
  PrepareCurrentView();
  depthAxis = ViewFrame::OfCurrentView().depth;
  if (axisA >= 0) {
    drag.PressLeftInPlane(x, y);
  } else {
    // Until a drag has decided the axes, each press takes C from the view as it is now; later
    // presses keep the old C even if the view has turned.
    axisC = depthAxis;
    drag.PressLeft(x, y);
  }
  previousVector = Vec3();
  startAmount = amount;
  pressAxisA = axisA;
  pressRedoAmount = redoAmount;
  RefreshAllViews(kRefreshShow);
}

// Cancelling the first drag also sets A back to -1, so the next drag chooses the axes anew.
void CDeformTool::CancelDrag() {
  if (!drag.End()) return;
  axisA = pressAxisA;
  redoAmount = pressRedoAmount;
  amount = startAmount;
  previousVector = Vec3();
  Apply();
  ShowStatus();
}

void CDeformTool::OnMouseMove(uint32_t, int x, int y) {
  if (!drag.Running() || !g_currentCamera) return;
  PrepareCurrentView();
  drag.MoveTo(kMkLButton, x, y);
  Vec3 vector = drag.vector;
  if (axisA >= 0) {
    // Later drags count only along A.
    PointAxis(vector, axisB) = 0.0f;
    PointAxis(vector, axisC) = 0.0f;
  }
  if (!PointsDiffer(vector, previousVector)) return;
  if (axisA < 0) {
    constraintAxis = drag.constraint;
    if (constraintAxis < 0 || PointAxis(vector, constraintAxis) == 0.0f) return;
    // The sign tells whether A, B, C run in cyclic order. With C = 2, a drag along 0 gives A = 0,
    // B = 1 and sign 1; a drag along 1 gives A = 1, B = 0 and sign -1.
    if (constraintAxis == (axisC + 1) % 3) {
      axisA = (axisC + 1) % 3;
      axisB = (axisC + 2) % 3;
      sign = 1;
    } else {
      axisA = constraintAxis;
      axisB = (axisC + 1) % 3;
      sign = -1;
    }
    redoAmount = 0.0f;
  }
  const double g = 0.5 / static_cast<double>(g_currentCamera->gridStep);
  const Vec3 start = drag.start;
  // The drag is measured from its press, so it is added to the amount held then: 3 at the press
  // and 1.5 from the formula make 4.5.
  const double next = AmountFromDrag(PointAxis(vector, axisA), g, PointAxis(start, axisA), PointAxis(start, axisB)) +
                      static_cast<double>(startAmount);
  const bool wireFrame = CurrentRenderMode() < kRenderFastShading;
  {
    // The braces matter: in wire frame the change object lives until the block ends, so it spans
    // both the new shape and the status line.
    std::optional<FeedbackChange> change;
    if (wireFrame) change.emplace(FeedbackChange::kAllViews);
    previousVector = vector;
    // An amount that gives no usable shape leaves the one reached before.
    const float previous = amount;
    // The second test catches a finite double that overflows a float, such as 1e39.
    if (AcceptsAmount(next) && std::isfinite(static_cast<float>(next))) {
      amount = static_cast<float>(next);
      Apply();
      // An acceptable amount can still drive points out of range, which shows only after applying
      // it; the previous amount is then applied again.
      if (moving.Finite()) {
        // A drag that set the amount makes the undone one unreachable.
        redoAmount = 0.0f;
        // The design shows the deformation from now on, though its undo entries wait for the commit.
        if (amount != previous) MarkCurrentModelChanged();
      } else {
        amount = previous;
        Apply();
      }
    }
    ShowStatus();
  }
  if (!wireFrame) RedrawAllViews();
}

void CDeformTool::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  if (axisA >= 0) {
    Apply();
    RedrawAllViews();
  } else {
    RefreshAllViews(kRefreshToggle);
  }
}

void CDeformTool::DrawFeedback(uint32_t state) {
  // A drag taken back with Escape shows nothing more while the button is still held.
  if (!state || !drag.Running()) return;
  // previousVector is used because later drags have their B and C parts cleared in it.
  DrawMovingFeedback(drag.start, AddVec3(drag.start, previousVector), kDeformRules);
}

// With the amount at 0, a later Commit records nothing, so a deformation switched off leaves no
// undo entries.
void CDeformTool::Undo() {
  if (amount == 0.0f) return;
  redoAmount = amount;
  amount = 0.0f;
  ShowStatusById(10059);
  Apply();
  RedrawAllViews();
}

void CDeformTool::Redo() {
  if (redoAmount == 0.0f) return;
  amount = redoAmount;
  redoAmount = 0.0f;
  ShowStatusById(10060);
  Apply();
  MarkCurrentModelChanged();
  RedrawAllViews();
}

void CDeformTool::ShowStatus() {}
void CDeformTool::DeformPoint(Vec3, Vec3*) {}
void CDeformTool::DeformFrame(Matrix4, Matrix4*) {}
// With this default, any drag gives the amount at the press plus 1.
double CDeformTool::AmountFromDrag(double, double, double, double) { return 1.0; }

void CDeformTool::SetDeformedOrigin(const Matrix4& F, Matrix4& out) {
  // The origin is filled in beforehand, so a point rule that writes nothing leaves the frame where
  // it was.
  Vec3 origin = FrameOrigin(F);
  DeformPoint(FrameOrigin(F), &origin);
  out[12] = origin.x;
  out[13] = origin.y;
  out[14] = origin.z;
}

void CDeformTool::DeformFrameOrigin(const Matrix4& F, Matrix4* p) {
  // Working on a copy lets p point to F itself.
  Matrix4 out = F;
  SetDeformedOrigin(F, out);
  *p = out;
}

void CDeformTool::ShowAmountStatus(int nameId) const {
  char text[256];
  // A long name is cut to fit the buffer, and the amount at the end is what gets lost first.
  std::snprintf(text, sizeof text, "%s...   %8.7g", GetUIString(nameId).c_str(), static_cast<double>(amount));
  ShowStatusText(text);
}
