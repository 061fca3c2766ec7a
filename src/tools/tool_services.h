// What the rest of the program asks of the interactive tool framework.
#pragma once

class CInteractiveTool;
class CSceneModel;

// The base tool slot: the current modelling tool (a pick tool by default); null while none exists.
extern CInteractiveTool* g_baseTool;

// The command id of the active tool (override, else command, else base tool); 0 when none is active.
int ActiveToolCommandId();
// Ends the running tool and installs the default pick tool, which begins a new undo step.
void ReturnToPickTool();
// Redraws every view of the current model in its render mode (with the current view services).
void RedrawAllViews();
// The grid of the wire-frame views: `spacing` apart, or none (spacing 0) when the grid is off; every
// view is redrawn.
void ApplyGridSetting(bool gridOn, float spacing);
// The zoom scale of the current view camera; 0 without one.
float CurrentZoomScale();

// Shows "Picking..." and creates the default pick tool in object mode; installed as a new base tool
// while a camera is current, it begins a new undo step on the camera's model. The caller stores the
// result in the base slot.
CInteractiveTool* CreatePickTool();

// Run by a model's destructor: a tool that belongs to the model is destroyed (with no camera current,
// so that it records nothing), otherwise a base tool of that model is unbound from its camera.
void DetachToolsFromModel(CSceneModel* model);

// Start-up state of the tool slots: all three empty; nothing is deleted (tests keep their own tools).
void ResetToolSlots();
