// The grid primitive: row estimate from the control grid, tessellation at the first row, exact
// boundary curves, then scan conversion as a triangle primitive.
#include "render/grid_prim.h"

#include <cmath>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"

namespace {

// A control grid is kept from construction until StartRow turns it into a triangle list, so the
// costly step waits until the scan arrives. The constructor only derives a row range from the
// control points, and the tessellated flag lets the conversion run once. g_spanShadingMode is read
// at both moments and has to stay the same between them: in mode 2 points are used as raster
// coordinates and no normals are made. ClampRow limits values before the cast, because converting
// an out-of-range double to an integer is undefined; the cast itself drops the fraction towards
// zero.
int32_t ClampRow(double value) {
  if (value < -1e9) value = -1e9;
  if (value > 1e9) value = 1e9;
  return static_cast<int32_t>(value);
}

// Uses only the 3 x 3 part of the matrix on a row vector: directions must not pick up the
// translation.
Vec3 Linear(const Matrix4& m, Vec3 d) {
  return Vec3(d.x * m[0] + d.y * m[4] + d.z * m[8], d.x * m[1] + d.y * m[5] + d.z * m[9],
              d.x * m[2] + d.y * m[6] + d.z * m[10]);
}

// A zero vector within the kernel's point tolerance.
bool Small(Vec3 d) { return EqualVec3(d, Vec3()); }

// The weights 1, 4, 1 over 6 are those of a uniform cubic B-spline at a knot, so 0, 6, 0 gives 4.
Vec3 Average6(Vec3 a, Vec3 b, Vec3 c) {
  return Vec3((a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, (a.z + 4 * b.z + c.z) / 6);
}

// The exact edge curve along one padded row (or column) k of the grid: each control point averaged
// with its neighbours across the edge (unless the level across is below 1), then evaluated at level.
std::vector<Vec3> BoundaryCurve(const Vec3* grid, int32_t rows, int32_t cols, bool alongRow, int32_t k,
                                int32_t levelAcross, int32_t level, bool closed) {
  // k needs a neighbour on both sides when averaging, which is why the callers pass 1 and the last
  // but one line.
  const int32_t n = alongRow ? cols : rows;
  std::vector<Vec3> control(static_cast<size_t>(n));
  auto at = [&](int32_t r, int32_t c) { return grid[static_cast<size_t>(r) * cols + c]; };
  for (int32_t i = 0; i < n; ++i) {
    if (alongRow)
      control[static_cast<size_t>(i)] = levelAcross < 1 ? at(k, i) : Average6(at(k - 1, i), at(k, i), at(k + 1, i));
    else
      control[static_cast<size_t>(i)] = levelAcross < 1 ? at(i, k) : Average6(at(i, k - 1), at(i, k), at(i, k + 1));
  }
  std::unique_ptr<Vec3[]> points;
  int32_t count = 0;
  ComputeCurvePoints(control.data(), n, points, count, level);
  std::vector<Vec3> out;
  if (points) out.assign(points.get(), points.get() + count);
  // Makes the ends of a closed curve identical, not just equal within rounding. An empty result is
  // passed on, and the caller's size test then rejects it.
  if (closed && !out.empty()) out.back() = out.front();
  return out;
}

// Held by value because an inner lattice point serves six triangles, and each use gets a list node
// of its own.
struct LatticeVertex {
  float x, y, depth;
  VertexData data;
};

}  // namespace

CGridPrim::CGridPrim(std::unique_ptr<Vec3[]> grid, int16_t rows, int16_t cols, int16_t levelRows,
                     int16_t levelCols, int16_t closedR, int16_t closedC)
    : rowCount(rows),
      columnCount(cols),
      rowLevel(levelRows),
      columnLevel(levelCols),
      closedRows(closedR),
      closedColumns(closedC),
      controlGrid(std::move(grid)) {
  op = kCsgLeaf;
  const int32_t count = static_cast<int32_t>(rowCount) * columnCount;
  // Four points each way are the least a cubic patch needs. The loop below clears the flag at the
  // first coordinate that is not finite, before it could reach a row number.
  bool usable = controlGrid != nullptr && rowCount >= 4 && columnCount >= 4;
  std::vector<float> rowsOf;
  if (usable) {
    rowsOf.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count && usable; ++k) {
      const Vec3 p = controlGrid[static_cast<size_t>(k)];
      const Vec3 r = g_spanShadingMode == 2 ? p : ProjectPoint(p.x, p.y, p.z);
      usable = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z);
      rowsOf[static_cast<size_t>(k)] = r.y;
    }
  }
  if (!usable) {
    controlGrid.reset();
    // With the flag set StartRow returns at once, and a first row above the last row makes the
    // range empty.
    tessellated = 1;  // nothing to build
    firstRow = 30000;
    lastRow = densityLastRow = -30000;
    return;
  }
  // The integer parts as the density decision has always measured them.
  firstRow = lastRow = ClampRow(rowsOf[0] + 0.9999);
  float largest = rowsOf[0];
  // Row 0 of the list was the seed, hence the stop at 1. Values 10.2, 7.6 and 14.3 start both rows
  // at 11, then give first row 7 and last row 14; the ceiling of 14.3 later raises the last row to
  // 15.
  for (int32_t k = count - 1; k >= 1; --k) {
    const float y = rowsOf[static_cast<size_t>(k)];
    if (y > largest) largest = y;
    if (static_cast<float>(firstRow) > y)
      firstRow = ClampRow(y);
    else if (static_cast<float>(lastRow) < y)
      lastRow = ClampRow(y);
  }
  // Saved before the widening below, so that the density decision in StartRow does not depend on
  // it.
  densityLastRow = lastRow;
  // A patch lies within its control points, so rows up to the ceiling of the lowest one can be covered.
  const int32_t enclosing = ClampRow(std::ceil(static_cast<double>(largest)));
  if (enclosing > lastRow) lastRow = enclosing;
}

