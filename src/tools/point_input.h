// The input tools that hand a waiting command a point: the command starts the tool in the override
// slot and returns; when the click ends the tool writes the result and posts the command again.
#pragma once

#include "kernel/vector_math.h"

// The cross-hair tool takes the next click; its release writes (point[h], point[v], 0) of the snapped
// point to `out` and posts the command.
void StartCrossHairInput(Vec3* out, int command);
