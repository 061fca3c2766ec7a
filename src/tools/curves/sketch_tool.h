// The Sketch tool: a left drag draws a freehand stroke, which becomes a curve at the release. A
// point is taken about every 9 samples, or sooner when the mouse moves fast; a stroke that ends
// within 8 pixels of its start gives a closed curve. The tool stays for the next stroke.
#pragma once

#include <cstdint>
#include <vector>

#include "model/curve_object.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CSketchTool : public CInteractiveTool {
 public:
  explicit CSketchTool(const ToolKey& key);
  int CommandId() override { return 7011; }
  void OnLButtonDblClk(uint32_t, int, int) override {}
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonUp(uint32_t, int, int) override {}
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void Undo() override {}
  void Redo() override {}
  void OnLeave(bool commit) override;

  // The points a stroke of screen samples gives, and whether it closes (exposed for tests).
  static std::vector<Vec3> TakePoints(std::vector<float> samples, bool& closed);

  static constexpr int kMaxSamples = 10000;
  static constexpr int kMaxPoints = 256;
  std::vector<float> strokePoints;  // x, y per sample, in client pixels
  ToolDrag drag{this};

  int StrokeCount() const { return static_cast<int>(strokePoints.size() / 2); }
};

// Curve > Sketch (7011).
void SketchCurveCommand();
