// The view window of the design: one per child frame, the framework's view with the camera as its
// second part. It keeps an off-screen copy of its window (the scene without tool feedback, also the
// target of off-screen wire-frame drawing) and a depth buffer, paints through the camera's Redraw and
// turns its mouse, key and wheel input into tool input or view navigation.
//
// The view's own commands (render modes, orientations, layouts, pan, zoom, flip, roll, reset and a
// new window with the same settings) are members here; the program's command table puts them, with
// every other command the view receives, into the view's command map when the view is made.
#pragma once

#include <memory>

#include "kernel/vector_math.h"
#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/document.h"
#include "platform/frames.h"
#include "view/depth_buffer.h"
#include "view/view_camera.h"

// The axes of the standard orientations (0 3-D, 1 front, 2 right, 3 top, 4 back, 5 left, 6 bottom):
// the world axis shown as screen x, screen y and depth (0 X, 1 Y, 2 Z), then their signs.
extern const int kStandardViewAxes[7][6];

class COrvaView;

// The orientations the next new views take, last pushed first. Pushing onto a full stack overwrites
// the top slot.
struct NewViewOrientations {
  static constexpr int kSlots = 10;
  int values[kSlots] = {};
  int top = -1;  // -1: empty
};
extern NewViewOrientations g_newViewOrientations;
// The view whose render mode and orientation the next new views copy; null when none.
extern COrvaView* g_newViewSource;
// The last 3-D matrix a view had when it left the 3-D orientation, given back when a view returns to
// 3-D; shared by all views.
extern Matrix4 g_saved3DMatrix;
// How far one pan, zoom, flip or roll command goes: 1 normally, larger while a repeating toolbar
// button is held (the View toolbar writes it).
extern float g_navigationStep;

// Navigation state of the views: which drag is running and whether TAB is held.
enum : int { kNavigateLeft = 1, kNavigateRight = 2, kNavigateTab = 8 };
extern int g_navigationFlags;
// The pixel of the last navigation step.
extern int g_navigationAnchor[2];
// Wheel rotation summed over the messages not yet handled.
extern int g_wheelDelta;

// Pushes the orientation for the next new view and asks the active frame for a new window of the
// active document.
void QueueNewView(int orientation);

class COrvaView : public View, public CViewCamera {
 public:
  // Takes its orientation from the new-view stack (front when it is empty) and copies the render mode
  // of the new-view source; without one, normal wire frame.
  COrvaView();
  // No view is the drawing target afterwards when this one was, and no later view copies its
  // settings; the depth buffer and the off-screen bitmap go with it.
  ~COrvaView() override;

  // The axes of the orientation's row (values above 6 change nothing), a zoom of 1 and its grid step.
  void SetStandardView(int orientation);
  // Switches to another orientation keeping the view's offsets along the world axes. With `maximise`
  // the frame is shown maximised (and the view redrawn); without it the caller redraws.
  void SetViewOrientation(int orientation, int maximise);
  // Centres the view on the pixel (x, y) and zooms so that halfWidth pixels fill half the viewport
  // width; the last value is not used.
  void ZoomToScreenBox(int x, int y, int halfWidth, int halfHeight);
  // Centres the view on a model box and zooms so that the box fits.
  void ZoomToFitBox(Vec3 min, Vec3 max);

  // Camera operations on the window.
  void SaveWindowImage() override;
  void RestoreWindowImage() override;
  void BindModel() override;
  void InvalidateCameraRect() override;
  bool IsVisible() override;
  void PresentWindowImage() override;

  // Framework view.
  void OnDraw(Canvas& canvas, const Rect& clip) override;
  void OnActivateView(bool activate, View* activated, View* deactivated) override;
  bool OnMessage(const Message& msg, int64_t& result) override;

  // The view's own commands. They act on this view alone: no tool changes, no cursor is set.
  void OnQuickWireFrame();   // render mode 10
  void OnNormalWireFrame();  // 0
  void OnMeshWireFrame();    // 20
  void OnFastShading();      // 100
  void OnShadingInColor();   // 300
  void OnRendering();        // 400
  // 3-D takes back the 3-D camera the views had when one last left 3-D.
  void On3DView();
  void OnFrontView();
  void OnRightView();
  void OnTopView();
  void OnBackView();
  void OnLeftView();
  void OnBottomView();
  // Two views side by side: Front and Right (3310) or Front and Top (3311), by the command's id.
  void TileTwoViews(int command);
  void OnFourViews();      // Front, Right, Top and 3-D
  void OnFourBackViews();  // Back, Left, Bottom and 3-D
  void OnPanUp();
  void OnPanDown();
  void OnPanLeft();
  void OnPanRight();
  void OnZoomIn();
  void OnZoomOut();
  // The zoom of the calibrated 1 : 1 setting.
  void OnZoomOneToOne();
  void OnFlipUp();
  void OnFlipDown();
  void OnFlipLeft();
  void OnFlipRight();
  void OnRollLeft();
  void OnRollRight();
  // The standard camera of the orientation, zoom reset.
  void OnResetView();
  // A new window with this view's orientation and render mode.
  void OnNewViewSameOrientation();

  std::unique_ptr<Canvas> offscreen;  // created on first use
  DepthBuffer* depthBuffer = nullptr;  // created on the first paint or size change
  float fitSize = 25.0f;
  float panStep = 0.1f;
  float zoomStep = 1.01f;
  float rotateStep = 0.0087266f;  // half a degree

 private:
  // The dirty rectangle while one is set, else the viewport.
  PixelRect WindowImageRect() const;
  // The frame's caption follows the orientation.
  void UpdateCaption();
  void SetRenderModeCommand(int mode);
  void PanStep(int dx, int dy);
  // A flip or roll command: an axis view only becomes a 3-D view.
  void RotationStep(int sign, int axis);
  // An axis view becomes a 3-D view without moving (the rotating gestures and commands).
  void BecomeFreeView();
  // Arranges the document's views in the layout of the command, making the missing views first.
  void ArrangeViews(int command);

  // Input.
  void OnKeyDown(int key, bool repeated);
  void OnKeyUp(int key);
  void OnButtonDown(int bit, uint32_t flags, int x, int y);
  void OnButtonUp(int bit, uint32_t flags, int x, int y);
  void OnMouseMove(uint32_t flags, int x, int y);
  void OnMouseWheel(uint32_t flags, int delta);
  // Redraws with the dragging flag set and the camera's buttons hidden from the tools.
  void NavigationRedraw(int dragging);
  void DrawHelpBox();
};

// The child window of a view: its caption is the name of its view's orientation.
class CChildFrame : public ChildFrame {
 public:
  void OnUpdateFrameTitle() override;
};

// The orientation's caption (UI texts 10024 to 10030; any unknown value is "3D").
const std::string& OrientationCaption(int orientation);

// The same zooms for the view that owns a camera (the zoom tools know only the camera).
void ZoomCameraToScreenBox(CViewCamera* camera, int x, int y, int halfWidth, int halfHeight);
void FitCameraToBox(CViewCamera* camera, Vec3 min, Vec3 max);
