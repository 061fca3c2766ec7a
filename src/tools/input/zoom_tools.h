// The zoom box and Zoom All. The zoom box sits in the override slot over whatever tool runs: the
// user drags a box of the view's aspect about the press point, the view zooms to it, and the tool
// that was in the override slot before (a vector input in progress, say) takes over again.
#pragma once

#include <cstdint>

#include "tools/kit/interactive_tool.h"
#include "tools/kit/tool_drags.h"

class CZoomBoxTool : public CInteractiveTool {
 public:
  CZoomBoxTool();
  int CommandId() override { return 3412; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnMouseMove(uint32_t flags, int x, int y) override;
  void DrawFeedback(uint32_t state) override;

  // Start-up values: nothing pressed, no previous override tool.
  void Reset();

  int32_t centre[2] = {0, 0};            // the press, client pixels
  int32_t halfSize[2] = {0, 0};          // half width, half height of the box
  int32_t viewportCentre[2] = {0, 0};    // x + width / 2, y + height / 2
  int32_t viewportHalfSize[2] = {0, 0};  // width / 2, height / 2
  float aspect = 1.0f;                   // viewport height / width
  CInteractiveTool* previousOverride = nullptr;
  ToolDrag drag{this};
};

// Built once before start-up; the override slot only points at it.
extern CZoomBoxTool g_zoomBoxTool;

// Zoom Box (3412): the zoom box takes the override slot, remembering the tool it displaces; nothing
// when it is there already.
void StartZoomBox();
// Fits the current view to the base tool's extents and every shown or picked object on a visible
// layer but the T-lines. The argument is not read.
void ZoomAll(int unused);
// Zoom All (3413).
void ZoomAllCommand();
