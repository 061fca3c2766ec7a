// The default cross-section of the pipe and rail surfaces: a closed six-point curve whose uniform
// cubic B-spline is the unit circle about the origin in the plane z = 0 (its knots at radius 1).
#pragma once

class CCurveObject;

// The shared section, made on first use; never in the object list. The caller does not own it.
CCurveObject* DefaultSection();
