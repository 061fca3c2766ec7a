// Surface > Pipe: a cross-section swept along each picked curve (the path), one
// new surface per path. The section is one curve picked in a view, two curves
// picked in a view (blended from the first at the path's start to the second at
// its end), or the built-in circle scaled to a size. Each piped path is removed
// (state 4) in the same undo step as its pipe.
#pragma once

#include <cstdint>

#include "tools/kit/interactive_tool.h"

class CCurveObject;

// The pipe parameters, set just before the surfaces are built.
extern CCurveObject* g_pipeSection1;  // the section at the path's start
extern CCurveObject* g_pipeSection2;  // the section at its end (the first one
                                      // again for one section)
extern int g_pipeAxisMap[3];          // the section coordinates that become local x, y and z
extern float g_pipeScale;             // the factor on every section point

// What became of one path.
enum class PipeResult {
  kBuilt,           // its pipe joined the design
  kSectionSkipped,  // it is one of the sections: no pipe, but it is removed with
                    // the others
  kRefused,         // nothing to build (one point, or a net too large to hold): it
                    // stays as it was
};

// Builds the pipe of one path from the pipe parameters and g_referenceFrame. A
// path of fewer than two points and a net past the array bound are refused
// before anything is added or removed.
PipeResult PipeSurface(CCurveObject* path);
// Pipes every picked curve with the built-in circle at g_pipeScale, in the
// plane of the current view.
void PipeWithDefaultSection();
// The worker of the Pipe Surface dialog: sectionType 3 pipes at once with the
// circle of radius `size`; 1 or 2 starts the pipe tool, which waits for that
// many section clicks. direction 1 pipes vertically (the section's local x and
// y exchanged).
void CreatePipeTool(int sectionType, int direction, float size);

// The base tool that picks the sections: a click on a curve takes it as the
// next section (a second one must match the first in point count, closed and
// free ends); the release after the last one builds every pipe and returns to
// picking.
class CPipeTool : public CInteractiveTool {
 public:
  CPipeTool(const ToolKey& key, int required, int direction);

  int CommandId() override { return 8005; }
  void OnLButtonDblClk(uint32_t, int, int) override {}
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonUp(uint32_t, int, int) override {}
  void OnMouseMove(uint32_t, int, int) override {}
  void Undo() override {}
  void Redo() override {}

  int required = 1;   // sections to pick (1 or 2)
  int picked = 0;     // sections picked so far
  int direction = 0;  // 0 horizontal, 1 vertical piping
  CCurveObject* sections[2] = {};
};
