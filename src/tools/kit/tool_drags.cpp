/*
 * Holds the mouse state that tools share while a button is down. A press calls Begin, which
 * registers the drag with its owner and marks the draw context; moves update the last position
 * through Follow, and End undoes the registration. The vector drag adds a snapped start and
 * vector, the rubber band a pixel rectangle, and the lasso a growing path.
 */
#include "tools/kit/tool_drags.h"

#include <algorithm>
#include <cstdlib>

#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/view_camera.h"

namespace {

// The highest render mode that is not a rendered view.
constexpr int kFastShadingMode = 100;

}  // namespace

ToolDrag::~ToolDrag() {
  if (running_) End();
}

void ToolDrag::Begin(int button, int x, int y, Shading shading) {
  running_ = true;
  button_ = button;
  lastX_ = x;
  lastY_ = y;
  owner_->runningDrag = this;
  // Unless the caller passes kAnyView, a render mode above 100 leaves the mark at 0, so the drag
  // runs without it there.
  g_drawContext.dragging = shading == kAnyView || CurrentRenderMode() <= kFastShadingMode ? kDragRunning : 0;
}

void ToolDrag::Follow(int x, int y) {
  lastX_ = x;
  lastY_ = y;
}

bool ToolDrag::End() {
  // The false result tells a release handler that the drag was already over, and makes a second
  // End harmless.
  if (!running_) return false;
  running_ = false;
  // Another drag of the same owner may have registered since; its entry must survive.
  if (owner_->runningDrag == this) owner_->runningDrag = nullptr;
  g_drawContext.dragging = 0;
  EndCoarsePictures();
  return true;
}

void ToolDrag::FinishAsReleased(uint32_t flags) {
  if (!running_) return;
  const int button = button_;
  // The button is cleared from the flags and from the owner's state, so the handler sees what a
  // real release would show, at the last followed position.
  flags &= ~static_cast<uint32_t>(kMkLButton | kMkRButton);
  owner_->buttonState &= ~static_cast<uint32_t>(button);
  if (button == 2) owner_->OnRButtonUp(flags, lastX_, lastY_);
  else owner_->OnLButtonUp(flags, lastX_, lastY_);
  // A release handler that forgot its drag still ends it (the tool is alive: frees wait for idle).
  End();
}

// --- The vector drag

void VectorDrag::PressLeft(int x, int y) {
  Begin(1, x, y);
  kind = 1;
  constraint = SnapConstrainedPoint(start, x, y, 1);
  start = SnapToGrid(start, SnapStep(1));
  vector = Vec3();
}

void VectorDrag::PressRight(int x, int y) { BeginInPlane(2, x, y); }

void VectorDrag::PressLeftInPlane(int x, int y) { BeginInPlane(1, x, y); }

void VectorDrag::PressConstrained(int button, int x, int y, int begin) {
  Begin(button, x, y);
  kind = 4;
  depthAxis = ViewAxes(2, &depthSign);
  constraint = SnapConstrainedPoint(start, x, y, begin);
  vector = Vec3();
}

void VectorDrag::BeginInPlane(int button, int x, int y) {
  Begin(button, x, y);
  // Kind 1 is the constrained left drag, 2 the right and 3 the left drag in the plane, 4 the one
  // begun by PressConstrained.
  kind = button == 1 ? 3 : 2;
  constraint = -1;
  depthAxis = ViewAxes(2, &depthSign);
  PointAxis(start, depthAxis) = 0.0f;
  ScreenToPlanePoint(depthAxis, static_cast<float>(x), static_cast<float>(y), start);
  start = SnapToGrid(start, SnapStep(1));
  vector = Vec3();
}

// The left button in the flags decides on each move whether the axis constraint applies; kind 3
// stays in the plane although that button is held.
void VectorDrag::MoveTo(uint32_t flags, int x, int y) { FollowMouse(kind != 3 && (flags & kMkLButton), x, y); }

// Goes by the kind alone, for callers without mouse flags.
void VectorDrag::Track(int x, int y) { FollowMouse(kind == 1 || kind == 4, x, y); }

void VectorDrag::FollowMouse(bool constrained, int x, int y) {
  Follow(x, y);
  Vec3 end;
  if (constrained) {
    constraint = SnapConstrainedPoint(end, x, y, 0);
  } else {
    PointAxis(end, depthAxis) = 0.0f;
    ScreenToPlanePoint(depthAxis, static_cast<float>(x), static_cast<float>(y), end);
  }
  // The difference is rounded again, so an unconstrained end that was never snapped still gives a
  // vector on the grid.
  vector = SnapToGrid(SubtractVec3(end, start), SnapStep(1));
}

// --- The rubber band

void RubberBandDrag::Press(int x, int y) {
  rect[0] = rect[2] = x;
  rect[1] = rect[3] = y;
  if (g_currentCamera) {
    const int32_t* v = g_currentCamera->viewport;
    clamp[0] = v[0];
    clamp[1] = v[1];
    // The bounds are inclusive pixels: a viewport at 10 with width 100 allows 10 to 109.
    clamp[2] = v[0] + v[2] - 1;
    clamp[3] = v[1] + v[3] - 1;
  }
  RefreshCurrentView(kRefreshShow);
  Begin(1, x, y);
}

void RubberBandDrag::MoveTo(int x, int y) {
  // std::clamp needs its bounds in order; the max keeps them so when an empty viewport puts the
  // upper one below the lower.
  x = std::clamp(x, clamp[0], std::max(clamp[0], clamp[2]));
  y = std::clamp(y, clamp[1], std::max(clamp[1], clamp[3]));
  Follow(x, y);
  FeedbackChange change;
  rect[2] = x;
  rect[3] = y;
}

bool RubberBandDrag::Finish() {
  // Refreshed before End, because Draw draws the band only while the drag is running.
  RefreshCurrentView(kRefreshToggle);
  End();
  // True means a plain click without an area. Otherwise the corners are sorted and a band of no
  // width or height is widened: x from 50 to 50 becomes 48 to 52.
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

void RubberBandDrag::Draw(uint32_t state) const {
  if (Running() && state == 1) DrawRubberBand(rect);
}

void RubberBandDrag::Clear() { std::fill(std::begin(rect), std::end(rect), 0); }

// --- The lasso

void LassoDrag::Press(int x, int y) {
  points.clear();
  points.reserve(3 * 256);
  points.insert(points.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
  Begin(1, x, y);
  RefreshAllViews(kRefreshShow);
  PrepareCurrentView();
  lastPoint = TransformPoint(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f), GetInverseComposedMatrix());
}

void LassoDrag::MoveTo(int x, int y) {
  // The drag's last place is the path's last pixel: it follows only the moves that add a point.
  if (std::abs(x - LastX()) < 2 && std::abs(y - LastY()) < 2) return;
  Follow(x, y);
  // Three floats make a point, so room grows by 256 points at a time.
  if (points.size() == points.capacity()) points.reserve(points.capacity() + 3 * 256);
  points.insert(points.end(), {static_cast<float>(x), static_cast<float>(y), 0.0f});
  // Drawn straight into the view, not as feedback: the release's restore erases it.
  const uint32_t pen = SetPenColor(0xFF0000);
  PrepareCurrentView();
  const Vec3 p = TransformPoint(Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f), GetInverseComposedMatrix());
  DrawFeedbackLine(lastPoint, p);
  SetPenColor(pen);
  lastPoint = p;
  if (g_currentCamera) g_currentCamera->PresentWindowImage();
}

void LassoDrag::Clear() {
  End();
  // Swapping with an empty vector releases the memory, which clear() would keep.
  std::vector<float>().swap(points);
}
