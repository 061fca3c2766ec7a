/*
 * Runs the two input tools that give a waiting command a vector or a point. A start function puts
 * the static tool in the override slot and stores the command and the place for the result; the
 * mouse handlers then feed the tool's drag. The release ends the drag, posts the command, leaves
 * the slot and writes the result. A drag that has already ended gives no result, and the tool
 * stays armed for another.
 */
#include "tools/kit/point_input.h"

#include "app/shell.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/view_frame.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

CVectorInputTool g_vectorInputTool;
CCrossHairTool g_crossHairTool;

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_vectorInputTool.Reset();
  g_crossHairTool.Reset();
});
}  // namespace

// The caller keeps ownership of `out`, which must stay valid until the release writes through it.
// With a null `out` the command is still posted but nothing is written.
int StartVectorInput(Vec3* out, int command, int mode) {
  StartOverrideTool(&g_vectorInputTool);
  g_vectorInputTool.command = command;
  g_vectorInputTool.output = out;
  g_vectorInputTool.mode = mode;
  return command;
}

void StartCrossHairInput(Vec3* out, int command) {
  StartOverrideTool(&g_crossHairTool);
  g_crossHairTool.command = command;
  g_crossHairTool.output = out;
}

CVectorInputTool::CVectorInputTool() : CInteractiveTool(kOverrideTool) {}

void CVectorInputTool::Reset() {
  // Ended first, so that a running drag lets go of the tool and the draw context before its values
  // are cleared.
  drag.End();
  drag.start = drag.vector = Vec3();
  drag.kind = 0;
  drag.constraint = -1;
  command = 0;
  mode = 0;
  output = nullptr;
  buttonState = 0;
}

void CVectorInputTool::OnLButtonDown(uint32_t, int x, int y) {
  drag.PressLeft(x, y);
  RefreshAllViews(kRefreshShow);
}

void CVectorInputTool::OnRButtonDown(uint32_t, int x, int y) {
  drag.PressRight(x, y);
  RefreshAllViews(kRefreshShow);
}

void CVectorInputTool::OnMouseMove(uint32_t flags, int x, int y) {
  // After a drag is taken back the button may still be down, so the held button alone is not
  // enough to go on.
  if ((flags & (kMkLButton | kMkRButton)) == 0 || !drag.Running()) return;
  {
    FeedbackChange change;
    PrepareCurrentView();
    drag.MoveTo(flags, x, y);
  }
  ShowPointStatus(drag.vector);
}

void CVectorInputTool::OnLButtonUp(uint32_t, int, int) { Release(); }
void CVectorInputTool::OnRButtonUp(uint32_t, int, int) { Release(); }

void CVectorInputTool::Release() {
  // A drag taken back with Escape gives nothing: the tool waits for the next one.
  if (!drag.End()) return;
  RefreshAllViews(kRefreshEnd);
  // Relies on the command being queued, not run at once: the result is written only further down,
  // and the command's second run reads it.
  PostCommand(command);
  EndOverrideTool();
  if (!output) return;
  if (mode == 1) {
    *output = drag.vector;
    return;
  }
  const Vec3 inView = ViewFrame::OfCurrentView().ToViewSigned(drag.vector);
  *output = Vec3(inView.x, inView.y, 0.0f);
}

void CVectorInputTool::DrawFeedback(uint32_t state) {
  if (state == 0) return;
  const Vec3 start = drag.start, end = drag.EndPoint(), vector = drag.vector;
  DrawFeedbackMarker(start);
  DrawFeedbackMarker(end);
  DrawFeedbackLine(start, end);
  if (mode != 0) return;
  const ViewFrame frame = ViewFrame::OfCurrentView();
  // Lines across the vector through both of its ends.
  const float ph = -100.0f * PointAxis(vector, frame.vertical);
  // The in-view vector turned by a quarter: (3, 4) gives ph -400 and pv 300, and 3 x -400 + 4 x
  // 300 = 0. The lines grow with the vector, and a zero vector gives them no length.
  const float pv = 100.0f * PointAxis(vector, frame.horizontal);
  for (const Vec3& p : {start, end}) DrawInPlaneLine(frame, p, ph, pv);
}

CCrossHairTool::CCrossHairTool() : CInteractiveTool(kOverrideTool) {}

void CCrossHairTool::Reset() {
  drag.End();
  command = 0;
  point = Vec3();
  output = nullptr;
  buttonState = 0;
}

void CCrossHairTool::SnapTo(int x, int y) {
  SnapViewPoint(point, x, y);
  // SnapViewPoint leaves the depth coordinate as it was; this second rounding puts all three on
  // the grid.
  point = SnapToGrid(point, SnapStep(1));
}

void CCrossHairTool::OnLButtonDown(uint32_t, int x, int y) {
  drag.Begin(1, x, y);
  SnapTo(x, y);
  RefreshAllViews(kRefreshShow);
}

void CCrossHairTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || !drag.Running()) return;
  drag.Follow(x, y);
  {
    FeedbackChange change;
    SnapTo(x, y);
  }
  ShowPointStatus(point);
}

void CCrossHairTool::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;  // taken back with Escape
  RefreshCurrentView(kRefreshToggle);
  PostCommand(command);
  EndOverrideTool();
  if (!output) return;
  // The plain in-view pair, without the view's signs: the background image builds on it.
  const ViewFrame frame = ViewFrame::OfCurrentView();
  *output = Vec3(PointAxis(point, frame.horizontal), PointAxis(point, frame.vertical), 0.0f);
}

void CCrossHairTool::DrawFeedback(uint32_t state) {
  if (state == 0) return;
  const ViewFrame frame = ViewFrame::OfCurrentView();
  const float zoom = CurrentZoomScale();
  // The reach is divided by the zoom scale, so a scale of 0.5 gives 4 model units. A scale of 0
  // gives no reach instead of a division by zero.
  const float reach = zoom != 0.0f ? 2.0f / zoom : 0.0f;
  DrawFeedbackMarker(point);
  DrawInPlaneLine(frame, point, reach, 0.0f);
  DrawInPlaneLine(frame, point, 0.0f, reach);
}
