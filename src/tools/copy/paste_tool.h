// Cut & Paste: the command lifts the picked objects off the design into templates, and the tool
// drops copies of them with the mouse. A plain left drag drops a new set of copies where it ends; a
// Shift + left drag sizes the last drop about its base point, a Shift + right drag turns it about
// the world z axis, and either one that starts on the last drop moves it instead. Every drop, move,
// size and turn is one undo step; the tool's place in those steps rides in the undo ring through
// g_pasteState.
//
// While a drag moves a drop, the drop's objects sit in the working state kStateDragged so that the
// scene leaves them out and the templates are drawn in their place. Every way a drag can end (its
// release, a right press, a new press during it, Undo or Redo, the tool's leaving) puts them back
// to picked first.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"
#include "model/placed_object.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

// The state of a drop's objects while a drag moves, sizes or turns them.
constexpr int32_t kStateDragged = 9999;

// The Cut & Paste tool's state in the undo ring: frame A (axisFrame) is the placement of the last
// drop, frame C (placement) the accumulated size and turn of the drops, lastPaste the first object
// of the last drop. It is never in the object list, draws nothing and is never written.
class CPasteStateObject : public CPlacedObject {
 public:
  int TypeCode() const override;
  void Draw(int mode) override;
  CSceneObject* Clone() const override;
  void SwapContents(CSceneObject* other) override;

  CSceneObject* lastPaste = nullptr;
};

extern CPasteStateObject g_pasteState;

class CCutPasteTool : public CInteractiveTool {
 public:
  // Takes the templates: a list linked through their own `next`, owned from now on.
  CCutPasteTool(const ToolKey& key, CSceneObject* templates);
  // Frees the templates, nothing else: it runs at idle, after a next tool may have set the
  // program's switches again.
  ~CCutPasteTool() override;

  int CommandId() override;
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void Undo() override;
  void Redo() override;
  // A drag that runs ends as a cancel would; the drag list and the depth read-back go.
  void OnLeave(bool commit) override;
  // Ends a running drag without its release: the drop is picked again, nothing is applied.
  void CancelDrag() override;

  CSceneObject* pasteTemplates = nullptr;
  CSceneObject* lastPaste = nullptr;
  Matrix4 pasteMatrix = kIdentityMatrix;
  Matrix4 shapeMatrix = kIdentityMatrix;
  Matrix4 dragMatrix;  // all zero but element 15 until the first drag
  Vec3 anchorPoint;
  Vec3 dragVector;
  int dragMode = 0;  // 0 none, 1 move, 2 size, 3 turn
  int grabOffset[2] = {0, 0};
  ToolDrag drag{this};

 private:
  void Press(int button, uint32_t flags, int x, int y);
  void Release(int button);
  // The last drop exists and is in the design (state above 0).
  bool LastDropLive() const;
  // The last drop's objects that are in the design picked and moved by m, each with its undo entry.
  void TransformLastDrop(const Matrix4& m);
  // Gives the objects of the last drop in state `from` the state `to`.
  void SetDropState(int32_t from, int32_t to);
  // The drop's objects: true when the cursor is over one of them.
  bool PickLastDrop(int x, int y);
  // Press step and move of a move drag: dragMatrix under the cursor.
  void FollowCursor(int x, int y);
  // Shows the templates where the drag puts them: through the drag list for one redraw in wire
  // frame, by a refresh (the feedback draws them) in shaded views.
  void ShowTemplates();
  // The drop's bounding box under frame C x dragMatrix redrawn (shaded views).
  void RedrawTemplateArea(const Matrix4& m);
  void ReloadFromState();
};

// The worker of 4000: lifts the picked objects into a new Cut & Paste tool.
void CutPasteCommand();
