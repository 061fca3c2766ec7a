// The rail tool of Surface > Rail: a base tool that collects one to four rail curves and the section
// curves by clicks in a view, prompting for each in the status bar, then lays the sections into a
// net of one row per control point of the first rail, normalises every row to the section's extent
// and stands it between the rails (SweepSectionAlongRail). The rails are removed (state 4); the
// sections stay.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/vector_math.h"
#include "tools/kit/interactive_tool.h"

class CCurveObject;
class CSurfaceObject;

class CRailTool : public CInteractiveTool {
 public:
  // rails 1 to 4; variant: one rail 0 horizontal, 1 vertical, 2 loop about the world origin, 3 loop
  // about its own centre; two rails 1 scale, 0 semi-scale; three or four rails 1.
  CRailTool(const ToolKey& key, int rails, int variant, int railOrder, int xAnchor, int yAnchor, int sectionMode);

  int CommandId() override { return 8006; }
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;

  int rails;
  int variant;
  int railOrder;  // 0: the first rail left, the second right; 1: the first on top, the second below
  int xAnchor;    // 0 the section's minimum across, 1 its centre
  int yAnchor;    // 0 the minimum, 1 the centre, 2 the maximum of its height
  int sectionMode;
  int picked = 0;
  int railPosition = -1;  // Multiple: the first rail's point at which the next section goes
  bool waitingForRailPoint = false;
  // Multiple: for each gap between two sections, the rail points it spans minus one. Room for one
  // gap per point of the first rail, set when that rail is picked.
  std::vector<int> splits;
  Matrix4 viewMatrix;  // the view's matrix when the only rail was picked
  // The rails (0 .. rails - 1), then the sections. Room for the rails and one section per point of
  // the first rail, set when that rail is picked.
  std::vector<CCurveObject*> curves;

 private:
  int SectionCount() const { return picked - rails; }
  void PickRailPoint(int x, int y);
  void PickCurve(int x, int y);
  void ShowNextRailPrompt() const;
  void Build();
  // The sweep's geometry: the net of the surface that SetupNetFromCurves made for the first rail and
  // section becomes the sections stood along the rails. Changes nothing else.
  void SweepNet(CSurfaceObject& surface) const;
  bool built_ = false;
};

// The rail tool for the dialog's choices: rail mode 0 .. 3 one rail (Vertical, Horizontal, Loop
// about the world origin, Loop about its centre), 4 and 5 two rails (Scale, Semi-scale), 6 and 7
// three and four rails (four rails anchor the height at 0).
CRailTool* RailToolFactory(int railMode, int railOrder, int xAnchor, int yAnchor, int sectionMode);

// The area centroid of the polygon in the plane of world axes i1 and i2 (a fan from the first point);
// the mean of the points when the polygon has no area.
Vec3 PolygonCentroid(const Vec3* points, int n, int i1, int i2);
