// Uniform bicubic B-spline surfaces: the padded grid of a control net, power-basis coefficients of
// its patches, evaluation at net parameters, and tessellation into lattices of points.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/vector_math.h"

// Power-basis coefficients of every patch of a padded grid: coefficient (a, b) of patch (i, j)
// multiplies u^a v^b and is at data[(i * patchCols + j) * 16 + a * 4 + b].
struct PatchCoefficients {
  int32_t patchRows = 0;  // nR - 3
  int32_t patchCols = 0;  // nC - 3
  std::unique_ptr<Vec3[]> data;

  bool empty() const { return !data; }
  const Vec3* Patch(int32_t i, int32_t j) const {
    return data.get() + (static_cast<int64_t>(i) * patchCols + j) * 16;
  }
};

// Pads a rows x cols net (row-major, the row index along u) into the grid whose 4 x 4 windows are the
// patches. The grid (row stride nC) is new and owned by the caller; a net without points, or one that
// cannot be allocated, gives no grid and nR = nC = 0. A direction with a single row or column pads
// with copies of it.
void BuildSurfaceGrid(const Vec3* net, int32_t rows, int32_t cols, int32_t uStartFree, int32_t uEndFree,
                      int32_t uClosed, int32_t vStartFree, int32_t vEndFree, int32_t vClosed,
                      std::unique_ptr<Vec3[]>& grid, int32_t& nR, int32_t& nC);

// C = A x G x Bv^T for every 4 x 4 window G of the grid. A grid below 4 x 4 gives no coefficients.
void ComputePatchCoefficients(const Matrix4& a, const Matrix4& bv, PatchCoefficients& coefficients,
                              const Vec3* grid, int32_t nR, int32_t nC);

// The surface point at net parameters (u, v) (patch index plus fraction) moved by d along the unit
// normal. An open direction extrapolates its first or last patch, a closed one wraps.
Vec3 EvalPatchOffsetPoint(const PatchCoefficients& coefficients, int32_t nU, int32_t nV, double u,
                          double v, double d, int32_t uClosed, int32_t vClosed);

// A frame at (u, v), starting from the identity: row 2 the unit normal, row 3 the point; with vFirst 0
// row 0 is the unit u tangent and row 1 = row 2 x row 0, otherwise row 1 is the unit v tangent and
// row 0 = row 1 x row 2.
Matrix4 EvalPatchFrame(const PatchCoefficients& coefficients, int32_t nU, int32_t nV, double u, double v,
                       int32_t vFirst, int32_t uClosed, int32_t vClosed);

// Lattice of surface points of a padded grid, and on request the derivatives in u and v per unit of
// the span parameter. Each lattice is row-major with outCols points per row (point (i, j) at
// i * outCols + j), new and owned by the caller. A grid below 4 x 4 returns at once and sets nothing;
// sizes that cannot be allocated set outRows = outCols = 0 and return no arrays.
void TessellateSurface(const Matrix4& basis, const Vec3* grid, int32_t nR, int32_t nC,
                       std::unique_ptr<Vec3[]>& points, std::unique_ptr<Vec3[]>& su,
                       std::unique_ptr<Vec3[]>& sv, int32_t& outRows, int32_t& outCols, int32_t levelU,
                       int32_t levelV, bool wantDerivatives);

// Unit normals (Su x Sv, left unnormalised when degenerate) of a tessellated lattice; new array.
std::unique_ptr<Vec3[]> LatticeNormals(const Vec3* su, const Vec3* sv, int32_t outRows, int32_t outCols);
