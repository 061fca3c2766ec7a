// The view window of the design: one per child frame, the framework's view with the camera as its
// second part. It keeps an off-screen copy of its window (the scene without tool feedback, also the
// target of off-screen wire-frame drawing) and a depth buffer, paints through the camera's Redraw and
// passes its mouse input to the camera.
#pragma once

#include <memory>

#include "platform/canvas.h"
#include "platform/device_context.h"
#include "platform/document.h"
#include "view/depth_buffer.h"
#include "view/view_camera.h"

// The axes of the standard orientations (0 3-D, 1 front, 2 right, 3 top, 4 back, 5 left, 6 bottom):
// the world axis shown as screen x, screen y and depth (0 X, 1 Y, 2 Z), then their signs.
extern const int kStandardViewAxes[7][6];

class COrvaView : public View, public CViewCamera {
 public:
  // A front view in normal wire frame at zoom 1.
  COrvaView();
  // No view is the drawing target afterwards when this one was; the depth buffer and the off-screen
  // bitmap go with it.
  ~COrvaView() override;

  // The axes of the orientation's row (values above 6 change nothing), a zoom of 1 and its grid step.
  void SetStandardView(int orientation);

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

  std::unique_ptr<Canvas> offscreen;  // created on first use
  DepthBuffer* depthBuffer = nullptr;  // created on the first paint or size change
  float fitSize = 25.0f;
  float panStep = 0.1f;
  float zoomStep = 1.01f;
  float rotateStep = 0.0087266f;  // half a degree

 private:
  // The dirty rectangle while one is set, else the viewport.
  PixelRect WindowImageRect() const;
};
