// Height grid to closed mesh: a grid of columns with a top and a bottom height becomes a top surface,
// a bottom surface and the walls where material ends, written through a triangle sink. The flat form
// is seen from above (3-axis milling); the rotary form wraps the columns round the Y axis as angles,
// its heights being radii.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/vector_math.h"

class CFacetWriter;

// The grid holds 2 x columns x rows heights: the tops, then the bottoms, column i of row j at
// j x columns + i. M maps (column, row, height) to model coordinates. A corner has material when its
// transformed top lies above -10000 (flat) or its radius above 0.01 (rotary).
void EmitGridMesh(CFacetWriter& writer, int32_t columns, int32_t rows, const float* grid, const Matrix4& m);
void EmitRotaryGridMesh(CFacetWriter& writer, int32_t columns, int32_t rows, const float* grid, const Matrix4& m,
                        float angularStep);

// Write the file through the sink of the format index (0 ASCII STL, 1 binary STL, 2 DXF 3DFACE), whole
// or not at all; false when it could not be created or written.
bool WriteGridMesh(const std::string& path, int32_t columns, int32_t rows, const float* grid, Matrix4 m,
                   int formatIndex);
bool WriteRotaryGridMesh(const std::string& path, int32_t columns, int32_t rows, const float* grid, Matrix4 m,
                         float angularStep, int formatIndex);
