// The camera part of a view window: the world-to-view matrix, the viewport, the zoom and the model
// (the document's scene model) that the view shows. The current camera (view/current_view.h)
// chooses the model that receives undo entries and the view in which the tools pick.
// The camera also routes the view's mouse input to the active tool and redraws the tools' feedback
// over a saved image of the scene (Refresh), so that tools never erase what they drew.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CSceneModel;
class CInteractiveTool;

// The ways a view refreshes the active tools' feedback (CViewCamera::Refresh, RefreshAllViews).
enum RefreshMode : int {
  // Erases the feedback where it shows, draws it where it is erased: used in pairs around a change.
  kRefreshToggle = 0,
  // Draws the feedback over the view as it stands.
  kRefreshShow = 1,
  // Keeps the view as it stands as the image under the feedback, then draws the feedback.
  kRefreshSaveAndShow = 2,
  // As kRefreshToggle, then the feedback counts as not shown: a tool that ends takes it away.
  kRefreshEnd = -2,
};

// The thresholds of a view's render mode (CViewCamera::renderMode): below kRenderFastShading the
// view shows wire frames, at it fast shading, and from kRenderSlowShading on the slow, rendered
// shadings, which redraw whole and are shown as fast shading while the user drags.
inline constexpr int32_t kRenderFastShading = 100;
inline constexpr int32_t kRenderSlowShading = 101;

class CViewCamera {
 public:
  CViewCamera();
  // When this camera is the current one, no camera is current afterwards.
  virtual ~CViewCamera();
  CViewCamera(const CViewCamera&) = delete;
  CViewCamera& operator=(const CViewCamera&) = delete;

  // The view gives the camera its client size: viewport := (0, 0, width, height).
  virtual void Resize(int width, int height);
  // The view keeps a copy of its window image (feedback is erased by restoring it); the base has
  // no window.
  virtual void SaveWindowImage();
  virtual void RestoreWindowImage();
  // The view binds the model of its document; the base camera has none.
  virtual void BindModel();
  // The view repaints its viewport at once; the base has nothing to repaint.
  virtual void InvalidateCameraRect();
  // False while the view is hidden behind another maximised window.
  virtual bool IsVisible();
  // Shows what was drawn into the window's canvas outside a paint (feedback, a command's redraw);
  // the base has no window.
  virtual void PresentWindowImage();

  // Makes this camera current; returns the previous current camera.
  CViewCamera* MakeCurrent();
  // The draw and pick layer projects through this camera: the viewport with the scale
  // zoomScale / halfSize (screen y downwards), the world-to-view matrix, and a dirty rectangle
  // clamped into the viewport.
  void ApplyProjection();

  // Adds a rectangle (right and bottom exclusive) to the part of the window that needs drawing; one
  // that misses the viewport leaves the part as it is, or empty on a fresh camera.
  void AddDirtyRect(int left, int top, int right, int bottom);
  // Tool feedback over the saved scene, by RefreshMode: toggles (the first call erases, the second
  // draws), draws once more, saves a fresh scene image and draws, or toggles and then counts the
  // feedback as drawn.
  void Refresh(int mode);
  // Full redraw: this camera current for the call, its projection, the scene, the previous camera
  // current again, Refresh (2); the dirty rectangle is cleared.
  void Redraw();

  // Mouse input of the view for the active tool (flags of the window message, client pixels).
  void OnLButtonDown(uint32_t flags, int x, int y);
  void OnLButtonUp(uint32_t flags, int x, int y);
  void OnLButtonDblClk(uint32_t flags, int x, int y);
  void OnRButtonDown(uint32_t flags, int x, int y);
  void OnRButtonUp(uint32_t flags, int x, int y);
  void OnRButtonDblClk(uint32_t flags, int x, int y);
  void OnMouseMove(uint32_t flags, int x, int y);

  // Turns the view about a screen axis (0 x, 1 y, 2 z), after the current view transform; a positive
  // angle about z turns the picture counter-clockwise.
  void Rotate(float radians, int axis);
  void RotateDegrees(float degrees, int axis);
  // Moves the view by screen units.
  void Pan(float dx, float dy, float dz);
  // An axis-aligned view: world axis a as screen x with sign sa, b as screen y, c as the depth.
  void SetAxes(int a, int b, int c, int sa, int sb, int sc);
  // Multiplies the zoom. Below 0.001 only factors of 1 or more are applied, above 1000 only factors
  // of 1 or less (one step may overshoot); a step that would leave the zoom infinite, zero or not a
  // number is not applied.
  void ScaleZoom(float factor);

  Matrix4 worldToView;  // all zero except element 15
  int32_t viewport[4] = {0, 0, 0, 0};  // x, y, width, height in pixels
  int32_t dirtyRect[4] = {0, 0, 0, 0};  // left, top, right, bottom (right and bottom exclusive)
  int32_t dirtyRectSet = 0;
  float halfSize = 25.0f;  // model half height shown at zoom 1
  float zoomScale = 1.0f;
  float gridStep = 0.5f;
  CSceneModel* model = nullptr;
  int32_t orientation = 0;  // 0 3-D, 1 front, 2 right, 3 top, 4 back, 5 left, 6 bottom
  int32_t feedbackState = 0;
  int32_t mouseButtons = 0;  // bit 0 left, bit 1 right button down
  bool coarsePicture = false;  // the last frame was a drag's coarse Fast Shading (view/opengl_shading.h)
  int32_t renderMode = 0;  // 10 quick, 0 normal, 20 mesh wire frame; kRenderFastShading and above shaded

 private:
  using ToolSlot = void (CInteractiveTool::*)(uint32_t, int, int);
  void PressButton(int bit, ToolSlot slot, uint32_t flags, int x, int y);
  void ReleaseButton(int bit, ToolSlot slot, uint32_t flags, int x, int y);
  void DoubleClick(ToolSlot slot, uint32_t flags, int x, int y);
};

// The grid step of a zoom: the smallest of 1, 5 or 10 times a power of ten that is not below
// 0.2 / zoom, within [0.001, 10]; 0 for a zoom of 0. Every input gives an answer: an infinite zoom
// the finest step, a tiny one the coarsest.
float GridStep(float zoomScale);
