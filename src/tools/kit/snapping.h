// Turning a mouse position into a model point: snapped to a grid whose step follows the view's
// zoom, held to the first axis along which a drag moved (the axis memory), or taken from the depth
// buffer of a shaded view.
#pragma once

#include "kernel/vector_math.h"

// The snap step of a view is its grid step times this: 0.1 (fine snapping, at start) or 1.0 (coarse).
extern float g_snapFactor;
// The axis memory of constrained drags: -1 right after a drag begins, -1 - a while axis a is only
// tentative, a (0, 1 or 2) once decided; the anchor is the drag's start point.
extern int g_constraintAxis;
extern Vec3 g_constraintAnchor;

// Fine Snap: switches between fine and coarse snapping and says which in the status bar.
void ToggleFineSnap();
// Fine snapping is on (the menu's check mark).
bool IsFineSnap();

// Each coordinate c becomes floor(c x (1/g) + 0.5) x g.
Vec3 SnapToGrid(Vec3 p, double g);

// PointAxis (kernel/vector_math.h) reads or writes a coordinate by axis index.

// The point under the pixel in the view plane through the point's own depth, its two in-view
// coordinates snapped to the snap step; shows the point in the status bar.
void SnapViewPoint(Vec3& point, int x, int y);
// The snapped point under the pixel in the view plane through the origin, with the axis memory: a
// `begin` above 0 starts a drag there. Returns the memory's state (see g_constraintAxis).
int SnapConstrainedPoint(Vec3& point, int x, int y, int begin);
// The model point on the shaded surface under the pixel (from the current view's depth buffer),
// rounded to 0.001; where the pixel shows no surface, the in-plane point of SnapViewPoint through
// the origin. Shows the point in the status bar.
void SnapProjectedPoint(Vec3& point, int x, int y);
// A frame on the shaded surface under the pixel: rows x, y, normal and the origin (rounded to 0.001;
// on the empty background its depth coordinate is 0). Shows the origin in the status bar.
void SurfaceFrameAtScreenPoint(Matrix4& frame, int x, int y);

// Start-up state: fine snapping, no axis memory (tests).
void ResetSnapping();
