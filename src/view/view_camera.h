// The camera part of a view window: the world-to-view matrix, the viewport, the zoom and the model
// (the document's scene model) that the view shows. The current camera (tools/current_view.h)
// chooses the model that receives undo entries and the view in which the tools pick.
//
// This is the part the scene model and picking need. Feedback refresh, mouse routing to the tools,
// rotation, pan, zoom steps and the dirty rectangle arrive with the view windows.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CSceneModel;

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

  // Makes this camera current; returns the previous current camera.
  CViewCamera* MakeCurrent();
  // The draw and pick layer projects through this camera: the viewport with the scale
  // zoomScale / halfSize (screen y downwards), the world-to-view matrix, and a dirty rectangle
  // clamped into the viewport.
  void ApplyProjection();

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
  int32_t renderMode = 0;  // 10 quick, 0 normal, 20 mesh wire frame; 100 and above shaded
};
