#include "tools/input/measure_tool.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/scene_model.h"
#include "tools/kit/current_view.h"
#include "tools/kit/snapping.h"
#include "tools/kit/tool_feedback.h"
#include "tools/kit/view_frame.h"
#include "view/opengl_shading.h"
#include "view/view_camera.h"

namespace {

// Fast shading fills a view's depth buffer only while the read-back is on: the shaded views of the
// current design are drawn once more so that their buffers hold the surfaces they show.
void RedrawFastShadedViews() {
  if (!g_currentCamera || !g_currentCamera->model) return;
  std::vector<CViewCamera*> shaded;
  while (CViewCamera* camera = g_currentCamera->model->NextViewCamera())
    if (camera->renderMode == kRenderFastShading) shaded.push_back(camera);
  for (CViewCamera* camera : shaded) camera->InvalidateCameraRect();
  PrepareCurrentView();
}

}  // namespace

void MeasureDistanceCommand() {
  InstallBaseTool(MakeTool<CMeasureTool>());
  ShowStatusById(10134);
}

CMeasureTool::CMeasureTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {
  g_depthReadback = 1;
  RedrawFastShadedViews();
}

void CMeasureTool::OnLeave(bool) { g_depthReadback = 0; }

void CMeasureTool::EndPointFromMouse(int x, int y) {
  if (!g_currentCamera) return;
  PrepareCurrentView();
  // Wire frames: the point in the plane through the end's own depth; shaded views: the surface
  // shown under the mouse.
  if (g_currentCamera->renderMode < kRenderFastShading) SnapViewPoint(end, x, y);
  else SnapProjectedPoint(end, x, y);
}

void CMeasureTool::OnLButtonDown(uint32_t, int x, int y) {
  drag.Begin(1, x, y);
  end = start;
  EndPointFromMouse(x, y);
  RefreshAllViews(kRefreshShow);
  Report();
}

void CMeasureTool::OnMouseMove(uint32_t, int x, int y) {
  drag.Follow(x, y);
  {
    FeedbackChange change(FeedbackChange::kAllViews);
    EndPointFromMouse(x, y);
  }
  Report();
}

void CMeasureTool::OnLButtonUp(uint32_t, int, int) {
  if (!drag.End()) return;
  RefreshAllViews(kRefreshToggle);
  start = end;
  previousAngle = angle - 180.0f;
}

void CMeasureTool::Report() {
  const Vec3 d = SubtractVec3(end, start);
  // The view's axes without their signs: the angle is the world's, as the world axes run.
  const ViewFrame frame = ViewFrame::OfCurrentView();
  angle = static_cast<float>(std::atan2(static_cast<double>(PointAxis(d, frame.vertical)),
                                        static_cast<double>(PointAxis(d, frame.horizontal))) *
                             57.29577951308232);
  float turn = angle - previousAngle;
  if (turn > 180.0f) turn -= 360.0f;
  else if (turn <= -180.0f) turn += 360.0f;
  const double length = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                                  static_cast<double>(d.z) * d.z);
  char text[256];
  std::snprintf(text, sizeof text,
                "    DX %8.7g    DY %8.7g    DZ %8.7g     %s = %8.7g    %s = %8.7g    %s = %8.7g", d.x, d.y, d.z,
                GetUIString(10135).c_str(), length, "Angle", angle, "DA", turn);
  ShowStatusText(text);
}

void CMeasureTool::DrawFeedback(uint32_t) {
  DrawFeedbackMarker(start);
  DrawFeedbackMarker(end);
  DrawFeedbackLine(start, end);
}
