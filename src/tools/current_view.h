// The current view camera and the small services around it that the tools and the scene model use.
// The tools never hold a view themselves: they work on the current camera, which a view sets when it
// is activated or double-clicked. Its model receives every undo entry.
#pragma once

class CViewCamera;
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

// RedrawAllViews (tools/tool_services.h) is defined with these services: every view of the current
// camera's model repaints at once, then the current view is prepared again.

// The draw pass of every pick: each object of the type (0: any type but T-lines) that is shown or
// picked on an editable layer becomes the pick candidate and is drawn in the current camera's
// wire-frame mode (shaded modes draw as normal wire frames). Nothing without a camera.
void DrawPickableObjects(int type);

// Start-up state: no camera is current (tests).
void ResetCurrentView();
