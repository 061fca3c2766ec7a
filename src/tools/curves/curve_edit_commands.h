// The commands that change existing curves: Close, Open, Reverse, Divide, Join, Split, Offset,
// In Between and Curve Length. Each records its change in the current model's undo ring and redraws
// the views of the model.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/kit/interactive_tool.h"

class CCurveObject;

// The dividing number last used by Divide; 2 at start-up.
extern int g_divideCount;
// The first curve picked for In Between; cleared when the command starts.
extern CCurveObject* g_inBetweenFirstCurve;

// While a point-input tool is the base tool its curve is closed or opened (no undo: the curve is
// not in the design yet); otherwise every picked curve, one undo step.
void CloseCurveCommand();
void OpenCurveCommand();
// Every picked curve runs the other way: end conditions swapped, control points reversed.
void ReverseCurveCommand();
// Every picked curve is replaced by a copy refined `number` times per span. A curve that cannot be
// refined (too few points, a refused refinement) is left as it is.
void DivideCurves(int number);
// Copies of every picked curve offset by +radius (side >= 0) and -radius (side <= 0) in the view's
// plane; curves of fewer than 2 points are skipped.
void OffsetCurves(float radius, int side);
// The length of the curve as drawn at its own level.
double CurveLength(const CCurveObject* curve);

// Join Curves: picked curves are chained into one; the chain joins the design when the tool leaves
// with points in it. Until then the chain is the tool's own: a Join that chained nothing leaves no
// object, no undo step and no change behind.
class CJoinCurvesTool : public CInteractiveTool {
 public:
  static constexpr int kMaxSources = 256;
  explicit CJoinCurvesTool(const ToolKey& key);
  ~CJoinCurvesTool() override;

  int CommandId() override { return 7104; }
  void OnLButtonDblClk(uint32_t flags, int x, int y) override;
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t, int, int) override {}
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonUp(uint32_t, int, int) override {}
  void OnMouseMove(uint32_t, int, int) override {}
  void DrawFeedback(uint32_t state) override;
  void Undo() override {}
  void Redo() override {}
  void OnLeave(bool commit) override;

  void RemoveLastCurve();

  CCurveObject* joinedCurve = nullptr;  // the chain, owned by `unlinkedCurve` until it joins
  std::unique_ptr<CCurveObject> unlinkedCurve;
  CCurveObject* joinedSources[kMaxSources] = {};
  int joinedSourceCount = 0;
};

// Split Curve: a click on an inner control point of a curve cuts it there into two open curves.
class CSplitCurveTool : public CInteractiveTool {
 public:
  explicit CSplitCurveTool(const ToolKey& key);

  int CommandId() override { return 7105; }
  void OnLButtonDblClk(uint32_t, int, int) override {}
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  void OnRButtonDblClk(uint32_t, int, int) override {}
  void OnRButtonUp(uint32_t, int, int) override {}
  void OnMouseMove(uint32_t, int, int) override {}
  void Undo() override {}
  void Redo() override {}

  CCurveObject* splitCurve = nullptr;
};

void JoinCurvesCommand();
void SplitCurveCommand();
void InBetweenCurveCommand();
void CurveLengthCommand();
