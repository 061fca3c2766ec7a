#include "tools/tool_services.h"

// Until the tool framework is in place no tool is ever active.
int ActiveToolCommandId() { return 0; }
void ReturnToPickTool() {}
// Until the view windows are in place there is no view to redraw.
void RedrawAllViews() {}
