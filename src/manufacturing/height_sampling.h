// Height sampling of the visible solids: the z-map of NC milling (the top of the material per cell),
// and the one-side 3-axis (top and bottom per cell) and rotary (largest and smallest radius about the
// Y axis per angle) grids that become closed meshes.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/vector_math.h"

struct SliceContour;

// Raises each cell of the caller's columns x rows grid to the top of the first pair of crossings at
// least 0.001 thick, in the matrix's (column, row, height) units. Shows "Generating NC program..." and
// returns the number of rows sampled (fewer after a confirmed cancel; the rest keep their values).
int32_t BuildZMap(float* grid, Matrix4 m, int32_t columns, int32_t rows);

enum class OneSideResult { kNothing, kWritten, kNoMemory, kWriteFailed };

// The one-side samplers write the mesh as binary (format 1) or ASCII STL (0); a cancel still writes
// the rows sampled. kNothing without solids or for an empty axis; kNoMemory (nothing written) for a
// grid past the samplers' bound.
OneSideResult SampleTopGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx,
                            float cy, float cz, const std::string& path, int format);
OneSideResult SampleRotaryGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx,
                               float cy, float cz, float angularStepDegrees, const std::string& path, int format);
OneSideResult OneSideStl3Axis(const std::string& path, float dx, float dy, int format);
OneSideResult OneSideStlRotary(const std::string& path, float r, float angularStepDegrees, int format);

// The number of angle bins of a step in degrees: ceil(360 / step), or 0 when that is no usable count.
int32_t RotaryBinCount(float angularStepDegrees);

// The largest (profile[0..n)) and smallest positive (profile[n..2n)) radius per angle bin of the
// contours, bin k being the ray at 2 pi k / n from +x toward +y of the traced points.
void RadialProfile(const SliceContour* contours, float* profile, const float* cosTable, const float* sinTable,
                   float binsPerRadian, int32_t n);
