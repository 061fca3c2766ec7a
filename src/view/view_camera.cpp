/*
 * Holds the world-to-view transform and zoom, collects the area to repaint, lays tool feedback
 * over the scene and hands mouse input to the active tool. Redraw applies the projection, draws
 * the scene and then has Refresh save that image before feedback goes on top; later Refresh calls
 * erase feedback by restoring it. The window operations are virtual and empty here, so a derived
 * view supplies the real image copies. Zoom is kept apart from the matrix, which is why Pan
 * divides by it.
 */
#include "view/view_camera.h"

#include <algorithm>
#include <cmath>

#include "tools/kit/interactive_tool.h"
#include "view/current_view.h"
#include "view/draw_context.h"
#include "view/view_renderer.h"

CViewCamera::CViewCamera() = default;

CViewCamera::~CViewCamera() {
  // For a derived view this runs after its own destructor, so virtual calls on the camera now
  // reach the base versions.
  UnbindToolsFromCamera(this);
  if (g_currentCamera == this) SetCurrentCamera(nullptr);
}

void CViewCamera::Resize(int width, int height) {
  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = width;
  viewport[3] = height;
}

void CViewCamera::SaveWindowImage() {}
void CViewCamera::RestoreWindowImage() {}
void CViewCamera::BindModel() { model = nullptr; }
void CViewCamera::InvalidateCameraRect() {}
bool CViewCamera::IsVisible() { return true; }

CViewCamera* CViewCamera::MakeCurrent() { return SetCurrentCamera(this); }

void CViewCamera::ApplyProjection() {
  // With halfSize 25 and zoom 2 the scale is 0.08, so 12.5 model units span half the height
  // instead of 25.
  SetViewport(viewport[2], viewport[3], zoomScale / halfSize, -1.0f);
  SetModelMatrix(worldToView);
  // A rectangle wholly outside a shrunken viewport ends with left >= right or top >= bottom, which
  // AddDirtyRect treats as empty.
  if (dirtyRectSet == 1) {
    dirtyRect[0] = std::max(dirtyRect[0], viewport[0]);
    dirtyRect[2] = std::min(dirtyRect[2], viewport[0] + viewport[2]);
    dirtyRect[1] = std::max(dirtyRect[1], viewport[1]);
    dirtyRect[3] = std::min(dirtyRect[3], viewport[1] + viewport[3]);
  }
}

void CViewCamera::PresentWindowImage() {}

void CViewCamera::AddDirtyRect(int left, int top, int right, int bottom) {
  // Right and bottom are exclusive, so rectangles that merely share an edge do not touch: with a
  // width of 800, left = 800 misses and 799 touches.
  const bool touches = left < viewport[0] + viewport[2] && right > viewport[0] && top < viewport[1] + viewport[3] &&
                       bottom > viewport[1];
  if (dirtyRectSet == 0) {
    dirtyRectSet = 1;
    if (touches) {
      dirtyRect[0] = left;
      dirtyRect[1] = top;
      dirtyRect[2] = right;
      dirtyRect[3] = bottom;
    } else {
      // Set but empty differs from not set: an image copy then covers nothing instead of the whole
      // viewport.
      dirtyRect[0] = dirtyRect[1] = dirtyRect[2] = dirtyRect[3] = 0;
    }
    return;
  }
  if (!touches) return;
  // An empty part is replaced, not merged. Joining (0, 0, 0, 0) with (300, 200, 400, 300) would
  // stretch the area to the window's corner.
  if (dirtyRect[0] >= dirtyRect[2] || dirtyRect[1] >= dirtyRect[3]) {
    dirtyRect[0] = left;
    dirtyRect[1] = top;
    dirtyRect[2] = right;
    dirtyRect[3] = bottom;
    return;
  }
  dirtyRect[0] = std::min(dirtyRect[0], left);
  dirtyRect[1] = std::min(dirtyRect[1], top);
  dirtyRect[2] = std::max(dirtyRect[2], right);
  dirtyRect[3] = std::max(dirtyRect[3], bottom);
}

