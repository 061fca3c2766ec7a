/*
 * Turns picked objects, or copies of them, by 90 degrees in a plane set by the current view. One
 * matrix is built per command from the view's axes and signs, then moved into each object's own
 * frame when g_transformReference is not 0. PrepareCurrentView runs before the matrix is built,
 * and each undo entry is recorded before its object changes.
 */
#include "tools/transforms/quarter_turns.h"

#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/kit/tool_services.h"
#include "tools/kit/view_frame.h"
#include "tools/transforms/transform_tool.h"
#include "view/current_view.h"

namespace {

// A turn about the object's own axes when the transforms work in object frames.
Matrix4 ForObject(const CSceneObject* object, const Matrix4& r) {
  return g_transformReference == 0 ? r : InObjectFrame(object, r);
}

}  // namespace

// The entries are 0, 1 and -1, so no rounding comes from sines. With a = 0, b = 2 and f = 1, r[0]
// and r[10] become 0, r[2] becomes 1 and r[8] becomes -1. Negating the direction gives the inverse
// turn.
Matrix4 QuarterTurnMatrix(int screenAxis, int direction) {
  const ViewFrame frame = ViewFrame::OfCurrentView();
  const int a = frame.Axis(screenAxis), b = frame.depth;
  Matrix4 r = kIdentityMatrix;
  r[5 * a] = 0.0f;
  r[5 * b] = 0.0f;
  const float f = static_cast<float>(frame.Sign(screenAxis) * frame.depthSign * direction);
  r[4 * a + b] = f;
  r[4 * b + a] = -f;
  return r;
}

void FlipPicked90(int screenAxis, int direction) {
  PrepareCurrentView();
  const Matrix4 r = QuarterTurnMatrix(screenAxis, direction);
  for (CSceneObject* object : PickedObjects()) {
    RecordUndo(object, kUndoPickCopy);
    object->Transform(ForObject(object, r), 1);
  }
  RedrawAllViews();
}

void CopyFlip90(int screenAxis, int direction) {
  PrepareCurrentView();
  const Matrix4 r = QuarterTurnMatrix(screenAxis, direction);
  for (CSceneObject* object : PickedObjects()) {
    RecordUndo(object, kUndoSavedCopy);
    CSceneObject* copy = AddObjectCopy(object);
    if (copy) copy->Transform(ForObject(object, r), 1);
    // The original is unpicked after it has been copied, and also when no copy could be made.
    object->state = kStateShown;
  }
  RedrawAllViews();
}

void Flip90Up() { FlipPicked90(1, -1); }
void Flip90Down() { FlipPicked90(1, 1); }
void Flip90Left() { FlipPicked90(0, 1); }
void Flip90Right() { FlipPicked90(0, -1); }
void CopyFlip90Up() { CopyFlip90(1, -1); }
void CopyFlip90Down() { CopyFlip90(1, 1); }
void CopyFlip90Left() { CopyFlip90(0, 1); }
void CopyFlip90Right() { CopyFlip90(0, -1); }
