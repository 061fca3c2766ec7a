#include "tools/point_input.h"

// Until the cross-hair tool is built, a request for a point is answered by nobody: the command is
// not posted again and the output keeps its value.
void StartCrossHairInput(Vec3*, int) {}
