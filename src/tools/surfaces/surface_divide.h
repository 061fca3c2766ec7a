// Surface > Step and Surface > Divide: how finely a surface is drawn (its subdivision levels) and
// how finely its control net describes it (a refined copy in place of the surface).
#pragma once

#include <cstdint>

class CSceneObject;
class CSurfaceObject;

// The dividing number and direction Divide last ran with: 2 and 0 (both) at start-up.
extern int g_divideNumber;
extern int g_divideDirection;

// How Step changes a level.
enum SurfaceStepMode : int {
  kStepAssign = 0,    // level := value
  kStepIncrease = 1,  // level := level x value
  kStepDecrease = 2,  // level := level / value, rounded up
};
// The largest level Step gives (the largest the dialog lets one assign).
constexpr int kMaxSurfaceLevel = 256;

// One level after a step, computed in 64 bits: a result above kMaxSurfaceLevel is held there (a
// level already above it stays as it is), a decrease by 0 leaves the level.
int32_t SteppedLevel(int32_t level, int value, int mode);

// Every picked object's levels through SetSurfaceStep; then the views are redrawn.
void SurfaceStep(int doU, int doV, int uValue, int vValue, int mode);
// A surface's u level (doU) and v level (doV) stepped, with its own saved-copy undo entry; a
// Boolean object's children in turn; any other object is left alone.
void SetSurfaceStep(CSceneObject* object, int doU, int doV, int uValue, int vValue, int mode);

// Which directions Divide refines.
enum DivideDirection : int { kDivideBoth = 0, kDivideU = 1, kDivideV = 2 };

// One deletion generation: every picked surface is replaced by a copy whose net has `number` times
// the spans in the chosen direction(s).
void DivideSurfaces(int number, int which);
// The surface deleted and a refined, picked copy added in its place; false, with the surface left
// as it is (no undo entry, no copy), when it cannot be refined: a number below 1, a direction with
// too few points, or a refined net too large to hold.
bool DivideSurface(CSurfaceObject* surface);
