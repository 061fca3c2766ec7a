// Surfaces from curves: each picked curve repeated under a fixed step transform, its copies the rows of a new
// surface's net (Surface > Extend, Vertical and Horizontal Revolve, Transform). The source curve leaves the
// display (state 4, a saved copy in the undo step) for the new picked surface.
#pragma once

#include "kernel/vector_math.h"

class CCurveObject;

// The remembered parameters of Surface > Extend and Surface > Revolve, kept for the whole run.
extern int g_extendCount;
extern Vec3 g_extendVector;  // in view axes
extern int g_revolveCount;
extern float g_revolveDegrees;
extern int g_revolveClockwise;

// A new picked surface of `rows` rows: row 0 the curve's points, each further row the one before moved by
// `step`; the curve then saved for undo and removed. A net too large to hold builds nothing and leaves the
// curve as it was. False when nothing was built.
bool SweepCurve(CCurveObject* curve, int rows, Matrix4 step);
// As SweepCurve, with row 0 the curve's points scaled component by component about the origin and the u
// direction closed by `closedU`.
bool RevolveCurve(CCurveObject* curve, int rows, Matrix4 step, int closedU, Vec3 scale);

// SweepCurve on every picked curve, then every view redrawn (also with none picked).
void SweepPickedCurves(int rows, Matrix4 step);
// The second half of Surface > Extend: every picked curve swept `count` times by the vector, given in the
// current view's axes (horizontal, vertical, depth, with their signs).
void ExtendPickedCurves(int count, Vec3 vector);
// The step of a revolve about the world axis the current view shows as view axis `axis`, by the angle
// (degrees), clockwise as seen when told.
Matrix4 RevolveStep(int axis, float degrees, int clockwise);
// The second half of Surface > Revolve: every picked curve revolved `count` times by the step (a turn about
// the world axis shown as view axis `axis`), its first row widened across the axis so that the knots of the
// revolved rows lie at the curve's own distance.
void RevolvePickedCurves(int count, const Matrix4& step, int axis, int full);

// Surface > Extend (8000), Surface > Vertical Revolve (8001) and Horizontal Revolve (8002): the first run
// opens the parameter dialog, the run its OK posts builds.
void ExtendSurfaceCommand();
void RevolveSurfaceCommand(int vertical);
void VerticalRevolveSurface();
void HorizontalRevolveSurface();
// Surface > Transform (8003): the Transform dialog, then its count of rows swept by its transform.
void TransformSurfaceCommand();
