// The IGES reader: the rational B-spline surfaces (entity 128) of an IGES file become surfaces of the
// design, each our uniform cubic surface of the entity's own shape (see iges_surface_form.h): exactly
// converted when it is a cubic without weights on an even grid of knots, else refitted within 0.01 mm,
// else left out. An entity whose knots describe no spline (all zero,
// say) leaves only its net: a geometric test on it finds the closed directions and clamped ends of
// our own writer's forms. A surface with a control point that is no finite number is left out. Every
// other entity, and the Start, Directory and Terminate sections, are passed over; of the Global
// section only the unit is read, and coordinates are scaled from it to millimetres.
//
// After the import one message says what was left out: the entities not read, counted by type ("12
// type 190 (plane surface) and 3 type 120 (surface of revolution) entities were not read."), and the
// surfaces without our form, by their
// Directory lines. A file that gives no surface shows "Invalid file format or insert file contains
// no object!" when it holds entities, else "Invalid file format!".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/vector_math.h"

// Reads the file into the design (each surface picked, on the current layer, recorded as a creation
// in the current undo step) and redraws all views. Returns 0 when the file cannot be opened (nothing
// changes, nothing is shown), otherwise 1.
int ReadIgesFile(const std::string& path);

// The reader's core over a stream opened for reading (lines end in CR LF or LF), without the redraw.
// Returns the number of surfaces added.
int ReadIgesStream(std::FILE* in);

// x raised to the integer power n by repeated squaring; a negative n gives 1 / x^|n|.
double IntPower(double x, int64_t n);

// A control net row by row: point (row, col) at points[row * cols + col].
struct IgesNet {
  int64_t rows = 0;
  int64_t cols = 0;
  std::vector<Vec3> points;
};

// The net with its rows and columns exchanged.
void TransposeNet(IgesNet& net);

// Finds closed directions and clamped ends, rows first, then columns over the net the row pass left,
// and drops the rows and columns that the writer's end conversion added. Points within 0.0001 on
// every axis count as equal.
void DetectSurfaceEnds(IgesNet& net, int32_t& uClosed, int32_t& vClosed);
