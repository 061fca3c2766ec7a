// The surfaces of other programs' IGES files in our uniform cubic form. An entity 128 carries any
// degrees, knots and weights; our surfaces are uniform cubic B-splines of a control net. A cubic
// without weights whose knots lie on an even grid (clamped ends, or inner knots of any such spacing)
// converts exactly: knot insertion to the grid gives the uniform spans, and each span's polynomial
// gives the net. Any other valid entity (rational, of another degree, on uneven knots) is refitted by
// a uniform cubic net that interpolates it, made finer until it stays within 0.01 mm of the entity at
// a dense sample, or refused. The net found is then read for the forms our own writer makes: a
// direction whose first three rows repeat as its last three is closed, and an end whose first row
// continues the next two in a straight line is an end that reaches its boundary row (not free).
#pragma once

#include <cstdint>
#include <vector>

#include "exchange/iges_reader.h"

// One entity 128 as read: point (u, v) and its weight at [u * (k2 + 1) + v].
struct IgesSplineSurface {
  int64_t k1 = 0, k2 = 0;  // the upper indices of the net: k1 + 1 rows, k2 + 1 columns
  int64_t m1 = 0, m2 = 0;  // the degrees
  std::vector<double> uKnots, vKnots;  // k1 + m1 + 2 and k2 + m2 + 2 of them
  std::vector<double> weights;
  std::vector<double> points;  // x, y, z of each point
  bool numbersRead = false;    // every knot and weight was a finite number
};

// Our surface for an entity: its net, closed flags and end conditions.
struct UniformCubicSurface {
  IgesNet net;
  int32_t uClosed = 0, vClosed = 0;
  int32_t uStartFree = 0, uEndFree = 0, vStartFree = 0, vEndFree = 0;
};

enum class IgesSurfaceForm {
  kConverted,  // exactly the entity's surface
  kRefitted,   // within kIgesRefitTolerance of it
  kNoSpline,   // knots, degrees or weights that describe no B-spline surface
  kRefused,    // no uniform cubic net of a size we keep comes close enough
};

// The largest distance a refitted surface may have from its entity, in file units (millimetres).
constexpr double kIgesRefitTolerance = 0.01;

IgesSurfaceForm ConvertIgesSurface(const IgesSplineSurface& entity, UniformCubicSurface& out);
