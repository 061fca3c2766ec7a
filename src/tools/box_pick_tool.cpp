// The box-corner pick tool.
#include "tools/box_pick_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/shell.h"
#include "platform/messages.h"
#include "tools/current_view.h"
#include "tools/snapping.h"
#include "view/draw_context.h"

namespace {

// Returns a reference, so a component picked by axis number (0 x, 1 y, otherwise z) can be written
// as well as read.
float& At(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

CBoxPickTool::CBoxPickTool(Vec3* a, Vec3* b, int command, int axes)
    : CInteractiveTool(kToolBase), callerCornerA(a), callerCornerB(b), cornerA(*a), cornerB(*b),
      commandId(command), viewAxes(axes) {
  // Here the caller's x and y are view-plane coordinates; each goes to the model axis that
  // ViewAxes gives, times its sign. Reading from a and b, not from the copies, keeps the first
  // write from feeding the second.
  if (viewAxes != 0) {
    int sh = 1, sw = 1;
    const int h = ViewAxes(0, &sh), w = ViewAxes(1, &sw);
    At(cornerA, h) = static_cast<float>(sh) * a->x;
    At(cornerB, h) = static_cast<float>(sh) * b->x;
    At(cornerA, w) = static_cast<float>(sw) * a->y;
    At(cornerB, w) = static_cast<float>(sw) * b->y;
  }
}

CBoxPickTool::~CBoxPickTool() { RefreshAllViews(0); }

void CBoxPickTool::OnLButtonDown(uint32_t flags, int x, int y) {
  const int d = ViewAxes(2);
  axisU = (d + 1) % 3;
  axisV = (d + 2) % 3;
  At(current, d) = 0.0f;
  SnapViewPoint(current, x, y);
  const double t = SnapStep(0);
  // Each axis is tested alone: a hit on both drags a corner, a hit on one drags a side, and -1
  // leaves that axis still. cornerA is tested first, so it wins when both corners are within the
  // step.
  auto grab = [&](int axis) {
    if (std::fabs(At(cornerA, axis) - At(current, axis)) < t) return 0;
    if (std::fabs(At(cornerB, axis) - At(current, axis)) < t) return 1;
    return -1;
  };
  dragU = grab(axisU);
  dragV = grab(axisV);
  moveBox = (flags & kMkShift) != 0 ? 1 : 0;
}

void CBoxPickTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & kMkLButton) == 0 || (dragU < 0 && dragV < 0)) return;
  PrepareCurrentView();
  RefreshAllViews(0);
  SnapViewPoint(current, x, y);
  for (const auto& [axis, drag] : {std::pair{axisU, dragU}, std::pair{axisV, dragV}}) {
    if (drag < 0) continue;
    Vec3& dragged = drag == 0 ? cornerA : cornerB;
    Vec3& other = drag == 0 ? cornerB : cornerA;
    // The other corner must shift before the dragged one is overwritten, or the difference would
    // be zero. With A.x 2 and B.x 10, dragging A to 5 moves B to 13 and keeps the width 8.
    if (moveBox != 0) At(other, axis) += At(current, axis) - At(dragged, axis);
    At(dragged, axis) = At(current, axis);
  }
  RefreshAllViews(1);
  char text[96];
  if (dragU >= 0 && dragV >= 0) {
    // For d = 1 axisU is 2 and axisV is 0, so sorting puts X before Z in the text.
    const int first = std::min(axisU, axisV), second = std::max(axisU, axisV);
    std::snprintf(text, sizeof text, "        %c %.6g    %c %.6g", 'X' + first, At(current, first), 'X' + second,
                  At(current, second));
  } else {
    const int axis = dragU >= 0 ? axisU : axisV;
    std::snprintf(text, sizeof text, "     %c %.6g", 'X' + axis, At(current, axis));
  }
  ShowStatusText(text);
}

void CBoxPickTool::OnLButtonUp(uint32_t, int, int) { dragU = dragV = -1; }

void CBoxPickTool::OnLButtonDblClk(uint32_t flags, int, int) {
  if ((flags & kMkRButton) == 0) return;
  // A drag may carry one corner past the other, so the corners are ordered per axis before the
  // caller gets them.
  for (int axis = 0; axis < 3; ++axis)
    if (At(cornerA, axis) > At(cornerB, axis)) std::swap(At(cornerA, axis), At(cornerB, axis));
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
    int sh = 1, sw = 1;
    const int h = ViewAxes(0, &sh), w = ViewAxes(1, &sw);
    Vec3 l = lo, u = hi;
    // Undoes the constructor's mapping. A negative sign swaps the ends to keep a below b: low 2
    // and high 5 become -5 and -2.
    a->x = sh > 0 ? At(l, h) : -At(u, h);
    b->x = sh > 0 ? At(u, h) : -At(l, h);
    a->y = sw > 0 ? At(l, w) : -At(u, w);
    b->y = sw > 0 ? At(u, w) : -At(l, w);
  }
}

void CBoxPickTool::OnRButtonDblClk(uint32_t, int, int) {}
void CBoxPickTool::OnRButtonUp(uint32_t, int, int) {}

void CBoxPickTool::DrawFeedback(uint32_t) {
  const Vec3 A = cornerA, B = cornerB;
  for (float z : {A.z, B.z}) {
    BeginPrimitive(2);
    AddVertex(Vec3(A.x, A.y, z));
    AddVertex(Vec3(B.x, A.y, z));
    AddVertex(Vec3(B.x, B.y, z));
    AddVertex(Vec3(A.x, B.y, z));
    EndPrimitive();
  }
  for (const auto& [x, y] : {std::pair{A.x, A.y}, std::pair{B.x, B.y}, std::pair{A.x, B.y}, std::pair{B.x, A.y}}) {
    BeginPrimitive(1);
    AddVertex(Vec3(x, y, A.z));
    AddVertex(Vec3(x, y, B.z));
    EndPrimitive();
  }
}

void CBoxPickTool::GetExtents(Vec3& min, Vec3& max) {
  // The corners are unordered during a drag, hence the minimum and maximum per axis.
  min = Vec3(std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y), std::min(cornerA.z, cornerB.z));
  max = Vec3(std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y), std::max(cornerA.z, cornerB.z));
}

void StartBoxPickTool(Vec3* cornerA, Vec3* cornerB, int commandId, int viewAxes) {
  // The tool keeps both pointers and writes through them on acceptance, so the caller's points
  // must live until then.
  InstallBaseTool(new CBoxPickTool(cornerA, cornerB, commandId, viewAxes));
  RefreshAllViews(1);
}
