/*
 * Builds, paints and tears down the design's view windows and turns window messages into camera or
 * tool input. A paint binds the document's model, fits the depth buffer and viewport to the client
 * area, marks the clip as dirty and calls the camera's Redraw, which comes back through
 * SaveWindowImage to keep a copy of the scene. New views are configured through two globals:
 * QueueNewView pushes an orientation and posts the window command, and the constructor later pops
 * it and copies the source view's settings.
 */
#include "view/orva_view.h"

#include "app/shell.h"
#include "app/view_commands.h"
#include "app/ui_strings.h"
#include "model/scene_model.h"
#include "platform/framework.h"
#include "platform/program_state.h"
#include "tools/kit/interactive_tool.h"
#include "view/background_image.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"

// The columns follow the parameters of SetAxes: three world axes, then three signs. In each row
// screen x, screen y and depth form a right-handed set, so changing a single sign would mirror the
// picture instead of turning it.
const int kStandardViewAxes[7][6] = {
    {0, 2, 1, 1, 1, -1},   // 3-D starts like front
    {0, 2, 1, 1, 1, -1},   // front: +X, +Z, -Y
    {1, 2, 0, 1, 1, 1},    // right: +Y, +Z, +X
    {0, 1, 2, 1, 1, 1},    // top: +X, +Y, +Z
    {0, 2, 1, -1, 1, 1},   // back: -X, +Z, +Y
    {1, 2, 0, -1, 1, -1},  // left: -Y, +Z, -X
    {0, 1, 2, -1, 1, -1},  // bottom: -X, +Y, -Z
};

NewViewOrientations g_newViewOrientations;
COrvaView* g_newViewSource = nullptr;

namespace {

void ResetNewViewState() {
  g_newViewOrientations = NewViewOrientations{};
  g_newViewSource = nullptr;
}

[[maybe_unused]] const bool kNewViewResetRegistered = RegisterStateReset(StateLayer::kView, ResetNewViewState);

// Takes the orientation of the next new view off the stack; front when nothing is queued.
int PopNewViewOrientation() {
  if (g_newViewOrientations.top < 0) return 1;
  return g_newViewOrientations.values[g_newViewOrientations.top--];
}

}  // namespace

void QueueNewView(int orientation) {
  NewViewOrientations& stack = g_newViewOrientations;
  // With all ten slots in use top stays at 9, so the newest orientation replaces the one pushed
  // before it. The posted command still goes out.
  if (stack.top < NewViewOrientations::kSlots - 1) ++stack.top;
  stack.values[stack.top] = orientation;
  if (Application* app = Application::Current()) app->PostCommand(kCmdWindowNew);
}

COrvaView::COrvaView() {
  halfSize = 25.0f;
  orientation = 0;
  const int wanted = PopNewViewOrientation();
  SetStandardView(wanted);
  renderMode = 0;
  if (g_newViewSource) {
    renderMode = g_newViewSource->renderMode;
    orientation = g_newViewSource->orientation;
    // The source stays set until the last queued orientation is popped, so a whole batch copies
    // it. With three queued, top runs 2, 1, 0, -1 and the third view clears the source.
    if (g_newViewOrientations.top < 0) g_newViewSource = nullptr;
  }
  SetViewOrientation(wanted, 0);
  InstallViewCommands(*this);
}

COrvaView::~COrvaView() {
  // While the view is whole, so that the model's other views can be told apart from it.
  UnbindToolsFromCamera(this);
  if (GetDrawView() == this) SetDrawView(nullptr);
  // Views queued from this one must not reach back into it.
  if (g_newViewSource == this) g_newViewSource = nullptr;
  FreeDepthBuffer(depthBuffer);
  depthBuffer = nullptr;
  offscreen.reset();
}

const std::string& OrientationCaption(int value) {
  // Orientation 1 gives text 10025 and 6 gives 10030; 0, negative values and values above 6 share
  // 10024.
  const int id = value >= 1 && value <= 6 ? 10024 + value : 10024;
  return GetUIString(id);
}

void CChildFrame::OnUpdateFrameTitle() {
  if (MainFrame* main = GetMainFrame()) main->OnUpdateFrameTitle();
  if (auto* view = dynamic_cast<COrvaView*>(GetActiveView())) SetCaption(OrientationCaption(view->orientation));
}

