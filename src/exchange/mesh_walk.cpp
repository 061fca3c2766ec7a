#include "exchange/mesh_walk.h"

#include <algorithm>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/curve_object.h"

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

bool BlockEndContours(const CBlockObject& block, std::vector<std::vector<Vec3>> (&ends)[2]) {
  ends[0].clear();
  ends[1].clear();
  const CSceneObject* first = block.sideSurfaces;
  int outlines = 0;
  for (const CSceneObject* curve = block.outlineCurves; curve; curve = curve->next) ++outlines;
  if (!first || first->TypeCode() != kTypeSurface || outlines == 0 || outlines % 2 != 0) return false;
  const int32_t sign = static_cast<const CSurfaceObject*>(first)->normalSign;
  int k = 0;
  for (const CSceneObject* object = block.outlineCurves; object; object = object->next, ++k) {
    std::vector<Vec3> points;
    if (object->TypeCode() == kTypeCurve) {
      const CCurveObject& curve = static_cast<const CCurveObject&>(*object);
      std::unique_ptr<Vec3[]> polygon, evaluated;
      int32_t n = 0, count = 0;
      BuildCurveControlPolygon(curve.pointCount(), curve.points.data(), curve.startFree, curve.endFree, 1, n, polygon);
      if (polygon) ComputeCurvePoints(polygon.get(), n, evaluated, count, curve.level);
      if (evaluated && count > 1) points.assign(evaluated.get(), evaluated.get() + count - 1);
    }
    const int end = k % 2;
    if ((end == 0 && sign < 0) || (end == 1 && sign > 0)) std::reverse(points.begin(), points.end());
    ends[end].push_back(std::move(points));
  }
  return true;
}
