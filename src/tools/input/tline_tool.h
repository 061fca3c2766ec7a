// The T-Line tool: a left drag lays a construction line (a T-line) across the view. The drag is
// held to the axis it first moves along clearly; that axis is the T-line's, and the line follows
// the mouse along it. The release adds the T-line as its own undo step; the right button cancels
// the one being placed. The tool stays for the next one.
#pragma once

#include <cstdint>

#include "model/tline_object.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CTLineTool : public CInteractiveTool {
 public:
  explicit CTLineTool(const ToolKey& key);
  int CommandId() override { return 9041; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDown(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  // Escape mid-drag: the line being placed goes, as with the right button.
  void CancelDrag() override;
  // Undo and Redo step the design, as the Pick tool's do.
  void Undo() override;
  void Redo() override;

  CTLineObject* placing = nullptr;  // the preview while a T-line is being placed, else null
  CTLineObject preview;             // its axis and origin follow the drag
  int32_t lastAxis = -1;            // what the last constrained snap gave (negative: no axis yet)
  ToolDrag drag{this};

 private:
  // The anchor of the constrained drag at the mouse, its axis memory cleared.
  void Anchor(int x, int y);
};

// T-Line (9041): the T-Line tool as the base tool.
void TLineCommand();
