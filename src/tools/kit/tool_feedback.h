// What a tool draws over the saved view image while it works: markers, lines, box edges, lines in
// the view's plane, the rubber band. Everything goes through the draw and pick layer, in the pen the
// view chose for the tool, so feedback shows alike in every view and in the tests' canvases.
#pragma once

#include "kernel/vector_math.h"
#include "view/view_camera.h"

struct ViewFrame;

// The refresh modes (RefreshMode) are the view camera's (view/view_camera.h).


// Refresh of the current view only; nothing without a camera.
void RefreshCurrentView(RefreshMode mode);

// Erase, change, draw: the active tool's feedback is erased when the scope begins and drawn again
// when it ends, so that what the tool changes in between shows without a trace of the old picture.
// In the current view the second refresh toggles again; in every view of the model it shows the
// feedback over the restored picture.
class FeedbackChange {
 public:
  enum Scope { kCurrentView, kAllViews };
  explicit FeedbackChange(Scope scope = kCurrentView);
  ~FeedbackChange();
  FeedbackChange(const FeedbackChange&) = delete;
  FeedbackChange& operator=(const FeedbackChange&) = delete;

 private:
  Scope scope_;
};

// A point marker.
void DrawFeedbackMarker(Vec3 p);
// A straight line between two model points.
void DrawFeedbackLine(Vec3 a, Vec3 b);
// A drag's vector: markers at both ends and the line between them.
void DrawFeedbackVector(Vec3 a, Vec3 b);
// The twelve edges of the axis-aligned box with the two corners: the two faces across z, then the
// four edges along z.
void DrawFeedbackBox(Vec3 a, Vec3 b);
// A line in the view's plane through p, from p - (dh, dv) to p + (dh, dv) along the view's horizontal
// and vertical world axes.
void DrawInPlaneLine(const ViewFrame& frame, Vec3 p, float dh, float dv);
// The rubber band: a rectangle in client pixels (x0, y0, x1, y1).
void DrawRubberBand(const int rect[4]);
// A stroke's new piece between two client pixels, drawn straight into the current view (not as
// feedback: the next redraw erases it) in pure red, and shown at once.
void DrawScreenStroke(float x0, float y0, float x1, float y1);