// feedbackState is 0 while feedback is drawn and 1 while it is erased; a negative value means that
// no saved image may be relied on. A hidden view returns before any state changes.
void CViewCamera::Refresh(int mode) {
  if (!IsVisible()) return;
  int m = mode == kRefreshEnd ? kRefreshToggle : mode;
  if (feedbackState < 0) {
    feedbackState = 0;
    // Drawing without a fresh saved image would leave nothing to erase with, so a plain show is
    // raised to save and show.
    if (m != kRefreshToggle) m = kRefreshSaveAndShow;
  }
  CViewCamera* previous = MakeCurrent();
  ApplyProjection();
  feedbackState = m == kRefreshToggle ? 1 - feedbackState : 0;
  CInteractiveTool* base = GetTool(1);
  CInteractiveTool* top = GetTool(2);
  // Saving must come before any feedback is drawn, or the feedback would become part of the image
  // and restoring could not remove it.
  if (m == kRefreshSaveAndShow) SaveWindowImage();
  if (base || top) {
    if (feedbackState == 1) RestoreWindowImage();
    uint32_t baseState = static_cast<uint32_t>(mouseButtons);
    if (top) {
      if (feedbackState == 0) {
        SetPenColor(0x880000);
        top->DrawFeedback(static_cast<uint32_t>(mouseButtons));
      }
      // Over a running command or override tool the base tool shows its resting feedback.
      baseState = 0;
    }
    // With a top tool the base tool is drawn in the erased state as well, because restoring the
    // image has just wiped its feedback too.
    if (base && (top || feedbackState == 0)) {
      SetPenColor(0xFF0000);
      base->DrawFeedback(baseState);
    }
    PresentWindowImage();
  }
  SetCurrentCamera(previous);
  // The next toggle computes 1 - 0 = 1 and so starts by restoring the image.
  if (mode == kRefreshEnd) feedbackState = 0;
}

void CViewCamera::Redraw() {
  CViewCamera* previous = MakeCurrent();
  ApplyProjection();
  DrawView();
  SetCurrentCamera(previous);
  // Refresh makes this camera current by itself. It presents only when a tool exists and returns
  // early for a hidden view, hence the separate present below. The dirty rectangle is cleared last
  // because saving the image reads it.
  Refresh(kRefreshSaveAndShow);
  PresentWindowImage();
  dirtyRectSet = 0;
}

namespace {

using ToolSlot = void (CInteractiveTool::*)(uint32_t, int, int);

// The button state goes into the active tool right before its slot runs; with no tool installed only
// the camera's button state has changed.
void RouteToActiveTool(int buttons, ToolSlot slot, uint32_t flags, int x, int y) {
  CInteractiveTool* tool = GetTool(0);
  if (!tool) return;
  // A tool may replace itself from its handler; it is freed only once the handler is done.
  ToolDispatchScope dispatching;
  tool->buttonState = static_cast<uint32_t>(buttons);
  (tool->*slot)(flags, x, y);
}

}  // namespace

void CViewCamera::PressButton(int bit, ToolSlot slot, uint32_t flags, int x, int y) {
  if (mouseButtons & bit) return;  // still counted as down: a second press is ignored
  // The bit is set before routing, so the tool's buttonState includes the new button: with left
  // held (1), pressing right gives 3. The projection is applied first so that the tool works with
  // this view's transform.
  mouseButtons |= bit;
  ApplyProjection();
  RouteToActiveTool(mouseButtons, slot, flags, x, y);
}

void CViewCamera::ReleaseButton(int bit, ToolSlot slot, uint32_t flags, int x, int y) {
  // Cleared before routing, so the tool sees just the buttons still held: releasing left from 3
  // leaves 2.
  mouseButtons &= ~bit;
  RouteToActiveTool(mouseButtons, slot, flags, x, y);
}

void CViewCamera::DoubleClick(ToolSlot slot, uint32_t flags, int x, int y) {
  // The camera stays current afterwards, and no bit is set in mouseButtons.
  SetCurrentCamera(this);
  RouteToActiveTool(mouseButtons, slot, flags, x, y);
}

void CViewCamera::OnLButtonDown(uint32_t flags, int x, int y) {
  PressButton(1, &CInteractiveTool::OnLButtonDown, flags, x, y);
}
void CViewCamera::OnRButtonDown(uint32_t flags, int x, int y) {
  PressButton(2, &CInteractiveTool::OnRButtonDown, flags, x, y);
}
void CViewCamera::OnLButtonUp(uint32_t flags, int x, int y) { ReleaseButton(1, &CInteractiveTool::OnLButtonUp, flags, x, y); }
void CViewCamera::OnRButtonUp(uint32_t flags, int x, int y) { ReleaseButton(2, &CInteractiveTool::OnRButtonUp, flags, x, y); }
void CViewCamera::OnLButtonDblClk(uint32_t flags, int x, int y) {
  DoubleClick(&CInteractiveTool::OnLButtonDblClk, flags, x, y);
}
void CViewCamera::OnRButtonDblClk(uint32_t flags, int x, int y) {
  DoubleClick(&CInteractiveTool::OnRButtonDblClk, flags, x, y);
}

