// The pick tools: what the user does between commands. A click toggles the topmost object under the
// cursor, a rubber-band rectangle every object it touches, Ctrl draws a lasso, Shift (or CV mode)
// works on control points instead of objects, and a right click unpicks everything. Each pick is
// one undo step.
#pragma once

#include <vector>

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CPickToolBase : public CInteractiveTool {
 public:
  explicit CPickToolBase(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void Undo() override;
  void Redo() override;

  int cvMode = 0;
  RubberBandDrag band{this};
  LassoDrag lasso{this};  // with Ctrl

  int LassoCount() const { return lasso.Count(); }

 protected:
  // The pick pass over the band (a point for a click) or the lasso; the number of hits.
  int PickPass(bool click, int type);
};

class CPickTool : public CPickToolBase {
 public:
  explicit CPickTool(const ToolKey& key, int cvMode = 0) : CPickToolBase(key) { this->cvMode = cvMode; }
  int CommandId() override { return cvMode ? 3601 : 3600; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;

 private:
  void RectanglePick(uint32_t flags);
  void LassoPick(uint32_t flags);
};

class CPickTLineTool : public CPickToolBase {
 public:
  using CPickToolBase::CPickToolBase;
  int CommandId() override { return 3602; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
};

// Pick CV (3601) and Pick T-Line (3602): the status text and the new base tool.
void PickCvCommand();
void PickTLineCommand();
