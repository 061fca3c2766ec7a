// Mouse, keyboard and wheel navigation of a view: while TAB is held a drag flips, zooms, pans or rolls
// the view instead of reaching the active tool; the wheel zooms (or rolls with Ctrl) at any time.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/ui_strings.h"
#include "platform/fonts.h"
#include "platform/framework.h"
#include "platform/program_state.h"
#include "tools/kit/interactive_tool.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"
#include "view/orva_view.h"

int g_navigationFlags = 0;
int g_navigationAnchor[2] = {0, 0};
int g_wheelDelta = 0;

namespace {

void ResetNavigationInput() {
  g_navigationFlags = 0;
  g_navigationAnchor[0] = g_navigationAnchor[1] = 0;
  g_wheelDelta = 0;
}

[[maybe_unused]] const bool kNavigationInputResetRegistered =
    RegisterStateReset(StateLayer::kView, ResetNavigationInput);

constexpr int kNavigationDrag = kNavigateLeft | kNavigateRight;

// Whether input of that kind already waits for the main window: the last waiting message takes the
// step with everything summed up.
bool InputWaiting(uint32_t first, uint32_t last) {
  Application* app = Application::Current();
  return app != nullptr && app->PeekForMainWindow(first, last);
}

bool IsAxisView(int orientation) { return orientation >= 1 && orientation <= 6; }

}  // namespace

void COrvaView::DrawHelpBox() {
  Canvas* canvas = GetCanvas();
  DeviceContext dc(canvas);
  const uint32_t paper = 0xBBFFFF;
  FontDescription description;
  description.faceName = "Courier New";
  description.height = 15;
  description.weight = 400;
  Font* font = GetCachedFont(description);
  const std::string first = GetUIString(20001), second = GetUIString(20002);
  // 480 pixels wide, or as wide as the lines need with their margins in the font found here (the
  // shown part is what is presented, so a line past the box would lose its end).
  int width = 480;
  if (font != nullptr) width = std::max({width, 20 + font->TextWidth(first), 20 + font->TextWidth(second)});
  dc.DrawRectangle(PixelRect{0, 0, width, 50}, &paper);
  if (font != nullptr) {
    dc.DrawText(10, 10, first, *font, 0xBB0000);
    dc.DrawText(10, 25, second, *font, 0xBB0000);
  }
  Present(Rect{0, 0, width, 50});
}

void COrvaView::OnKeyDown(int key, bool repeated) {
  if (key == kVkEscape) {
    if (!repeated) EscapeActiveTool();
    return;
  }
  if (key != kVkTab) return;
  // The key repeats while held; the box is drawn once per press (a desktop that also reports the
  // repeats' releases still marks the presses as repeats).
  if ((g_navigationFlags & kNavigateTab) == 0 && !repeated) DrawHelpBox();
  g_navigationFlags |= kNavigateTab;
}

void COrvaView::OnKeyUp(int key) {
  if (key == kVkTab) g_navigationFlags &= ~kNavigateTab;
}

void COrvaView::OnButtonDown(int bit, uint32_t flags, int x, int y) {
  SetDrawView(this);
  SetCapture();
  if (g_navigationFlags != 0) {
    mouseButtons |= bit;
    g_navigationFlags |= bit;
    g_navigationAnchor[0] = x;
    g_navigationAnchor[1] = y;
    return;
  }
  if (bit == 1) CViewCamera::OnLButtonDown(flags, x, y);
  else CViewCamera::OnRButtonDown(flags, x, y);
}

