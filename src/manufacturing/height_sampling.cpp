// Height sampling on the span-CSG engine.
#include "manufacturing/height_sampling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "app/progress.h"
#include "manufacturing/grid_mesh.h"
#include "manufacturing/grid_scene.h"
#include "manufacturing/slicing.h"

namespace {

// Samples the solids row by row into height grids and has them written as meshes. The 3-axis path
// keeps the top and bottom depth of each column; the rotary path traces each row's outline, moves
// it to the axis and lets RadialProfile turn it into a largest and a smallest radius per angle.
// Both build a grid matrix, reject unusable sizes, allocate one block with tops before bottoms,
// and hand it to the mesh writer with the inverse matrix. BuildZMap only fills a grid its caller
// owns.
constexpr float kThinPair = 0.001f;

// The first crossing of the first pair at least 0.001 thick, or null.
const DepthCrossing* FirstThickPair(const DepthCrossing* c) {
  // Steps two crossings at a time, since they alternate between entering and leaving material.
  // Thickness is in depth units of the scene's matrix, not in model units.
  while (c != nullptr && c->next != nullptr) {
    if (!(c->depth - c->next->depth < kThinPair)) return c;
    c = c->next->next;
  }
  return nullptr;
}

// The grid matrix of the one-side samplers: cells on whole multiples of the cell sizes from the origin.
struct OneSideGrid {
  Matrix4 matrix;
  // Kept as doubles so that Usable can judge them before they are cast to 32 bits.
  double columns = 0, rows = 0, depth = 0;
  float offsetX = 0, offsetZ = 0;
};

OneSideGrid MakeOneSideGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx,
                            float cy, float cz) {
  OneSideGrid g;
  // Rounding the offset up puts the model origin on a whole column. With minX = -1.03 and cells of
  // 0.1 the offset is 11, so x = 0 is column 11 and minX falls at 0.7, still inside the grid.
  g.offsetX = std::ceil(-minX / cx);
  g.offsetZ = std::ceil(-minZ / cz);
  g.matrix = kIdentityMatrix;
  g.matrix[0] = 1.0f / cx;
  g.matrix[5] = 1.0f / cy;
  g.matrix[10] = 1.0f / cz;
  g.matrix[12] = g.offsetX;
  g.matrix[13] = std::ceil(-minY / cy);
  g.matrix[14] = g.offsetZ;
  g.columns = std::ceil(std::fabs(static_cast<double>(maxX) - minX) / cx);
  g.rows = std::ceil(std::fabs(static_cast<double>(maxY) - minY) / cy);
  g.depth = std::ceil(std::fabs(static_cast<double>(maxZ) - minZ) / cz);
  return g;
}

bool Usable(const OneSideGrid& g) {
  // NaN fails these tests as well. A box without height has depth 0 and is rejected too, although
  // depth sets no array size.
  return g.columns > 0 && g.rows > 0 && g.depth > 0 && g.columns < 2147483647.0 && g.rows < 2147483647.0;
}

std::unique_ptr<float[]> NewGrid(double cells, float top, float bottom, size_t& half) {
  // A cell takes two floats, 8 bytes, so the 1 GiB bound allows 134,217,728 cells. Callers get
  // null both for a grid past the bound and for a failed allocation.
  if (GridBytes(cells * 2.0, sizeof(float)) == 0) return nullptr;
  half = static_cast<size_t>(cells);
  std::unique_ptr<float[]> grid(new (std::nothrow) float[2 * half]);
  if (grid) {
    // The fills are the starting values for the later max and min, and a top left at -1e8 marks a
    // column without material.
    std::fill(grid.get(), grid.get() + half, top);
    std::fill(grid.get() + half, grid.get() + 2 * half, bottom);
  }
  return grid;
}

OneSideResult Written(bool ok) { return ok ? OneSideResult::kWritten : OneSideResult::kWriteFailed; }

}  // namespace

