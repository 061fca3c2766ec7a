// What the rest of the program asks of the interactive tool framework.
#pragma once

#include "tools/kit/interactive_tool.h"
#include "view/current_view.h"

class CSceneModel;

// The command id of the active tool (override, else command, else base tool); 0 when none is active.
int ActiveToolCommandId();
// Ends the running tool and installs the default pick tool, which begins a new undo step; the
// cursor follows the tool that is active then.
void ReturnToPickTool();
// Ties a base tool to the design of the current view (its owner model and bound camera), for a
// tool whose picks must all come from one design.
void TieToolToCurrentDesign(CInteractiveTool& tool);
// A press for a tool tied to a design that comes from a view of another design, or after its
// design has closed: the tool ends there as Space ends it, and the pick tool takes over. True when
// it ended; the tool's handler then returns at once.
bool EndToolOutsideItsDesign(CInteractiveTool& tool);
// RedrawAllViews, which redraws every view of the current model, is the views' (view/current_view.h).

// Shows "Picking..." and creates the default pick tool in object mode; installed as a new base tool
// while a camera is current, it begins a new undo step on the camera's model. The caller hands the
// result to InstallBaseTool.
CInteractiveTool* CreatePickTool();

// Run by a model's destructor: a tool that belongs to the model is ended (with no camera current,
// so that it records nothing, and the camera restored afterwards), otherwise a base tool of that
// model is unbound from its camera and forgets the model.
void DetachToolsFromModel(CSceneModel* model);

// Start-up state of the tool slots: all three empty, the base and command tools and every retired
// tool freed (static override tools are never freed).
void ResetToolSlots();