void COrvaView::OnButtonUp(int bit, uint32_t flags, int x, int y) {
  if (mouseButtons == 0 || Window::GetCapture() != this) return;
  if (g_navigationFlags != 0) {
    // The end of a navigation drag (or of any drag while TAB is held): the tool gets no release. The
    // slow render modes showed fast shading during the drag and now render fully. A drag of the
    // tool's own that TAB came into the middle of still ends as its release would.
    if ((g_navigationFlags & bit) == 0 && ActiveDragButton() == bit) EndActiveDragAsReleased(flags);
    g_navigationFlags &= ~bit;
    const int buttons = mouseButtons;
    if (renderMode > 100) {
      mouseButtons = 0;
      Redraw();
    }
    mouseButtons = buttons & ~bit;
    // Fast Shading drew the drag's frames coarse: the exact picture comes back now.
    EndCoarsePictures();
  } else if (bit == 1) {
    CViewCamera::OnLButtonUp(flags, x, y);
  } else {
    CViewCamera::OnRButtonUp(flags, x, y);
  }
  if (mouseButtons == 0) Window::ReleaseCapture();
}

void COrvaView::NavigationRedraw(int dragging) {
  g_drawContext.dragging = dragging;
  SetDrawView(this);
  // The tools draw only their resting feedback over a view on the move.
  const int buttons = mouseButtons;
  mouseButtons = 0;
  Redraw();
  mouseButtons = buttons;
  g_drawContext.dragging = 0;
}

void COrvaView::OnMouseMove(uint32_t flags, int x, int y) {
  if (mouseButtons == 0 || Window::GetCapture() != this) return;
  if (InputWaiting(kMsgMouseFirst, kMsgMouseLast)) return;
  const int drag = g_navigationFlags & kNavigationDrag;
  if (drag == 0) {
    CViewCamera::OnMouseMove(flags, x, y);
    return;
  }
  ApplyProjection();
  const float dx = static_cast<float>(x - g_navigationAnchor[0]);
  const float dy = static_cast<float>(y - g_navigationAnchor[1]);
  const bool ctrl = (flags & kMkControl) != 0;
  const bool flip = drag == kNavigateLeft && !ctrl;
  const bool roll = drag == kNavigateRight && ctrl;
  if ((flip || roll) && IsAxisView(orientation)) BecomeFreeView();
  const float height = static_cast<float>(viewport[3] > 0 ? viewport[3] : 1);
  if (flip || roll) {
    const float rx = dx * 100.0f / height;
    const float ry = dy * 100.0f / height;
    if (flip) {
      RotateDegrees(ry, 0);
      RotateDegrees(rx, 1);
    } else {
      RotateDegrees(std::fabs(ry) >= std::fabs(rx) ? ry : rx, 2);
    }
  } else if (drag == kNavigateLeft) {  // with Ctrl: the picture follows the mouse
    const float k = 2.0f * halfSize / height / zoomScale;
    worldToView[12] += dx * k;
    worldToView[13] -= dy * k;
  } else {  // right without Ctrl, or both buttons: right or up zooms in
    const float vx = dx * 0.05f;
    const float vy = dy * 0.05f;
    const float t = std::fabs(vx) > std::fabs(vy) ? vx : -vy;
    ScaleZoom(std::pow(1.1f, t));
  }
  NavigationRedraw(kDragRunning);
  g_navigationAnchor[0] = x;
  g_navigationAnchor[1] = y;
}

void COrvaView::OnMouseWheel(uint32_t flags, int delta) {
  g_wheelDelta += delta;
  if (InputWaiting(kMsgMouseWheel, kMsgMouseWheel)) return;
  SetDrawView(this);
  const int n = g_wheelDelta / kWheelDelta;
  if (flags & kMkControl) {
    if (IsAxisView(orientation)) BecomeFreeView();
    RotateDegrees(10.0f * static_cast<float>(n), 2);
  } else {
    float factor = 1.0f;
    for (int i = 0; i < std::abs(n); ++i) factor *= 1.1f;
    ScaleZoom(n >= 0 ? factor : 1.0f / factor);
  }
  g_drawContext.dragging = renderMode <= 100 ? kWheelStep : 0;
  Redraw();
  g_drawContext.dragging = 0;
  g_wheelDelta = 0;
}
