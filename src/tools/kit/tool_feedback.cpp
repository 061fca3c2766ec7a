/*
 * Draws a tool's temporary marks as single primitives and brackets each change to them with a pair
 * of refreshes. The shape helpers build on one another, down to BeginPrimitive, AddVertex and
 * EndPrimitive, and take model points; the rubber band and the stroke start from client pixels
 * instead. The stroke also prepares the view, sets the pen and presents the image itself.
 */
#include "tools/kit/tool_feedback.h"

#include <utility>

#include "tools/kit/current_view.h"
#include "tools/kit/view_frame.h"
#include "view/draw_context.h"
#include "view/view_camera.h"

void RefreshCurrentView(RefreshMode mode) {
  if (g_currentCamera) g_currentCamera->Refresh(mode);
}

FeedbackChange::FeedbackChange(Scope scope) : scope_(scope) {
  if (scope_ == kCurrentView) RefreshCurrentView(kRefreshToggle);
  else RefreshAllViews(kRefreshToggle);
}

FeedbackChange::~FeedbackChange() {
  if (scope_ == kCurrentView) RefreshCurrentView(kRefreshToggle);
  else RefreshAllViews(kRefreshShow);
}

void DrawFeedbackMarker(Vec3 p) {
  BeginPrimitive(0);
  AddVertex(p);
  EndPrimitive();
}

void DrawFeedbackLine(Vec3 a, Vec3 b) {
  BeginPrimitive(1);
  AddVertex(a);
  AddVertex(b);
  EndPrimitive();
}

// The markers come first, so a vector of zero length still leaves a visible mark.
void DrawFeedbackVector(Vec3 a, Vec3 b) {
  DrawFeedbackMarker(a);
  DrawFeedbackMarker(b);
  DrawFeedbackLine(a, b);
}

void DrawFeedbackBox(Vec3 a, Vec3 b) {
  for (float z : {a.z, b.z}) {
    BeginPrimitive(2);
    AddVertex(Vec3(a.x, a.y, z));
    AddVertex(Vec3(b.x, a.y, z));
    AddVertex(Vec3(b.x, b.y, z));
    AddVertex(Vec3(a.x, b.y, z));
    EndPrimitive();
  }
  for (const auto& [x, y] : {std::pair{a.x, a.y}, std::pair{b.x, b.y}, std::pair{a.x, b.y}, std::pair{b.x, a.y}})
    DrawFeedbackLine(Vec3(x, y, a.z), Vec3(x, y, b.z));
}

void DrawInPlaneLine(const ViewFrame& frame, Vec3 p, float dh, float dv) {
  DrawFeedbackLine(frame.Offset(p, -dh, -dv), frame.Offset(p, dh, dv));
}

void DrawRubberBand(const int rect[4]) { DrawScreenRect(rect[0], rect[1], rect[2], rect[3]); }

void DrawScreenStroke(float x0, float y0, float x1, float y1) {
  if (!g_currentCamera) return;
  const uint32_t pen = SetPenColor(0xFF0000);
  // The view is prepared before its matrix is read, because the inverse has to belong to this view
  // to carry client pixels back to the model points DrawFeedbackLine expects. The caller's pen is
  // put back afterwards.
  PrepareCurrentView();
  const Matrix4 toModel = GetInverseComposedMatrix();
  DrawFeedbackLine(TransformPoint(Vec3(x0, y0, 0.0f), toModel), TransformPoint(Vec3(x1, y1, 0.0f), toModel));
  SetPenColor(pen);
  g_currentCamera->PresentWindowImage();
}
