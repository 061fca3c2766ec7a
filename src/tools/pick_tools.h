// The pick tools: what the user does between commands. A click toggles the topmost object under the
// cursor, a rubber-band rectangle every object it touches, Ctrl draws a lasso, Shift (or CV mode)
// works on control points instead of objects, and a right click unpicks everything. Each pick is
// one undo step.
#pragma once

#include <vector>

#include "kernel/vector_math.h"
#include "tools/interactive_tool.h"

class CPickToolBase : public CInteractiveTool {
 public:
  CPickToolBase() : CInteractiveTool(kToolBase) {}

  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void Undo() override;
  void Redo() override;

  int rect[4] = {0, 0, 0, 0};   // x0, y0 (the press), x1, y1 (the moving corner)
  int clamp[4] = {0, 0, 0, 0};  // viewport limits; while a lasso runs the first two hold its last pixel
  int cvMode = 0;
  int rectDragging = 0;
  bool lassoRunning = false;
  std::vector<float> lasso;  // x, y and an unread third value per point, in client pixels
  Vec3 lastLassoPoint;       // model point of the last lasso pixel

  int LassoCount() const { return static_cast<int>(lasso.size() / 3); }

 protected:
  // Erases the feedback; a click keeps equal corners, otherwise the corners are put in order and a
  // line-thin rectangle widened to 5 pixels across. True for a click.
  bool FinishRectangle();
  // The pick pass over the rectangle (a point for a click) or the lasso; the number of hits.
  int PickPass(bool click, int type);
  void EndLasso();
};

class CPickTool : public CPickToolBase {
 public:
  explicit CPickTool(int cvMode = 0) { this->cvMode = cvMode; }
  int CommandId() override { return cvMode ? 3601 : 3600; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;

 private:
  void RectanglePick(uint32_t flags);
  void LassoPick(uint32_t flags);
};

class CPickTLineTool : public CPickToolBase {
 public:
  int CommandId() override { return 3602; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
};

// Pick CV (3601) and Pick T-Line (3602): the status text and the new base tool.
void PickCvCommand();
void PickTLineCommand();