void CViewCamera::OnMouseMove(uint32_t flags, int x, int y) {
  // Left takes precedence when both buttons are down; the other flag bits pass through unchanged.
  if (mouseButtons & 1) flags |= 1;
  else if (mouseButtons & 2) flags |= 2;
  RouteToActiveTool(mouseButtons, &CInteractiveTool::OnMouseMove, flags, x, y);
}

void CViewCamera::Rotate(float radians, int axis) {
  // The two axes that turn follow in cyclic order: axis 0 turns 1 and 2, axis 1 turns 2 and 0,
  // axis 2 turns 0 and 1. This keeps the sense of rotation the same for all three.
  const int i = (axis + 1) % 3;
  const int j = (axis + 2) % 3;
  Matrix4 r = kIdentityMatrix;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  r[4 * i + i] = c;
  r[4 * j + j] = c;
  r[4 * i + j] = s;
  r[4 * j + i] = -s;
  worldToView = MultiplyMatrix4(worldToView, r);
}

void CViewCamera::RotateDegrees(float degrees, int axis) {
  Rotate(static_cast<float>(degrees * 0.017453292519943295), axis);
}

void CViewCamera::Pan(float dx, float dy, float dz) {
  // Dividing by the zoom keeps the step equal on screen: at zoom 4 a pan of 2 moves the matrix by
  // 0.5.
  worldToView[12] += dx / zoomScale;
  worldToView[13] += dy / zoomScale;
  worldToView[14] += dz / zoomScale;
}

void CViewCamera::SetAxes(int a, int b, int c, int sa, int sb, int sc) {
  // An index out of range leaves the matrix as it was. The three axes must also differ, or one
  // world axis would vanish from the view.
  if (a < 0 || a > 2 || b < 0 || b > 2 || c < 0 || c > 2) return;
  Matrix4 m;
  for (int k = 0; k < 16; ++k) m[k] = 0;
  // Element 4 * world axis + screen axis holds the sign. The offsets in 12 to 14 are zero, so any
  // earlier pan is lost.
  m[4 * a] = static_cast<float>(sa);
  m[4 * b + 1] = static_cast<float>(sb);
  m[4 * c + 2] = static_cast<float>(sc);
  m[15] = 1.0f;
  worldToView = m;
}

void CViewCamera::ScaleZoom(float factor) {
  // The negated comparisons also reject a factor that is not a number. From 999 a factor of 2
  // still gives 1998, after which only factors up to 1 pass.
  if (zoomScale < 0.001f && !(factor >= 1.0f)) return;
  if (zoomScale > 1000.0f && !(factor <= 1.0f)) return;
  const float zoomed = zoomScale * factor;
  // A wheel spun far enough gives an infinite factor; an infinite or vanished zoom would leave no
  // picture and no grid step.
  if (!(zoomed > 0.0f) || !std::isfinite(zoomed)) return;
  zoomScale = zoomed;
  gridStep = GridStep(zoomScale);
}

float GridStep(float s) {
  if (s == 0.0f) return 0.0f;
  float v = 0.2f / std::fabs(s);
  // These two exits also protect the loops below: zero would never grow to 1, and infinity would
  // never fall below 10.
  if (!(v > 0.0f)) return 0.001f;  // an infinite zoom (or not a number): the finest step
  if (!std::isfinite(v)) return 10.0f;
  int k = 0;
  // Brings v into [1, 10) with its power of ten in k. For zoom 1, 0.2 becomes 2 with k = -1, and
  // the step is 5 * 0.1 = 0.5.
  while (v >= 10.0f) {
    v /= 10.0f;
    ++k;
  }
  while (v < 1.0f) {
    v *= 10.0f;
    --k;
  }
  // Rounding to two decimals keeps a float error such as 1.0000001 from jumping to the next
  // multiplier, 5.
  const float m = std::floor(100.0f * v + 0.5f) * 0.01f;
  const float multiplier = m <= 1.0f ? 1.0f : m <= 5.0f ? 5.0f : 10.0f;
  const float step = multiplier * static_cast<float>(std::pow(10.0, k));
  // At zoom 1000 the computed step is 0.0005, which is raised to 0.001.
  return std::clamp(step, 0.001f, 10.0f);
}
