// The current view camera and the small services around it that the views, the renderer, the
// readers, the scene model and the tools use.
// The tools never hold a view themselves: they work on the current camera, which a view sets when it
// is activated or double-clicked. Its model receives every undo entry.
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/vector_math.h"
#include "view/view_camera.h"

class CSceneObject;

// The current camera; null before any view exists.
extern CViewCamera* g_currentCamera;

CViewCamera* CurrentCamera();
// The first object of the object list.
CSceneObject* ObjectListHead();

// Makes the camera current (null: none) and returns the previous one. A change of camera points the
// object list's walk and append cells at the list as it stands.
CViewCamera* SetCurrentCamera(CViewCamera* camera);

// The current camera's projection becomes the draw and pick layer's; nothing without a camera.
void PrepareCurrentView();

// Every view of the current camera's model repaints at once, then the current view is prepared again.
void RedrawAllViews();

// Refresh (mode) on every other view of the current model, then on the current view after preparing
// it. Nothing without a camera.
void RefreshAllViews(int mode);
// The current camera's zoom scale (0 without a camera).
float CurrentZoomScale();
// A copy of the current camera's world-to-view matrix.
Matrix4 CopyViewMatrix();
// Makes every view of the current model current and prepared in turn and calls `visit`; then the
// camera that was current before is current and prepared again. Nothing without a camera.
void ForEachViewOfCurrentModel(const std::function<void()>& visit);
// Adds the screen box of a world box to the dirty rectangle of every view of the current model; the
// current camera stays. The repaint is left to the caller.
void RedrawBoxArea(Vec3 min, Vec3 max);
// A pixel coordinate truncated to an integer, held within the integers' range.
int TruncatePixel(float v);

// The draw pass of every pick: each object of the type (0: any type but T-lines) that is shown or
// picked on an editable layer becomes the pick candidate and is drawn in the current camera's
// wire-frame mode (shaded modes draw as normal wire frames). Nothing without a camera.
void DrawPickableObjects(int type);

// The world axis (0 X, 1 Y, 2 Z) that the current view shows horizontally (which 0), vertically (1)
// or in depth (2); `sign`, when given, receives +1 when the axis points along that screen direction,
// else -1. Ties go to z before x and to x or z before y. Without a current camera the draw and pick
// layer's model matrix stands for the view.
int ViewAxes(int which, int* sign = nullptr);
// The same rule on a given world-to-view matrix.
int ViewAxesOf(const Matrix4& m, int which, int* sign = nullptr);

// The pen of an object: the picked colour for state 1, else its layer's colour.
void SetObjectPen(int state, int layer);

// 1 when the object's projected box, widened by a margin (10 left, 50 above, 50 right, 10 below in
// render modes 0 and 100, else 2 on each side), overlaps the current camera's dirty rectangle (when
// set) or viewport; T-lines are always in view. 1 without a camera.
int IsObjectInView(CSceneObject* object);

// Start-up state: no camera is current (tests).
void ResetCurrentView();