// The grid must be filled by the caller beforehand, as heights are merged with max into what it
// already holds. The return value is the number of rows gone through, smaller than rows when a
// cancel came before the last one.
int32_t BuildZMap(float* grid, Matrix4 m, int32_t columns, int32_t rows) {
  CGridScene scene(m, columns, rows);
  CProgress progress(rows, 10129, 1);
  for (int32_t row = 0; row < rows; ++row) {
    if (scene.AdvanceTo(row)) {
      float* line = grid + static_cast<size_t>(row) * static_cast<size_t>(columns);
      scene.VisitColumns([&](int32_t column, const DepthCrossing* list) {
        if (const DepthCrossing* pair = FirstThickPair(list)) line[column] = std::max(line[column], pair->depth);
      });
    }
    if (progress.Step()) return row + 1;
  }
  return rows;
}

OneSideResult SampleTopGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx,
                            float cy, float cz, const std::string& path, int format) {
  const OneSideGrid g = MakeOneSideGrid(minX, minY, minZ, maxX, maxY, maxZ, cx, cy, cz);
  if (!Usable(g)) return OneSideResult::kNothing;
  size_t half = 0;
  std::unique_ptr<float[]> grid = NewGrid(g.columns * g.rows, -1e8f, 1e8f, half);
  if (!grid) return OneSideResult::kNoMemory;
  const auto columns = static_cast<int32_t>(g.columns), rows = static_cast<int32_t>(g.rows);
  {
    CGridScene scene(g.matrix, columns, rows);
    CProgress progress(rows, 33200, 1);
    for (int32_t row = 0; row < rows; ++row) {
      if (scene.AdvanceTo(row)) {
        float* top = grid.get() + static_cast<size_t>(row) * static_cast<size_t>(columns);
        float* bottom = top + half;
        scene.VisitColumns([&](int32_t column, const DepthCrossing* list) {
          const DepthCrossing* pair = FirstThickPair(list);
          if (pair == nullptr) return;
          top[column] = std::max(top[column], pair->depth);
          // Runs on to the deepest crossing, so gaps between stacked solids are filled: pairs
          // 90-80 and 40-10 give top 90 and bottom 10.
          for (const DepthCrossing* c = pair; c != nullptr; c = c->next) bottom[column] = std::min(bottom[column], c->depth);
        });
      }
      // A cancel ends the sampling only. The rows done so far are still written, and the others
      // stay bare.
      if (progress.Step()) break;
    }
  }
  FreeContourPointBlocks();
  return Written(WriteGridMesh(path, columns, rows, grid.get(), InvertMatrix4(g.matrix, 4), format));
}

int32_t RotaryBinCount(float angularStepDegrees) {
  // Rounded up, so the real step can be finer than asked: 0.7 degrees gives 514.3, hence 515 bins.
  // A zero or negative step gives 0 bins.
  const double n = std::ceil(360.0 / angularStepDegrees);
  return n >= 1.0 && n < 2147483647.0 ? static_cast<int32_t>(n) : 0;
}

