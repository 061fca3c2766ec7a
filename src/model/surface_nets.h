// The control-net pieces every surface builder shares: setting a net up from curves, the net's
// signed volume and the rule that turns it into the surface's outside, a polygon's area vector,
// and turning an object's outside over.
//
// A net holds rows x cols points row by row, point (i, j) at i x cols + j: a row is a section
// curve's control polygon (v, the columns), the rows follow one another along u.
#pragma once

#include <cstdint>

#include "kernel/vector_math.h"

class CCurveObject;
class CSceneObject;
class CSurfaceObject;

// rows := rows, cols := the curve's point count, a zero-filled net of rows x cols points; the v side
// (free ends, closed, level) from the curve, the u side left as it is. False when the net is too
// large to hold (the surface then has no points and rows and cols are 0).
bool SetupNetFromCurve(const CCurveObject& curve, CSurfaceObject& surface, int rows);
// rows from uCurve's point count, cols from vCurve's; each side's free ends, closed and level from
// its curve; a zero-filled net. False as above.
bool SetupNetFromCurves(const CCurveObject& uCurve, const CCurveObject& vCurve, CSurfaceObject& surface);

// The signed volume the net encloses with the origin (six times the sum of its quads' tetrahedra
// over six), with caps over the closed end loops when exactly one direction is closed. A net without
// rows or columns has volume 0.
double NetSignedVolume(const Vec3* points, int rows, int cols, int closedU, int closedV);
// The sum of P[i] x P[(i + 1) mod n] over the closed polygon (twice its area vector), each term in
// single precision.
Vec3 PolygonAreaVector(int count, const Vec3* points);

// A finished net's outside: normalSign := +1 when its signed volume is 0 or more, else -1.
void ApplyNormalSignRule(CSurfaceObject& surface);

// Turns the object's outside over with saved-copy undo entries: a surface or a mesh negates its
// normal sign (its own entry), a block each of its side surfaces (one entry of the block), a Boolean
// object each of its members in turn; other types are left alone.
void FlipNormalSign(CSceneObject* object);
