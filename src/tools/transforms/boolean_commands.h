// The Boolean commands: picked objects combined into a Boolean object (union, intersection, or a
// subtraction from a body the user clicks), Boolean objects dissolved again, the subtractors of
// subtractions shown or hidden. A Boolean object holds copies of the picked objects; the picked
// objects themselves are consumed and their undo entries give them back.
#pragma once

#include <cstdint>

#include "tools/kit/interactive_tool.h"

class CSceneObject;

// kind 2 union, 3 intersection, 4 subtraction. The picked objects in list order, curves and plain
// objects (T-lines) skipped: without a body the first of them is the body, the others the operands.
// Makes nothing unless there is a body and at least one operand. The new object is picked, of no
// material.
void MakeBooleanObject(int kind, CSceneObject* body);
// The subtractors-shown flag of every picked subtraction (nested ones are left alone); redraw.
void SetSubtractorsShown(int shown);

// The base tool of Subtract: a press picks the body (drawn in red), the release makes the
// subtraction and hands over to the Pick tool.
class CSubtractPickTool : public CInteractiveTool {
 public:
  explicit CSubtractPickTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}
  void OnLButtonDown(uint32_t flags, int x, int y) override { PickBody(flags, x, y); }
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void PickBody(uint32_t flags, int x, int y);

  CSceneObject* body = nullptr;
};

void UnionCommand();
void IntersectCommand();
// "Pick the object to subtract from..." and the Subtract pick tool.
void SubtractCommand();
// Every picked Boolean object dissolves into its parts at the end of the list; redraw.
void DisBooleanCommand();
void ShowSubtractorsCommand();
void HideSubtractorsCommand();