CGridPrim::~CGridPrim() = default;

void CGridPrim::StartRow(int32_t /*y*/) {
  if (tessellated) return;
  // Set before the work starts, so a failed tessellation is not tried again on a later row.
  tessellated = 1;
  const bool shaded = g_spanShadingMode != 2;
  int32_t levelR = rowLevel;
  int32_t levelC = columnLevel;
  // Shaded patches less than 128 rows high get half the level, rounded up: 3 becomes 2, and 1
  // stays 1.
  if (shaded && densityLastRow - firstRow < 128) {
    levelR = (levelR + 1) / 2;
    levelC = (levelC + 1) / 2;
  }
  const int32_t nr = rowCount, nc = columnCount;
  std::unique_ptr<Vec3[]> points, su, sv;
  int32_t outRows = 0, outCols = 0;
  TessellateSurface(BsplineBasis, controlGrid.get(), nr, nc, points, su, sv, outRows, outCols, levelR, levelC,
                    shaded);
  // Saved because SetTriangles may set the row range anew; both paths below put this value back.
  const int32_t keptFirstRow = firstRow;
  if (!points || outRows < 2 || outCols < 2 || (shaded && (!su || !sv))) {
    controlGrid.reset();
    SetTriangles(nullptr);
    firstRow = keptFirstRow;
    return;
  }
  auto P = [&](int32_t i, int32_t j) -> Vec3& { return points[static_cast<size_t>(i) * outCols + j]; };
  // A closed side takes its last line from the first, since separately computed points could
  // differ by rounding and leave a crack.
  if (closedRows)
    for (int32_t j = 0; j < outCols; ++j) P(outRows - 1, j) = P(0, j);
  if (closedColumns)
    for (int32_t i = 0; i < outRows; ++i) P(i, outCols - 1) = P(i, 0);
  // Exact boundary curves on the open sides.
  if (!closedRows) {
    const std::vector<Vec3> first = BoundaryCurve(controlGrid.get(), nr, nc, true, 1, rowLevel, levelC, closedColumns);
    const std::vector<Vec3> last =
        BoundaryCurve(controlGrid.get(), nr, nc, true, nr - 2, rowLevel, levelC, closedColumns);
    // On a count mismatch the tessellated edge stays as it is, rather than being overwritten in
    // part.
    if (static_cast<int32_t>(first.size()) == outCols && static_cast<int32_t>(last.size()) == outCols)
      for (int32_t j = 0; j < outCols; ++j) {
        P(0, j) = first[static_cast<size_t>(j)];
        P(outRows - 1, j) = last[static_cast<size_t>(j)];
      }
  }
  if (!closedColumns) {
    // Runs after the row curves, so where all four sides are open the corners take their final
    // values from here.
    const std::vector<Vec3> first = BoundaryCurve(controlGrid.get(), nr, nc, false, 1, columnLevel, levelR, closedRows);
    const std::vector<Vec3> last =
        BoundaryCurve(controlGrid.get(), nr, nc, false, nc - 2, columnLevel, levelR, closedRows);
    if (static_cast<int32_t>(first.size()) == outRows && static_cast<int32_t>(last.size()) == outRows)
      for (int32_t i = 0; i < outRows; ++i) {
        P(i, 0) = first[static_cast<size_t>(i)];
        P(i, outCols - 1) = last[static_cast<size_t>(i)];
      }
  }
  // Vertices.
  const Matrix4 linear = CurrentRenderMatrix();
  std::vector<LatticeVertex> lattice(static_cast<size_t>(outRows) * outCols);
  auto V = [&](int32_t i, int32_t j) -> LatticeVertex& { return lattice[static_cast<size_t>(i) * outCols + j]; };
  auto D = [&](std::unique_ptr<Vec3[]>& a, int32_t i, int32_t j) { return a[static_cast<size_t>(i) * outCols + j]; };
  for (int32_t i = 0; i < outRows; ++i)
    for (int32_t j = 0; j < outCols; ++j) {
      LatticeVertex& v = V(i, j);
      const Vec3 p = P(i, j);
      v.data = VertexData{};
      if (!shaded) {
        v.x = p.x;
        v.y = p.y;
        v.depth = p.z;
        continue;
      }
      const Vec3 r = ProjectPoint(p.x, p.y, p.z);
      v.x = r.x;
      v.y = r.y;
      v.depth = r.z;
      Vec3 du = D(su, i, j);
      Vec3 dv = D(sv, i, j);
      // A vanishing derivative would leave the normal without a direction, so one is borrowed from
      // the neighbouring lattice point, or from index 1 at the start of the line.
      if (Small(du))
        du = D(su, i, j > 0 ? j - 1 : (outCols > 1 ? 1 : 0));
      else if (Small(dv))
        dv = D(sv, i > 0 ? i - 1 : (outRows > 1 ? 1 : 0), j);
      // The unit surface normal taken through the model matrix as it stands (shading normalises later).
      v.data.normal = Linear(linear, CrossVec3(du, dv).Normalized());
      if (g_spanShadingMode == 1) {
        v.data.position = p;
        // Parameters run from 0 to 1 over the lattice: with 5 rows, row 2 gets 0.5. The early test
        // for two rows keeps the divisor above zero.
        v.data.u = static_cast<float>(i) / static_cast<float>(outRows - 1);
        v.data.v = static_cast<float>(j) / static_cast<float>(outCols - 1);
        v.data.tangentU = Linear(linear, du);
        v.data.tangentV = Linear(linear, dv);
      }
    }
  if (closedRows)
    for (int32_t j = 0; j < outCols; ++j) {
      // The seam shares position and normal, but its parameter must be 1: with 5 rows the last
      // cell then runs from 0.75 to 1 instead of falling back to 0.
      V(outRows - 1, j) = V(0, j);
      V(outRows - 1, j).data.u = 1.0f;
    }
  if (closedColumns)
    for (int32_t i = 0; i < outRows; ++i) {
      V(i, outCols - 1) = V(i, 0);
      V(i, outCols - 1).data.v = 1.0f;
    }
  points.reset();
  su.reset();
  sv.reset();
  controlGrid.reset();
  // From here on the counts mean cells of the lattice, no longer control points.
  rowCount = static_cast<int16_t>(outRows - 1);
  columnCount = static_cast<int16_t>(outCols - 1);
  // Two triangles per cell, as copies of the lattice vertices.
  VertexNode* list = nullptr;
  VertexNode** cell = &list;
  auto emit = [&](const LatticeVertex& v) {
    VertexNode* node = g_vertexNodePool.Take();
    node->x = v.x;
    node->y = v.y;
    node->depth = v.depth;
    if (shaded) {
      node->data = g_vertexDataPool.Take();
      *node->data = v.data;
      node->data->next = nullptr;
    }
    *cell = node;
    cell = &node->next;
  };
  // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and turn the same
  // way. Six nodes per cell make 96 for a 5 x 5 lattice.
  for (int32_t i = 0; i + 1 < outRows; ++i)
    for (int32_t j = 0; j + 1 < outCols; ++j) {
      emit(V(i, j));
      emit(V(i + 1, j));
      emit(V(i + 1, j + 1));
      emit(V(i, j));
      emit(V(i + 1, j + 1));
      emit(V(i, j + 1));
    }
  *cell = nullptr;
  SetTriangles(list);
  firstRow = keptFirstRow;  // the parent may already hold this primitive by it
}
