/*
 * Lets a waiting command ask the user for a vector or a point. A start function stores the command
 * and the output address in a global tool and puts that tool in the override slot. Press and move
 * keep a snapped value up to date, and the release posts the command, ends the override and writes
 * the result. Each tool exists once, so starting it again replaces the request it was holding, and
 * the output address must stay valid until the release.
 */
#include "tools/point_input.h"

#include "app/shell.h"
#include "tools/current_view.h"
#include "tools/snapping.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

CVectorInputTool g_vectorInputTool;
CCrossHairTool g_crossHairTool;

namespace {

void RefreshCurrentCamera(int mode) {
  if (g_currentCamera) g_currentCamera->Refresh(mode);
}

void DrawMarker(Vec3 p) {
  BeginPrimitive(0);
  AddVertex(p);
  EndPrimitive();
}

void DrawLine(Vec3 a, Vec3 b) {
  BeginPrimitive(1);
  AddVertex(a);
  AddVertex(b);
  EndPrimitive();
}

// The point moved by (dh, dv) along the view's horizontal and vertical axes.
Vec3 InViewOffset(Vec3 p, int h, int v, float dh, float dv) {
  // PointAxis yields a reference into p, which is a by-value copy, so the caller's point is
  // untouched.
  PointAxis(p, h) += dh;
  PointAxis(p, v) += dv;
  return p;
}

}  // namespace

// Mode 1 delivers the vector in model axes; any other mode delivers it as a signed horizontal and
// vertical pair of the view.
int StartVectorInput(Vec3* out, int command, int mode) {
  g_overrideTool = &g_vectorInputTool;
  g_vectorInputTool.command = command;
  g_vectorInputTool.output = out;
  g_vectorInputTool.mode = mode;
  return command;
}

void StartCrossHairInput(Vec3* out, int command) {
  g_overrideTool = &g_crossHairTool;
  g_crossHairTool.command = command;
  g_crossHairTool.output = out;
}

CVectorInputTool::CVectorInputTool() : CInteractiveTool(kToolBase) {}

void CVectorInputTool::OnLButtonDown(uint32_t, int x, int y) {
  dragKind = 1;
  SnapConstrainedPoint(start, x, y, 1);
  start = SnapToGrid(start, SnapStep(1));
  // A press and release without a move therefore delivers a zero vector.
  vector = Vec3();
  RefreshAllViews(1);
}

void CVectorInputTool::OnRButtonDown(uint32_t, int x, int y) {
  dragKind = 2;
  depthAxis = ViewAxes(2);
  // The right button works in the plane where the view's depth coordinate is 0. The axis is kept
  // so that the moves of this drag use the same plane.
  PointAxis(start, depthAxis) = 0.0f;
  ScreenToPlanePoint(depthAxis, static_cast<float>(x), static_cast<float>(y), start);
  start = SnapToGrid(start, SnapStep(1));
  vector = Vec3();
  RefreshAllViews(1);
}

void CVectorInputTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & 3) == 0) return;
  RefreshCurrentCamera(0);
  PrepareCurrentView();
  Vec3 end;
  if (flags & 1) {
    SnapConstrainedPoint(end, x, y, 0);
  } else {
    PointAxis(end, depthAxis) = 0.0f;
    ScreenToPlanePoint(depthAxis, static_cast<float>(x), static_cast<float>(y), end);
  }
  // The difference is snapped, not the end point, so the vector itself comes out in whole grid
  // steps.
  vector = SnapToGrid(SubtractVec3(end, start), SnapStep(1));
  RefreshCurrentCamera(0);
  ShowPointStatus(vector);
}

void CVectorInputTool::OnLButtonUp(uint32_t, int, int) { Release(); }
void CVectorInputTool::OnRButtonUp(uint32_t, int, int) { Release(); }

// The result is written after the command is posted, so the command must not run before this
// returns. The tool is a global object, which is why its members can still be read once the
// override has ended.
void CVectorInputTool::Release() {
  RefreshAllViews(-2);
  PostCommand(command);
  EndOverrideTool();
  if (!output) return;
  if (mode == 1) {
    *output = vector;
    return;
  }
  // ViewAxes also reports each axis's sign. With x horizontal at sign -1 and z vertical at sign 1,
  // the vector (3, 0, -2) becomes (-3, -2, 0).
  int sh = 1, sv = 1;
  const int h = ViewAxes(0, &sh);
  const int v = ViewAxes(1, &sv);
  *output = Vec3(static_cast<float>(sh) * PointAxis(vector, h), static_cast<float>(sv) * PointAxis(vector, v), 0.0f);
}

void CVectorInputTool::DrawFeedback(uint32_t state) {
  if (state == 0) return;
  const Vec3 end = AddVec3(start, vector);
  DrawMarker(start);
  DrawMarker(end);
  DrawLine(start, end);
  if (mode != 0) return;
  const int h = ViewAxes(0);
  const int v = ViewAxes(1);
  // Lines across the vector through both of its ends.
  const float ph = -100.0f * PointAxis(vector, v);
  // (ph, pv) is the vector turned by a quarter and made 100 times longer: (3, 4) gives (-400,
  // 300). A zero vector gives lines without length.
  const float pv = 100.0f * PointAxis(vector, h);
  for (const Vec3& p : {start, end}) DrawLine(InViewOffset(p, h, v, -ph, -pv), InViewOffset(p, h, v, ph, pv));
}

CCrossHairTool::CCrossHairTool() : CInteractiveTool(kToolBase) {}

void CCrossHairTool::SnapTo(int x, int y) {
  SnapViewPoint(point, x, y);
  point = SnapToGrid(point, SnapStep(1));
}

void CCrossHairTool::OnLButtonDown(uint32_t, int x, int y) {
  SnapTo(x, y);
  RefreshAllViews(1);
}

void CCrossHairTool::OnMouseMove(uint32_t flags, int x, int y) {
  if ((flags & 1) == 0) return;
  RefreshCurrentCamera(0);
  SnapTo(x, y);
  RefreshCurrentCamera(0);
  ShowPointStatus(point);
}

// Uses the point of the last press or move; the release position is ignored.
void CCrossHairTool::OnLButtonUp(uint32_t, int, int) {
  RefreshCurrentCamera(0);
  PostCommand(command);
  EndOverrideTool();
  if (!output) return;
  // The plain in-view pair, without the view's signs: the background image builds on it.
  *output = Vec3(PointAxis(point, ViewAxes(0)), PointAxis(point, ViewAxes(1)), 0.0f);
}

void CCrossHairTool::DrawFeedback(uint32_t state) {
  if (state == 0) return;
  const int h = ViewAxes(0);
  const int v = ViewAxes(1);
  const float zoom = CurrentZoomScale();
  // The arms shorten in model units as the zoom grows: 4 gives 0.5, 0.5 gives 4. A zoom of 0 gives
  // no arms instead of a division by zero.
  const float reach = zoom != 0.0f ? 2.0f / zoom : 0.0f;
  DrawMarker(point);
  DrawLine(InViewOffset(point, h, v, -reach, 0.0f), InViewOffset(point, h, v, reach, 0.0f));
  DrawLine(InViewOffset(point, h, v, 0.0f, -reach), InViewOffset(point, h, v, 0.0f, reach));
}
