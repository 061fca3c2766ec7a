// Standard curves in one step, laid in the plane of the current view through the world origin: a
// straight line, a circle, a regular polygon and a helix (or flat spiral). Each joins the design as
// a new picked curve and the design's views are redrawn.
#pragma once

class CCurveObject;
struct ViewFrame;

// The line, circle and polygon lie in the frame's horizontal and vertical world axes, unsigned.
// The segment of length 2 through the origin at `degrees` from the horizontal axis towards the
// vertical one.
CCurveObject* MakeLine(float degrees, const ViewFrame& frame);
// The closed curve of n control points that passes at distance r from the centre at each control
// point's parameter: mode 0 a control point on the horizontal axis, 1 the bottom flat.
CCurveObject* MakeCircle(float r, int n, int mode, const ViewFrame& frame);
// The closed curve of 2n control points, each corner twice: mode 0 a corner on the horizontal axis
// (corners at radius 1), 1 a flat bottom side (sides touch the unit circle).
CCurveObject* MakePolygon(int n, int mode, const ViewFrame& frame);
// The open helix of round(turns x perTurn) segments climbing along the view's depth axis, from
// radius r1 to r2, anticlockwise on the screen unless `clockwise`. Nothing (null) below one segment
// or above kMaxHelixSegments.
CCurveObject* MakeHelix(float turns, float r1, float r2, float length, int clockwise, float perTurn);
// round(turns x perTurn), in double: the product may pass the int range.
double HelixSegments(float turns, float perTurn);

// The most segments a helix is made of: as many as the other counts of the curve dialogs.
inline constexpr double kMaxHelixSegments = 10000.0;
// The counts the Circle and Polygon dialogs take.
inline constexpr int kMinCurveCount = 3;
inline constexpr int kMaxCurveCount = 10000;
