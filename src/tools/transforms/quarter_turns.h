// Flip 90: a quarter turn of the picked objects, or of picked copies of them, in the plane of one
// screen axis of the current view and its depth axis; about the world origin, or about each
// object's own axis frame while Object Axis is on.
#pragma once

#include "kernel/vector_math.h"

// The quarter turn: screenAxis 0 the view's horizontal axis, 1 its vertical; direction +1 or -1.
Matrix4 QuarterTurnMatrix(int screenAxis, int direction);
// Turns every picked object (a saved copy each).
void FlipPicked90(int screenAxis, int direction);
// Adds a turned, picked copy of every picked object; the originals stay in place, unpicked.
void CopyFlip90(int screenAxis, int direction);

void Flip90Up();
void Flip90Down();
void Flip90Left();
void Flip90Right();
void CopyFlip90Up();
void CopyFlip90Down();
void CopyFlip90Left();
void CopyFlip90Right();
