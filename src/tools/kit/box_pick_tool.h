// The box-corner pick tool: the user sizes an axis-aligned box in a view by dragging its edges (Shift
// moves the whole box), and the right mouse button hands the box back to the command that started the
// tool and runs that command again.
#pragma once

#include <cstdint>

#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CBoxPickTool : public CInteractiveTool {
 public:
  CBoxPickTool(const ToolKey& key, Vec3* cornerA, Vec3* cornerB, int commandId, int viewAxes);
  ~CBoxPickTool() override;

  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t flags, int x, int y) override;
  void OnRButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;
  void GetExtents(Vec3& min, Vec3& max) override;

  Vec3* callerCornerA;
  Vec3* callerCornerB;
  Vec3 cornerA, cornerB;
  int32_t commandId;
  int32_t axisU = 0, axisV = 1;
  int32_t dragU = -1, dragV = -1;
  int32_t viewAxes;
  Vec3 current;
  int32_t moveBox = 0;
  ToolDrag drag{this};  // an edge or the whole box held
};

// Installs the tool as the base tool over the caller's two points and shows the box in the views.
// With viewAxes set the points are in view-signed coordinates (x horizontal, y vertical).
void StartBoxPickTool(Vec3* cornerA, Vec3* cornerB, int commandId, int viewAxes);
