// The copy commands that need no mouse: mirrored, half-turned and four-fold copies in the plane of
// the current view, copies repeated under a step from the Extend or Revolve dialog, and hidden
// copies. Each copy is a new picked object (an undo creation each) transformed as a whole.
#pragma once

#include "kernel/vector_math.h"

// For k = 0..count-1 every object picked when the call began gets a copy transformed by
// matrices[k]. flipMode 1 turns the outside of every copy over, 2 of the copies of even k. All
// views are redrawn.
void CopySelectionByMatrices(int count, const Matrix4* matrices, int flipMode);
// count - 1 copies of every object picked at the start, the i-th transformed by step^i; all views
// are redrawn.
void RepeatCopies(int count, const Matrix4& step);

// The identity with the diagonal element of each world axis in `axes` (a bit per axis) negated.
Matrix4 NegateAxes(int axes);

void VerticalMirrorCopyCommand();    // 4001
void HorizontalMirrorCopyCommand();  // 4002
void Revolve180CopyCommand();        // 4003
void CycleCopyCommand();             // 4004
void ExtendCopyCommand();            // 4005, the Extend dialog's two runs
void RevolveCopyCommand();           // 4006, the Revolve dialog's two runs
void CopyToHideCommand();            // 4011

// The values the Extend and Revolve Copy commands offer next (their own, apart from the curves').
struct CopyStepMemory {
  int extendCount = 2;
  Vec3 extendVector{1.0f, 0.0f, 0.0f};
  int revolveCount = 4;
  float revolveDegree = 90.0f;
  int revolveAxis = 2;
  int revolveClockwise = 0;
};
extern CopyStepMemory g_copyStepMemory;
