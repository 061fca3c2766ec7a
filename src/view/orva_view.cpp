#include "view/orva_view.h"

#include "app/shell.h"
#include "model/scene_model.h"
#include "platform/framework.h"
#include "view/background_image.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"

const int kStandardViewAxes[7][6] = {
    {0, 2, 1, 1, 1, -1},   // 3-D starts like front
    {0, 2, 1, 1, 1, -1},   // front: +X, +Z, -Y
    {1, 2, 0, 1, 1, 1},    // right: +Y, +Z, +X
    {0, 1, 2, 1, 1, 1},    // top: +X, +Y, +Z
    {0, 2, 1, -1, 1, 1},   // back: -X, +Z, +Y
    {1, 2, 0, -1, 1, -1},  // left: -Y, +Z, -X
    {0, 1, 2, -1, 1, -1},  // bottom: -X, +Y, -Z
};

COrvaView::COrvaView() {
  halfSize = 25.0f;
  orientation = 1;
  SetStandardView(orientation);
  renderMode = 0;
  MapCommand(kCmdBackgroundImage, [] {
    BackgroundImageCommand();
    SetToolCursor();
  });
}

COrvaView::~COrvaView() {
  if (GetDrawView() == this) SetDrawView(nullptr);
  FreeDepthBuffer(depthBuffer);
  depthBuffer = nullptr;
  offscreen.reset();
}

void COrvaView::SetStandardView(int value) {
  if (value < 0 || value > 6) return;
  const int* row = kStandardViewAxes[value];
  SetAxes(row[0], row[1], row[2], row[3], row[4], row[5]);
  zoomScale = 1.0f;
  ScaleZoom(1.0f);
}

PixelRect COrvaView::WindowImageRect() const {
  if (dirtyRectSet == 1) return PixelRect{dirtyRect[0], dirtyRect[1], dirtyRect[2], dirtyRect[3]};
  return PixelRect{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
}

void COrvaView::SaveWindowImage() {
  if (!offscreen) offscreen = std::make_unique<Canvas>();
  if (offscreen->Width() != viewport[2] || offscreen->Height() != viewport[3]) offscreen->Resize(viewport[2], viewport[3]);
  const PixelRect r = WindowImageRect();
  DeviceContext memory(offscreen.get());
  memory.CopyFrom(r.left, r.top, r.right - r.left, r.bottom - r.top, *GetCanvas(), r.left, r.top);
}

void COrvaView::RestoreWindowImage() {
  if (!offscreen) return;
  const PixelRect r = WindowImageRect();
  DeviceContext window(GetCanvas());
  window.CopyFrom(r.left, r.top, r.right - r.left, r.bottom - r.top, *offscreen, r.left, r.top);
}

void COrvaView::BindModel() { model = dynamic_cast<CSceneModel*>(GetDocument()); }

void COrvaView::InvalidateCameraRect() {
  const Rect r{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
  InvalidateRect(r, false);
  Update();
}

bool COrvaView::IsVisible() {
  ChildFrame* frame = GetParentFrame();
  MainFrame* main = frame ? frame->GetMainFrame() : nullptr;
  if (!main) return true;
  bool maximized = false;
  ChildFrame* active = main->MDIGetActive(&maximized);
  return !(active && active != frame && maximized);
}

void COrvaView::PresentWindowImage() { Present(ClientRect()); }

void COrvaView::OnDraw(Canvas&, const Rect& clip) {
  BindModel();
  const int w = ClientWidth();
  const int h = ClientHeight();
  ResizeDepthBuffer(depthBuffer, w, h);
  Resize(w, h);
  AddDirtyRect(clip.left, clip.top, clip.right, clip.bottom);
  COrvaView* previous = SetDrawView(this);
  Redraw();
  if (previous) SetDrawView(previous);
}

void COrvaView::OnActivateView(bool activate, View* activated, View* deactivated) {
  if (activate) {
    BindModel();
    SetDrawView(this);
    MakeCurrent();
  }
  View::OnActivateView(activate, activated, deactivated);
}

bool COrvaView::OnMessage(const Message& msg, int64_t& result) {
  const uint32_t flags = KeyFlags(msg.wParam);
  const int x = ParamX(msg.lParam);
  const int y = ParamY(msg.lParam);
  switch (msg.message) {
    case kMsgSize: {
      const int kind = static_cast<int>(msg.wParam);
      const int w = ParamX(msg.lParam) & 0xFFFF;
      const int h = ParamY(msg.lParam) & 0xFFFF;
      if ((kind == kSizeRestored || kind == kSizeMaximized) && (w != viewport[2] || h != viewport[3])) {
        Resize(w, h);
        ResizeDepthBuffer(depthBuffer, w, h);
      }
      return false;  // the framework's view sizes its canvas
    }
    case kMsgOpenGLFailure:
      ShowPendingOpenGLFailure();
      return true;
    case kMsgEraseBackground:
      // The renderer paints every pixel.
      result = 0;
      return true;
    case kMsgSetCursor:
      SetToolCursor();
      result = 0;
      return true;
    case kMsgLButtonDblClk:
      CViewCamera::OnLButtonDblClk(flags, x, y);
      return true;
    case kMsgRButtonDblClk:
      CViewCamera::OnRButtonDblClk(flags, x, y);
      return true;
    // Presses make the view the drawing target; releases and moves only reach the tools.
    case kMsgLButtonDown:
      SetDrawView(this);
      CViewCamera::OnLButtonDown(flags, x, y);
      return true;
    case kMsgRButtonDown:
      SetDrawView(this);
      CViewCamera::OnRButtonDown(flags, x, y);
      return true;
    case kMsgLButtonUp:
      CViewCamera::OnLButtonUp(flags, x, y);
      return true;
    case kMsgRButtonUp:
      CViewCamera::OnRButtonUp(flags, x, y);
      return true;
    case kMsgMouseMove:
      // Moves with no button held are not the tools' business.
      if (mouseButtons != 0 || (flags & 3) != 0) CViewCamera::OnMouseMove(flags, x, y);
      return true;
    default:
      return View::OnMessage(msg, result);
  }
}