// Fills 2n floats, the largest radius of each bin and then the smallest, from contours already
// centred on the axis. Angles are counted in bins, so whole numbers are the sampled directions. A
// bin no edge reaches keeps 0 and 1e8.
void RadialProfile(const SliceContour* contours, float* profile, const float* cosTable, const float* sinTable,
                   float binsPerRadian, int32_t n) {
  float* largest = profile;
  float* smallest = profile + n;
  std::fill(largest, largest + n, 0.0f);
  std::fill(smallest, smallest + n, 1e8f);
  const int32_t h = n / 2;
  // The second remainder brings negative bins back into range: with 360 bins, -2 becomes 358.
  auto wrap = [n](int64_t k) { return static_cast<int32_t>(((k % n) + n) % n); };
  auto take = [&](int32_t bin, float radius) {
    largest[bin] = std::max(largest[bin], radius);
    // Radius 0 stands for no hit and must not pull the smallest radius down.
    if (radius > 0.0f) smallest[bin] = std::min(smallest[bin], radius);
  };
  for (const SliceContour* contour = contours; contour != nullptr; contour = contour->next) {
    const ContourPoint* first = contour->ring;
    if (first == nullptr) continue;
    float previousAngle = 0.0f;
    auto angleOf = [&](const ContourPoint* p, bool isFirst) {
      // A point within 0.01 of the axis has no dependable direction, so it borrows the angle of
      // the point before it.
      if (p->x * p->x + p->y * p->y < 0.0001f) return isFirst ? 0.0f : previousAngle;
      float a = std::atan2(p->y, p->x) * binsPerRadian;
      if (a < 0.0f) a += static_cast<float>(n);
      return a;
    };
    float a0 = angleOf(first, true);
    const float firstAngle = a0;
    const ContourPoint* p0 = first;
    do {
      const ContourPoint* p1 = p0->next != nullptr ? p0->next : first;
      previousAngle = a0;
      // The closing edge reuses the stored angle, so that the ring ends exactly where it began
      // even if the first point lies at the axis.
      const float a1 = p1 == first ? firstAngle : angleOf(p1, false);
      const double lo = std::min(a0, a1), hi = std::max(a0, a1);
      // An edge lying between two directions meets no bin: 10.2 to 10.8 gives 11 and 10 and is
      // skipped.
      if (std::ceil(lo) <= std::floor(hi)) {
        int64_t start, end, step;
        // Seen from the axis a straight edge spans at most half a turn, so a larger difference
        // means it crosses bin 0 and must go the other way round. With 360 bins, 2.5 to 357.5 runs
        // backward through 2, 1, 0, 359 and 358.
        if (a1 > a0 && a1 - a0 <= static_cast<float>(h)) {
          start = static_cast<int64_t>(std::ceil(a0)), end = static_cast<int64_t>(std::floor(a1)), step = 1;
        } else if (a1 > a0) {
          start = static_cast<int64_t>(std::floor(a0)), end = static_cast<int64_t>(std::ceil(a1)) - n, step = -1;
        } else if (a0 - a1 <= static_cast<float>(h)) {
          start = static_cast<int64_t>(std::floor(a0)), end = static_cast<int64_t>(std::ceil(a1)), step = -1;
        } else {
          start = static_cast<int64_t>(std::ceil(a0)), end = static_cast<int64_t>(std::floor(a1)) + n, step = 1;
        }
        const float dx = p1->x - p0->x, dy = p1->y - p0->y;
        const float length2 = dx * dx + dy * dy;
        if ((end - start) * step >= 0) {
          // Too short to give a direction to divide by, so the distance of its first point stands
          // for the edge, in one bin.
          if (length2 < 0.0001f) {
            take(wrap(start), std::sqrt(p0->x * p0->x + p0->y * p0->y));
          } else {
            const float length = std::sqrt(length2);
            const float A = dy / length, B = -dx / length;
            // A and B are the unit normal of the edge's line and c its signed distance from the
            // axis, so the radius at an angle is c / (A cos + B sin). The edge from (5, -1) to (5,
            // 1) has A = 1, B = 0 and c = 5, which gives 5 at bin 0.
            const float c = A * p0->x + B * p0->y;
            // A line through the axis has no single radius at its own angle and adds nothing.
            if (!(std::fabs(c) < 0.0001f)) {
              const int64_t count = std::min<int64_t>((end - start) * step, n);
              for (int64_t s = 0, k = start; s <= count; ++s, k += step) {
                const int32_t bin = wrap(k);
                const float den = A * cosTable[bin] + B * sinTable[bin];
                take(bin, std::fabs(den) < 0.0001f ? 0.0f : c / den);
              }
            }
          }
        }
      }
      a0 = a1;
      p0 = p1;
    } while (p0 != first);
  }
}

