// Move, Size, Flip and Roll: base tools with which the user drags the picked objects, and the picked
// control points of unpicked objects, in a view. Each move of the mouse takes back the preview of the
// drag so far and applies the transform of the whole drag, so one drag is one undo step. The
// transform acts about the world origin or, with Object Axis on, about each object's own axis frame.
//
// Drags run through a VectorDrag member: the dragging flag, a release the view takes as navigation
// (TAB held) and Undo or Redo pressed mid-drag follow the kit's rules (tools/kit/tool_drags.h). Its
// start, its snapped vector and the view's depth axis at the press are the transforms' too; what
// moves is gathered by the moving set's rules (tools/kit/moving_set.h).
#pragma once

#include <cstdint>
#include <string>

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CSceneObject;

// 1 while a transform tool is the base tool: set when it is made, cleared when it leaves its slot.
extern int g_transformToolRunning;

// Where the transforms turn and scale about: 0 the world origin (at start), 2 each object's own axis
// (Object Axis, whose menu item is checked while it is not 0).
extern int g_transformReference;

class CTransformTool : public CInteractiveTool {
 public:
  // reference 0: about the world origin, 1: about each object's axis frame.
  CTransformTool(const ToolKey& key, int reference);

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void Undo() override;
  void Redo() override;
  // Clears g_transformToolRunning (a next transform tool may be made before this one is freed).
  void OnLeave(bool commit) override;
  // The drag's step goes for good; the tool's amounts are those of the press.
  void CancelDrag() override;

  // The release of a drag: the dragging flag goes, every view is drawn again.
  virtual void EndDrag();
  // Begin the drag of the button (drag.Press...).
  virtual void BeginLeftDrag(int x, int y) = 0;
  virtual void BeginRightDrag(int x, int y) = 0;
  // Sets the matrix from the snapped delta, drag.vector.
  virtual void ComputeTransform() = 0;
  // Appends the tool's part of the status line.
  virtual void FormatStatus(std::string& text) = 0;

  // The name of the reference in the status line ("World Origin" or "Object Axis").
  std::string ReferenceName() const;

  int reference = 0;  // 0 world origin, 1 object axis
  Matrix4 matrix = kIdentityMatrix;
  Vec3 previousDelta;
  int constraintAxis = 0;  // the axis memory after the last move of a drag that keeps one
  int undoCount = 0;       // +1 per Undo, -1 per Redo through the tool since the last move
  VectorDrag drag{this};

 private:
  void Press(int kind, int x, int y);
  void Release(int kind);
};

class CMoveTool : public CTransformTool {
 public:
  CMoveTool(const ToolKey& key, int reference) : CTransformTool(key, reference) {}
  int CommandId() override { return 5000; }
  void BeginLeftDrag(int x, int y) override;
  void BeginRightDrag(int x, int y) override;
  void ComputeTransform() override;
  void FormatStatus(std::string& text) override;

  Vec3 movement;         // this drag's
  Vec3 earlierMovement;  // of the drags before
};

class CSizeTool : public CTransformTool {
 public:
  CSizeTool(const ToolKey& key, int reference) : CTransformTool(key, reference) {}
  int CommandId() override { return 5001; }
  void BeginLeftDrag(int x, int y) override;
  void BeginRightDrag(int x, int y) override;
  void ComputeTransform() override;
  void FormatStatus(std::string& text) override;

  int mode = 1;  // 1 uniform (left drag), 2 one axis (right drag)
  float factors[3] = {1.0f, 1.0f, 1.0f};
  float product[3] = {1.0f, 1.0f, 1.0f};

 private:
  void FoldFactors();
};

class CFlipTool : public CTransformTool {
 public:
  CFlipTool(const ToolKey& key, int reference) : CTransformTool(key, reference) {}
  int CommandId() override { return 5002; }
  void BeginLeftDrag(int x, int y) override;
  void BeginRightDrag(int x, int y) override;
  void ComputeTransform() override;
  void FormatStatus(std::string& text) override;

  int lastAxis = -1;
  float angle = 0.0f;         // this drag's angle (a left drag), or the first angle (a right drag)
  float runningAngle = 0.0f;  // earlier drags' angle (a left drag), or the second angle
};

class CRollTool : public CTransformTool {
 public:
  CRollTool(const ToolKey& key, int reference) : CTransformTool(key, reference) {}
  int CommandId() override { return 5003; }
  void BeginLeftDrag(int x, int y) override;
  void BeginRightDrag(int x, int y) override;
  void ComputeTransform() override;
  void FormatStatus(std::string& text) override;

  int lastAxis = -1;
  float angle = 0.0f;
  float runningAngle = 0.0f;

 private:
  // Either button: a drag with the axis memory.
  void Begin(int button, int x, int y);
};

// kind 1 Move, 2 Size, 3 Flip, 4 Roll; reference as g_transformReference (0 or 2). The tool becomes
// the base tool and says so in the status bar.
CTransformTool* CreateTransformTool(int kind, int reference);

void MoveCommand();
void SizeCommand();
void FlipCommand();
void RollCommand();
// Object Axis (5010): g_transformReference between 0 and 2; a running transform tool follows.
void ObjectAxisCommand();

// copies 0: every shown or picked object on a visible and editable layer is recorded (a saved copy)
// and transformed by M (about its axis frame with objectAxis), whole when picked, else only its
// picked control points. copies > 0: copies - 1 copies of each picked object, the k-th by M^k.
void ApplyTransformToPicked(int objectAxis, const Matrix4& m, int copies);
// The matrix that acts in the object's own frame: inverse(A) x M x A.
Matrix4 InObjectFrame(const CSceneObject* object, const Matrix4& m);

// The matrix applied to the picked objects (copies as ApplyTransformToPicked), every view redrawn.
void ApplyDialogTransform(int operations, int reference, const float numbers[12], int copies);

// Deform > Transform (5105) and Copy > Transform (4010): on OK back to the Pick tool, then the
// transform (with copies: the count).
void TransformCommand();
void TransformCopyCommand();
