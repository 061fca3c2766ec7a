#include "exchange/mesh_walk.h"

#include <algorithm>
#include <cmath>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/curve_object.h"
#include "platform/program_state.h"

int g_meshExportLeftOut = 0;
std::function<bool()> g_meshExportStep;
bool g_meshExportCancelled = false;

bool StepMeshExport() {
  if (g_meshExportStep && g_meshExportStep()) g_meshExportCancelled = true;
  return g_meshExportCancelled;
}

namespace {
void ResetLeftOut() {
  g_meshExportLeftOut = 0;
  g_meshExportStep = nullptr;
  g_meshExportCancelled = false;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kModel, ResetLeftOut);
}  // namespace

std::string LeftOutSurfacesMessage(int count) {
  return count == 1 ? "1 surface was left out of the file: its tessellation would be too large."
                    : std::to_string(count) + " surfaces were left out of the file: their tessellations would be too large.";
}

SurfaceRows TessellateRows(const CSurfaceObject& s) {
  SurfaceRows out;
  std::unique_ptr<Vec3[]> grid, su, sv;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  if (!grid) return out;
  TessellateSurface(BsplineBasis, grid.get(), nR, nC, out.points, su, sv, out.rows, out.cols, s.uLevel, s.vLevel,
                    false);
  if (!out.points || out.rows < 1 || out.cols < 1) {
    // A grid of 4 x 4 or more gives rows unless they would be too large to hold.
    SurfaceRows refused;
    refused.tooLarge = nR >= 4 && nC >= 4;
    return refused;
  }
  if (s.uClosed)
    for (int32_t c = 0; c < out.cols; ++c) out.At(out.rows - 1, c) = out.At(0, c);
  if (s.vClosed)
    for (int32_t r = 0; r < out.rows; ++r) out.At(r, out.cols - 1) = out.At(r, 0);
  return out;
}

namespace {

// An end face's contour from its outline curve (the closed cubic at the curve's level).
std::vector<Vec3> OutlinePoints(const CSceneObject* object) {
  std::vector<Vec3> points;
  if (object->TypeCode() != kTypeCurve) return points;
  const CCurveObject& curve = static_cast<const CCurveObject&>(*object);
  std::unique_ptr<Vec3[]> polygon, evaluated;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(curve.pointCount(), curve.points.data(), curve.startFree, curve.endFree, 1, n, polygon);
  if (polygon) ComputeCurvePoints(polygon.get(), n, evaluated, count, curve.level);
  if (evaluated && count > 1) points.assign(evaluated.get(), evaluated.get() + count - 1);
  return points;
}

// A row of the lattice without its repeated first point (the lattice is closed along its rows).
std::vector<Vec3> RowContour(SurfaceRows& rows, bool last) {
  const Vec3* row = rows.Row(last ? rows.rows - 1 : 0);
  return std::vector<Vec3>(row, row + rows.cols - 1);
}

// Row toRow of one lattice becomes row fromRow of another, where both have the same columns.
void CopyRow(SurfaceRows& from, int32_t fromRow, SurfaceRows& to, int32_t toRow) {
  if (!from.points || !to.points || from.cols != to.cols) return;
  std::copy(from.Row(fromRow), from.Row(fromRow) + from.cols, to.Row(toRow));
}

}  // namespace

BlockShell BuildBlockShell(const CBlockObject& block) {
  BlockShell shell;
  int outlines = 0, surfaces = 0;
  for (const CSceneObject* curve = block.outlineCurves; curve; curve = curve->next) ++outlines;
  for (const CSceneObject* side = block.sideSurfaces; side; side = side->next) {
    if (side->TypeCode() != kTypeSurface) continue;
    const CSurfaceObject& surface = static_cast<const CSurfaceObject&>(*side);
    shell.sides.push_back({TessellateRows(surface), surface.normalSign >= 0 ? 1 : 0});
    ++surfaces;
  }
  const CSceneObject* first = block.sideSurfaces;
  if (!first || first->TypeCode() != kTypeSurface || outlines == 0 || outlines % 2 != 0) return shell;
  const int32_t sign = static_cast<const CSurfaceObject*>(first)->normalSign;
  const bool wall = std::fabs(block.thickness) > 0.001f;
  const bool back = block.backEnd != kBlockEndSharp && block.edgeRadius != 0.0f;
  const bool front = block.frontEnd != kBlockEndSharp && block.edgeRadius != 0.0f;
  const int perContour = (wall ? 1 : 0) + (back ? 1 : 0) + (front ? 1 : 0);
  const int contours = outlines / 2;
  // Each contour's wall and edges meet on the same points, and its end faces close the very rows
  // the first and the last of them are written with; only where the surfaces do not come as the
  // block builds them (the wall, the back edge, the front edge, each where it has a size) are the
  // outline curves evaluated instead.
  const bool fromRows = perContour > 0 && surfaces == perContour * contours &&
                        std::all_of(shell.sides.begin(), shell.sides.end(),
                                    [](const BlockShell::Side& s) { return s.rows.points && s.rows.cols > 1; });
  for (int k = 0; k < contours && fromRows; ++k) {
    BlockShell::Side* group = &shell.sides[static_cast<size_t>(k * perContour)];
    SurfaceRows* wallRows = wall ? &group[0].rows : nullptr;
    SurfaceRows* backRows = back ? &group[wall ? 1 : 0].rows : nullptr;
    SurfaceRows* frontRows = front ? &group[perContour - 1].rows : nullptr;
    if (wallRows && backRows) CopyRow(*wallRows, 0, *backRows, backRows->rows - 1);
    if (wallRows && frontRows) CopyRow(*wallRows, wallRows->rows - 1, *frontRows, 0);
    if (!wallRows && backRows && frontRows) CopyRow(*backRows, backRows->rows - 1, *frontRows, 0);
    SurfaceRows& backEnd = backRows ? *backRows : wallRows ? *wallRows : *frontRows;
    SurfaceRows& frontEnd = frontRows ? *frontRows : wallRows ? *wallRows : *backRows;
    shell.ends[0].push_back(RowContour(backEnd, false));
    shell.ends[1].push_back(RowContour(frontEnd, true));
  }
  if (!fromRows) {
    int k = 0;
    for (const CSceneObject* object = block.outlineCurves; object; object = object->next, ++k)
      shell.ends[k % 2].push_back(OutlinePoints(object));
  }
  // The back faces look back, the front ones forward.
  for (std::vector<Vec3>& c : shell.ends[0])
    if (sign < 0) std::reverse(c.begin(), c.end());
  for (std::vector<Vec3>& c : shell.ends[1])
    if (sign > 0) std::reverse(c.begin(), c.end());
  return shell;
}