OneSideResult SampleRotaryGrid(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float cx,
                               float cy, float cz, float angularStepDegrees, const std::string& path, int format) {
  const OneSideGrid g = MakeOneSideGrid(minX, minY, minZ, maxX, maxY, maxZ, cx, cy, cz);
  if (!Usable(g)) return OneSideResult::kNothing;
  // These bins, not the grid's x columns, become the columns of the mesh; the x columns only serve
  // to trace the outline.
  const int32_t n = RotaryBinCount(angularStepDegrees);
  if (n == 0) return OneSideResult::kNoMemory;
  size_t half = 0;
  std::unique_ptr<float[]> grid = NewGrid(static_cast<double>(n) * g.rows, -1e8f, 1e8f, half);
  if (!grid) return OneSideResult::kNoMemory;
  const auto columns = static_cast<int32_t>(g.columns), rows = static_cast<int32_t>(g.rows);
  const double twoPi = 6.283185307179586;
  const float binsPerRadian = static_cast<float>(n / twoPi);
  std::vector<float> cosTable(static_cast<size_t>(n)), sinTable(static_cast<size_t>(n)),
      profile(2 * static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    cosTable[static_cast<size_t>(k)] = static_cast<float>(std::cos(twoPi * k / n));
    sinTable[static_cast<size_t>(k)] = static_cast<float>(std::sin(twoPi * k / n));
  }
  // Traced points are (depth, column); relative to the axis they are (z / cz, x / cx).
  const float depthOffset = -g.offsetZ, columnOffset = -g.offsetX;
  {
    CGridScene scene(g.matrix, columns, rows);
    CProgress progress(rows, 33200, 1);
    for (int32_t row = 0; row < rows; ++row) {
      if (scene.AdvanceTo(row)) {
        SliceContour* contours = TraceContours(scene.Root(), columns);
        for (SliceContour* c = contours; c != nullptr; c = c->next) {
          ContourPoint* p = c->ring;
          if (p == nullptr) continue;
          do {
            p->x += depthOffset;
            p->y += columnOffset;
            // The walk ends at a null or back at the first point, so each point is shifted once in
            // either form of ring.
            p = p->next;
          } while (p != nullptr && p != c->ring);
        }
        RadialProfile(contours, profile.data(), cosTable.data(), sinTable.data(), binsPerRadian, n);
        // Freed only after RadialProfile has read the points; the profile buffer is reused for the
        // next row.
        FreeContours(contours);
        const size_t at = static_cast<size_t>(row) * static_cast<size_t>(n);
        std::copy(profile.begin(), profile.begin() + n, grid.get() + at);
        std::copy(profile.begin() + n, profile.end(), grid.get() + half + at);
      }
      if (progress.Step()) break;
    }
  }
  FreeContourPointBlocks();
  // The grid holds radii in depth units: the conversion needs radius x cz, so the depth translation of
  // the inverse (which would measure them from the box bottom) goes.
  Matrix4 inverse = InvertMatrix4(g.matrix, 4);
  inverse[14] = 0.0f;
  // Uses the step of the rounded bin count rather than the one asked for, so that the last column
  // meets the first.
  return Written(WriteRotaryGridMesh(path, n, rows, grid.get(), inverse, static_cast<float>(twoPi / n), format));
}

OneSideResult OneSideStl3Axis(const std::string& path, float dx, float dy, int format) {
  Vec3 min, max;
  if (!SolidsBoundingBox(min, max)) return OneSideResult::kNothing;
  return SampleTopGrid(min.x - dx, min.y - dy, min.z, max.x + dx, max.y + dy, max.z, dx, dy, dy, path, format);
}

OneSideResult OneSideStlRotary(const std::string& path, float r, float angularStepDegrees, int format) {
  Vec3 min, max;
  if (!SolidsBoundingBox(min, max)) return OneSideResult::kNothing;
  // The y margins leave the end rows bare, so the mesh can close there. Rounding can put the last
  // row almost two cells below the upper limit, hence 2r above against r below. The cells of 0.1r
  // in x and z are equal, as the radii require.
  return SampleRotaryGrid(min.x - r, min.y - r, min.z, max.x + r, max.y + 2 * r, max.z, 0.1f * r, r, 0.1f * r,
                          angularStepDegrees, path, format);
}
