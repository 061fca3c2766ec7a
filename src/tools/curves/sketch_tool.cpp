/*
 * Gathers the screen samples of a left drag and, at the release, thins them to at most 256 snapped
 * points for one new curve. The press puts the first sample in strokePoints, moves extend that
 * buffer and draw just the newest piece, and the release hands the buffer to TakePoints. Snapping
 * works in the current view, so the view is prepared before that call. The undo step begins after
 * the points are known, so a plain click opens none.
 */
#include "tools/curves/sketch_tool.h"

#include <cmath>
#include <memory>

#include "app/shell.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "view/current_view.h"

void SketchCurveCommand() {
  InstallBaseTool(MakeTool<CSketchTool>());
  ShowStatusById(10085);
}

CSketchTool::CSketchTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}

// A stroke still being drawn is thrown away whatever the argument says; finished strokes became
// curves at their release.
void CSketchTool::OnLeave(bool) {
  drag.Abandon();
  strokePoints.clear();
}

void CSketchTool::OnLButtonDown(uint32_t flags, int x, int y) {
  if (flags & kMkRButton) return;
  strokePoints.assign({static_cast<float>(x), static_cast<float>(y)});
  drag.Begin(1, x, y);
}

void CSketchTool::OnMouseMove(uint32_t flags, int x, int y) {
  if (!(flags & kMkLButton) || !drag.Running() || StrokeCount() >= kMaxSamples) return;
  drag.Follow(x, y);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const int n = StrokeCount();
  const float lastX = strokePoints[2 * (n - 1)], lastY = strokePoints[2 * (n - 1) + 1];
  if (fx == lastX && fy == lastY) return;
  float fromX = lastX, fromY = lastY;
  if (n > 1) {
    // Squared pixels from the sample before the last, in integers.
    const int dx = x - static_cast<int>(strokePoints[2 * (n - 2)]), dy = y - static_cast<int>(strokePoints[2 * (n - 2) + 1]);
    // A new sample less than two pixels from the one before the last replaces the last, which
    // keeps pixel jitter out of the stroke. After (10,10) and (11,10), a move to (11,11) gives 1 +
    // 1 = 2, so (11,10) goes and the drawn piece starts at (10,10).
    if (dx * dx + dy * dy < 4) {
      strokePoints.resize(strokePoints.size() - 2);
      fromX = strokePoints[2 * (n - 2)];
      fromY = strokePoints[2 * (n - 2) + 1];
    }
  }
  strokePoints.push_back(fx);
  strokePoints.push_back(fy);
  DrawScreenStroke(fromX, fromY, fx, fy);
}

std::vector<Vec3> CSketchTool::TakePoints(std::vector<float> samples, bool& closed) {
  int count = static_cast<int>(samples.size() / 2);
  closed = false;
  std::vector<Vec3> points;
  if (count < 2) return points;
  auto sx = [&](int i) { return samples[static_cast<size_t>(2 * i)]; };
  auto sy = [&](int i) { return samples[static_cast<size_t>(2 * i + 1)]; };
  if (std::abs(sx(count - 1) - sx(0)) < 8.0f && std::abs(sy(count - 1) - sy(0)) < 8.0f) {
    closed = true;
    // The tail that runs back to the start is left out, since the closed curve joins its last
    // point to its first.
    count -= 8;
  }
  // A closed jitter of a click leaves fewer than two samples: no curve.
  if (count < 2) return points;
  auto snapped = [&](int i) {
    Vec3 p;
    SnapViewPoint(p, static_cast<int>(sx(i)), static_cast<int>(sy(i)));
    return p;
  };
  points.push_back(snapped(0));
  int last = 0;
  double sum = 0.0;
  for (int i = 1; i < count; ++i) {
    const double dx = sx(i) - sx(i - 1), dy = sy(i) - sy(i - 1);
    sum += dx * dx + dy * dy;
    const bool end = i == count - 1;
    // Once the buffer is all but full only the stroke's end is taken.
    if (static_cast<int>(points.size()) >= kMaxPoints - 1 && !end) continue;
    // The sum is of squared step lengths, not of the distance covered. Steps of 10 pixels add 100
    // each, so the ninth sample is taken by count; steps of 20 add 400 each and pass 2500 at the
    // seventh.
    if (i - last > 8 || sum > 2500.0 || end) {
      points.push_back(snapped(i));
      last = i;
      sum = 0.0;
    }
  }
  return points;
}

void CSketchTool::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  if (StrokeCount() < 2 || !g_currentCamera) return;
  PrepareCurrentView();
  bool closed = false;
  std::vector<Vec3> points = TakePoints(std::move(strokePoints), closed);
  strokePoints.clear();
  if (points.size() < 2) {
    RedrawAllViews();
    return;
  }
  BeginUndoStep();
  if (CCurveObject* curve = AddNewObject(std::make_unique<CCurveObject>())) {
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = closed ? 1 : 0;
  }
  RedrawAllViews();
}