void COrvaView::UpdateCaption() {
  if (ChildFrame* frame = GetParentFrame()) frame->OnUpdateFrameTitle();
}

PixelRect COrvaView::WindowImageRect() const {
  // During a Redraw the dirty rectangle is still set, so saving copies just the repainted part.
  // Redraw clears it at the end, and later feedback toggles then restore the whole viewport.
  if (dirtyRectSet == 1) return PixelRect{dirtyRect[0], dirtyRect[1], dirtyRect[2], dirtyRect[3]};
  return PixelRect{viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]};
}

void COrvaView::SaveWindowImage() {
  if (!offscreen) offscreen = std::make_unique<Canvas>();
  // The copy has the viewport's size, so one set of coordinates serves for both source and target
  // in saving and restoring.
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

// Null when the view has no document or the document is not a CSceneModel.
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
  // Hidden means that another child is active and maximised. A view without a main frame, or with
  // no active child, counts as visible.
  return !(active && active != frame && maximized);
}

void COrvaView::PresentWindowImage() { Present(ClientRect()); }

void COrvaView::OnDraw(Canvas&, const Rect& clip) {
  BindModel();
  const int w = ClientWidth();
  const int h = ClientHeight();
  ResizeDepthBuffer(depthBuffer, w, h);
  // The viewport must be current before AddDirtyRect, which tests the clip against it; with an old
  // size, a clip in a newly exposed area could be dropped.
  Resize(w, h);
  AddDirtyRect(clip.left, clip.top, clip.right, clip.bottom);
  COrvaView* previous = SetDrawView(this);
  Redraw();
  // The earlier draw view is put back if there was one; otherwise this view is left as the draw
  // view.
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

// Returning true ends the message here. Size and key messages return false even after they were
// handled, so the framework gets them too.
bool COrvaView::OnMessage(const Message& msg, int64_t& result) {
  const uint32_t flags = KeyFlags(msg.wParam);
  const int x = ParamX(msg.lParam);
  const int y = ParamY(msg.lParam);
  switch (msg.message) {
    case kMsgSize: {
      const int kind = static_cast<int>(msg.wParam);
      const int w = ParamX(msg.lParam) & 0xFFFF;
      const int h = ParamY(msg.lParam) & 0xFFFF;
      // Other size kinds, such as minimising, keep the old viewport and depth buffer, and an
      // unchanged size costs nothing.
      if ((kind == kSizeRestored || kind == kSizeMaximized) && (w != viewport[2] || h != viewport[3])) {
        Resize(w, h);
        ResizeDepthBuffer(depthBuffer, w, h);
      }
      return false;  // the framework's view sizes its canvas
    }
    case kMsgOpenGLFailure:
      ShowPendingOpenGLFailure();
      return true;
    case kMsgExactPicture:
      // A full redraw is needed only while the last frame is still the coarse one; if an exact
      // frame has been drawn since, the message does nothing.
      if (coarsePicture) {
        COrvaView* previous = SetDrawView(this);
        Redraw();
        if (previous) SetDrawView(previous);
      }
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
      // Double-clicks go straight to the camera part and its active tool, while presses and
      // releases pass through the view's own handlers first, with 1 for left and 2 for right as in
      // mouseButtons.
      CViewCamera::OnLButtonDblClk(flags, x, y);
      return true;
    case kMsgRButtonDblClk:
      CViewCamera::OnRButtonDblClk(flags, x, y);
      return true;
    case kMsgLButtonDown:
      OnButtonDown(1, flags, x, y);
      return true;
    case kMsgRButtonDown:
      OnButtonDown(2, flags, x, y);
      return true;
    case kMsgLButtonUp:
      OnButtonUp(1, flags, x, y);
      return true;
    case kMsgRButtonUp:
      OnButtonUp(2, flags, x, y);
      return true;
    case kMsgMouseMove:
      OnMouseMove(flags, x, y);
      return true;
    case kMsgMouseWheel:
      OnMouseWheel(flags, WheelDeltaOf(msg.wParam));
      result = 1;
      return true;
    case kMsgKeyDown:
      OnKeyDown(static_cast<int>(msg.wParam), KeyWasDown(msg.lParam));
      return false;
    case kMsgKeyUp:
      OnKeyUp(static_cast<int>(msg.wParam));
      return false;
    default:
      return View::OnMessage(msg, result);
  }
}
