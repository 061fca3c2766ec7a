// What the rest of the program asks of the interactive tool framework.
#pragma once

// The command id of the active tool (override, else command, else base tool); 0 when none is active.
int ActiveToolCommandId();
// Ends the running tool and installs the default pick tool, which begins a new undo step.
void ReturnToPickTool();
// Redraws every view of the current model in its render mode.
void RedrawAllViews();
