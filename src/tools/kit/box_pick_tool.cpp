// The box-corner pick tool.
#include "tools/kit/box_pick_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/shell.h"
#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/view_frame.h"
#include "view/draw_context.h"

// Works on its own copies of the corners, so the caller's points keep their values until the box
// is accepted.
CBoxPickTool::CBoxPickTool(const ToolKey& key, Vec3* a, Vec3* b, int command, int axes)
    : CInteractiveTool(key, kToolBase), callerCornerA(a), callerCornerB(b), cornerA(*a), cornerB(*b),
      commandId(command), viewAxes(axes) {
  if (viewAxes != 0) {
    const ViewFrame frame = ViewFrame::OfCurrentView();
    cornerA = frame.FromViewSigned(a->x, a->y, cornerA);
    cornerB = frame.FromViewSigned(b->x, b->y, cornerB);
  }
}

CBoxPickTool::~CBoxPickTool() { RefreshAllViews(kRefreshToggle); }

// Decides what the press takes hold of. On each of the two axes across the view, a side less than
// one grid step from the snapped point is grabbed: 0 for cornerA, 1 for cornerB, -1 for neither,
// with cornerA tried first. Near a corner of the box both axes can catch, and two edges then move
// together. With a step of 1 and cornerA at 2, a point at 2.5 gives 0, while one at exactly 3
// misses that side.
void CBoxPickTool::OnLButtonDown(uint32_t flags, int x, int y) {
  const int d = ViewFrame::OfCurrentView().depth;
  // The axes follow the depth axis in cyclic order: depth 1 gives axisU 2 and axisV 0, which is
  // why the status text sorts them.
  axisU = (d + 1) % 3;
  axisV = (d + 2) % 3;
  PointAxis(current, d) = 0.0f;
  SnapViewPoint(current, x, y);
  const double t = SnapStep(0);
  auto grab = [&](int axis) {
    if (std::fabs(PointAxis(cornerA, axis) - PointAxis(current, axis)) < t) return 0;
    if (std::fabs(PointAxis(cornerB, axis) - PointAxis(current, axis)) < t) return 1;
    return -1;
  };
  dragU = grab(axisU);
  dragV = grab(axisV);
  moveBox = (flags & kMkShift) != 0 ? 1 : 0;
  if (dragU >= 0 || dragV >= 0) drag.Begin(1, x, y);
}

void CBoxPickTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || (dragU < 0 && dragV < 0)) return;
  drag.Follow(x, y);
  PrepareCurrentView();
  {
    FeedbackChange change(FeedbackChange::kAllViews);
    SnapViewPoint(current, x, y);
    for (const auto& [axis, grabbed] : {std::pair{axisU, dragU}, std::pair{axisV, dragV}}) {
      if (grabbed < 0) continue;
      Vec3& dragged = grabbed == 0 ? cornerA : cornerB;
      Vec3& other = grabbed == 0 ? cornerB : cornerA;
      // The opposite side shifts first, because the distance needs the dragged side's old value. A
      // box from 2 to 6 held at 2 and moved to 3 becomes 3 to 7.
      if (moveBox != 0) PointAxis(other, axis) += PointAxis(current, axis) - PointAxis(dragged, axis);
      // Without Shift a side may pass its opposite; the corners are put in order when the box is
      // accepted.
      PointAxis(dragged, axis) = PointAxis(current, axis);
    }
  }
  char text[96];
  if (dragU >= 0 && dragV >= 0) {
    const int first = std::min(axisU, axisV), second = std::max(axisU, axisV);
    std::snprintf(text, sizeof text, "        %c %.6g    %c %.6g", 'X' + first, PointAxis(current, first),
                  'X' + second, PointAxis(current, second));
  } else {
    const int axis = dragU >= 0 ? axisU : axisV;
    std::snprintf(text, sizeof text, "     %c %.6g", 'X' + axis, PointAxis(current, axis));
  }
  ShowStatusText(text);
}

void CBoxPickTool::OnLButtonUp(uint32_t, int, int) {
  drag.End();
  // OnMouseMove tests these rather than the drag, so they must be cleared for later moves to be
  // ignored.
  dragU = dragV = -1;
}

// Accepts the box on a right press, which the root's OnRButtonDown forwards here; a plain left
// double-click lacks the right button's bit and is dropped.
void CBoxPickTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if ((flags & kMkRButton) == 0) return;
  for (int axis = 0; axis < 3; ++axis)
    if (PointAxis(cornerA, axis) > PointAxis(cornerB, axis)) std::swap(PointAxis(cornerA, axis), PointAxis(cornerB, axis));
  *callerCornerA = cornerA;
  *callerCornerB = cornerB;
  Vec3* a = callerCornerA;
  Vec3* b = callerCornerB;
  const int command = commandId;
  const int axes = viewAxes;
  const Vec3 lo = cornerA, hi = cornerB;
  // Ending the tool may retire this object; only locals are used from here on.
  EndOverrideTool();
  PostCommand(command);
  if (axes != 0) {
    // The box back in view-signed terms, its corners in order along each screen direction.
    const ViewFrame frame = ViewFrame::OfCurrentView();
    const int h = frame.horizontal, w = frame.vertical;
    // A negative sign mirrors the direction and so swaps lowest and highest: lo 2 and hi 6 give
    // a->x = -6 and b->x = -2, keeping a the smaller.
    a->x = frame.horizontalSign > 0 ? PointAxis(lo, h) : -PointAxis(hi, h);
    b->x = frame.horizontalSign > 0 ? PointAxis(hi, h) : -PointAxis(lo, h);
    a->y = frame.verticalSign > 0 ? PointAxis(lo, w) : -PointAxis(hi, w);
    b->y = frame.verticalSign > 0 ? PointAxis(hi, w) : -PointAxis(lo, w);
  }
}

void CBoxPickTool::OnRButtonDblClk(uint32_t, int, int) {}
void CBoxPickTool::OnRButtonUp(uint32_t, int, int) {}

void CBoxPickTool::DrawFeedback(uint32_t) { DrawFeedbackBox(cornerA, cornerB); }

void CBoxPickTool::GetExtents(Vec3& min, Vec3& max) {
  min = Vec3(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y), std::min(cornerA.z, cornerB.z));
  max = Vec3(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y), std::max(cornerA.z, cornerB.z));
}

// Both points must outlive the tool, which writes to them on acceptance.
void StartBoxPickTool(Vec3* cornerA, Vec3* cornerB, int commandId, int viewAxes) {
  InstallBaseTool(MakeTool<CBoxPickTool>(cornerA, cornerB, commandId, viewAxes));
  RefreshAllViews(kRefreshShow);
}
