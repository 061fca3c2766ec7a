#include "exchange/mesh_walk.h"

#include "kernel/bspline.h"
#include "kernel/surface.h"

SurfaceRows TessellateRows(const CSurfaceObject& s) {
  SurfaceRows out;
  std::unique_ptr<Vec3[]> grid, su, sv;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  if (!grid) return out;
  TessellateSurface(BsplineBasis, grid.get(), nR, nC, out.points, su, sv, out.rows, out.cols, s.uLevel, s.vLevel,
                    false);
  if (!out.points || out.rows < 1 || out.cols < 1) return SurfaceRows();
  if (s.uClosed)
    for (int32_t c = 0; c < out.cols; ++c) out.At(out.rows - 1, c) = out.At(0, c);
  if (s.vClosed)
    for (int32_t r = 0; r < out.rows; ++r) out.At(r, out.cols - 1) = out.At(r, 0);
  return out;
}
