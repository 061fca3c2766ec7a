// Volume and centre of gravity estimates.
#include "manufacturing/estimates.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/progress.h"
#include "app/ui_strings.h"
#include "manufacturing/grid_scene.h"
#include "manufacturing/slicing.h"

namespace {

// Measures solids by sending one ray along the depth axis through each point of a regular grid and
// adding up the lengths that lie in material. The Solids functions fetch the bounding box and pass
// it on; MakeEstimateGrid turns it into a matrix and counts, and WalkPairs goes through the rows
// in rising order, handing each entry and exit pair to a lambda that sums. The sums are in grid
// units until the end, when the cell sizes or the inverse matrix bring them back to model units.
struct EstimateGrid {
  Matrix4 matrix;
  int32_t columns = 0, rows = 0;
};

// Maps the low corner of the box to column 0, row 0, depth 0, with one cell as the unit on each
// axis. A box 10 wide with cells of 0.5 gives 20 columns.
EstimateGrid MakeEstimateGrid(float minX, float minY, float minZ, float maxX, float maxY, float /*maxZ: the depth needs no count*/, float cx,
                              float cy, float cz) {
  EstimateGrid g;
  g.matrix = kIdentityMatrix;
  g.matrix[0] = 1.0f / cx;
  g.matrix[5] = 1.0f / cy;
  g.matrix[10] = 1.0f / cz;
  g.matrix[12] = -minX / cx;
  g.matrix[13] = -minY / cy;
  g.matrix[14] = -minZ / cz;
  const double columns = std::ceil(std::fabs(static_cast<double>(maxX) - minX) / cx);
  const double rows = std::ceil(std::fabs(static_cast<double>(maxY) - minY) / cy);
  // Both counts stay 0 unless both are usable. NaN fails these tests too, and the upper bound
  // keeps the casts to 32 bits in range; callers need only look at rows.
  if (columns >= 1.0 && rows >= 1.0 && columns < 2147483647.0 && rows < 2147483647.0) {
    g.columns = static_cast<int32_t>(columns);
    g.rows = static_cast<int32_t>(rows);
  }
  return g;
}

std::string Caption(int secondTextId) { return GetUIString(10131) + GetUIString(secondTextId) + "..."; }

// Walks every row; visit(column, row, a, b) for each pair of crossings with a > b. False after a cancel.
// The sums run in double: past 2^24 units a float sum would round every length it adds.
template <typename Visit>
bool WalkPairs(const EstimateGrid& g, int captionTextId, Visit visit, bool withJewels = true) {
  CGridScene scene(g.matrix, g.columns, g.rows, withJewels);
  CProgress progress(g.rows, Caption(captionTextId).c_str(), 1);
  for (int32_t row = 0; row < g.rows; ++row) {
    if (scene.AdvanceTo(row))
      scene.VisitColumns([&](int32_t column, const DepthCrossing* c) {
        // Crossings come in decreasing depth, so they pair up as top and bottom of one stretch of
        // material. A last crossing without a partner is ignored.
        for (; c != nullptr && c->next != nullptr; c = c->next->next) visit(column, row, c->depth, c->next->depth);
      });
    // Stepped for empty rows as well, so that the progress matches the row count and a cancel is
    // noticed there too.
    if (progress.Step()) return false;
  }
  return true;
}

}  // namespace

float EstimateVolume(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx, float cy,
                     float cz, int caption) {
  const EstimateGrid g = MakeEstimateGrid(minX, minY, minZ, maxX, maxY, maxZ, cx, cy, cz);
  if (g.rows <= 0) return 0.0f;
  double sum = 0.0;
  const bool weight = caption == kEstimateWeight;
  const bool done = WalkPairs(
      g, weight ? 10133 : 10132, [&](int32_t, int32_t, float a, float b) { sum += static_cast<double>(a) - b; }, !weight);
  if (!done) return -1.0f;
  // Each unit of length stands for one cell of volume. With cells of 0.05, a pair at depths 100
  // and 60 adds 40 x 0.000125 = 0.005.
  return static_cast<float>(sum * cx * cy * cz);
}

float SolidsVolume(float cell, int caption) {
  Vec3 min, max;
  if (!SolidsBoundingBox(min, max, caption != kEstimateWeight)) return -1.0f;
  return EstimateVolume(min.x, min.y, min.z, max.x, max.y, max.z, cell, cell, cell, caption);
}

float CenterOfGravity(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx, float cy,
                      float cz, Vec3& centre, bool* cancelled) {
  if (cancelled != nullptr) *cancelled = false;
  const EstimateGrid g = MakeEstimateGrid(minX, minY, minZ, maxX, maxY, maxZ, cx, cy, cz);
  if (g.rows <= 0) return 0.0f;
  double sum = 0.0, mx = 0.0, my = 0.0, mz = 0.0;
  const bool done = WalkPairs(g, 10136, [&](int32_t column, int32_t row, float a, float b) {
    const double length = static_cast<double>(a) - b;
    sum += length;
    mx += column * length;
    my += row * length;
    // The middle of the stretch, weighted by its length: depths 30 and 10 add 20 x 20 = 400.
    mz += (static_cast<double>(a) + b) * 0.5 * length;
  });
  if (!done) {
    if (cancelled != nullptr) *cancelled = true;
    return 0.0f;
  }
  // No material inside the box (all solids on hidden layers): no centre to speak of.
  if (!(sum > 0.0)) {
    centre = Vec3(0, 0, 0);
    return 0.0f;
  }
  Vec3 grid(static_cast<float>(mx / sum), static_cast<float>(my / sum), static_cast<float>(mz / sum));
  // The averages are a column, a row and a depth, so the inverse of the grid matrix is needed to
  // make them model coordinates.
  TransformPointInPlace(grid, InvertMatrix4(g.matrix, 4));
  centre = grid;
  return static_cast<float>(sum * cx * cy * cz);
}

bool SolidsCenterOfGravity(Vec3& centre, float cell) {
  Vec3 min, max;
  if (!SolidsBoundingBox(min, max)) {
    centre = Vec3(0, 0, 0);
    return true;
  }
  bool cancelled = false;
  // A separate result keeps centre untouched on a cancel and gives the origin when the grid has no
  // rows.
  Vec3 result(0, 0, 0);
  CenterOfGravity(min.x, min.y, min.z, max.x, max.y, max.z, cell, cell, cell, result, &cancelled);
  if (cancelled) return false;
  centre = result;
  return true;
}
