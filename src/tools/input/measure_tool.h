// Measure distance: the user clicks points in a view and the status bar shows the vector from the
// last clicked point to the mouse, its length, its direction in the view's plane and the turn
// against the segment before. Each click ends one segment and begins the next.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CMeasureTool : public CInteractiveTool {
 public:
  // Installs itself as the base tool. Shaded views then keep their depth buffers filled (they are
  // drawn once at once), so that points can be taken on the surfaces they show.
  explicit CMeasureTool(const ToolKey& key);
  int CommandId() override { return 9300; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  // The views stop filling their depth buffers.
  void OnLeave(bool commit) override;

  Vec3 start;  // the start of the measured segment
  Vec3 end;    // its end, following the mouse
  float previousAngle = 0.0f;  // the reference of the turning angle, degrees
  float angle = 0.0f;          // the segment's direction in the view's plane, degrees
  ToolDrag drag{this};

 private:
  void EndPointFromMouse(int x, int y);
  void Report();
};

// Measure distance (9300): the Measure tool as the base tool, "Measuring distance..." in the status bar.
void MeasureDistanceCommand();
