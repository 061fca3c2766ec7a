// Height grid to closed mesh.
#include "manufacturing/grid_mesh.h"

#include <cmath>

#include "exchange/facet_writer.h"

namespace {

// Turns a grid of top and bottom heights into triangles and sends them to a facet writer. The two
// Emit functions differ in how they place a corner and decide whether it has material; each hands
// that rule as a lambda to EmitCells, which gathers four corners per cell for EmitCell. The Write
// functions wrap the same emitters between opening, header, trailer and closing of a file, using
// the shared g_currentFacetWriter.
void Facet(CFacetWriter& w, const Vec3& a, const Vec3& b, const Vec3& c) {
  w.WriteFacet(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

// The facets of one cell from its top points T and bottom points L (corners 1 to 4 at 0 to 3).
void EmitCell(CFacetWriter& w, const Vec3 T[4], const Vec3 L[4], const bool valid[4]) {
  // Corners 1 and 2 lie on row j, 3 and 4 on the next, with 2 and 4 one column on; corner k sets
  // bit k - 1. Corners 1, 2 and 4 give 1 + 2 + 8 = 11. In the cases below, tops run anticlockwise
  // seen from above and bottoms clockwise, so that facets face out of the material; keep the order
  // of the points.
  const int mask = (valid[0] ? 1 : 0) | (valid[1] ? 2 : 0) | (valid[2] ? 4 : 0) | (valid[3] ? 8 : 0);
  const Vec3 &T1 = T[0], &T2 = T[1], &T3 = T[2], &T4 = T[3];
  const Vec3 &L1 = L[0], &L2 = L[1], &L3 = L[2], &L4 = L[3];
  switch (mask) {
    case 15:
      Facet(w, T1, T2, T3), Facet(w, T3, T2, T4), Facet(w, L1, L3, L2), Facet(w, L3, L4, L2);
      break;
    case 7:  // 1, 2, 3
      // Three corners make half a cell, and the last two facets are the wall along its diagonal,
      // facing the bare corner.
      Facet(w, T1, T2, T3), Facet(w, L1, L3, L2), Facet(w, T3, T2, L3), Facet(w, L3, T2, L2);
      break;
    case 11:  // 1, 2, 4
      Facet(w, T1, T2, T4), Facet(w, L1, L4, L2), Facet(w, T1, T4, L1), Facet(w, L1, T4, L4);
      break;
    case 13:  // 1, 3, 4
      Facet(w, T1, T4, T3), Facet(w, L1, L3, L4), Facet(w, T1, L1, T4), Facet(w, L1, L4, T4);
      break;
    case 14:  // 2, 3, 4
      Facet(w, T3, T2, T4), Facet(w, L3, L4, L2), Facet(w, T3, L3, T2), Facet(w, L3, L2, T2);
      break;
    case 3:  // 1, 2
      // With two neighbouring corners the material ends on their shared edge, so this cell adds
      // only the wall there. The surface itself comes from the cell on the other side.
      Facet(w, T1, T2, L1), Facet(w, L1, T2, L2);
      break;
    case 5:  // 1, 3
      Facet(w, T3, T1, L3), Facet(w, L3, T1, L1);
      break;
    case 10:  // 2, 4
      Facet(w, T2, T4, L2), Facet(w, L2, T4, L4);
      break;
    case 12:  // 3, 4
      Facet(w, T4, T3, L4), Facet(w, L4, T3, L3);
      break;
    default:  // none, one corner, or a diagonal pair
      break;
  }
}

template <typename CornerFunction>
void EmitCells(CFacetWriter& w, int32_t columns, int32_t rows, bool wrap, CornerFunction corner) {
  if (columns <= 0 || rows <= 1) return;
  // Ten flat columns make nine cells, 0 to 8; wrapped, the tenth joins column 9 back to column 0.
  // Walls arise only inside cells, so material on an open border of the grid gets none.
  const int32_t lastColumn = wrap ? columns - 1 : columns - 2;
  for (int32_t j = 0; j + 1 < rows; ++j)
    for (int32_t i = 0; i <= lastColumn; ++i) {
      const int32_t i2 = wrap ? (i + 1) % columns : i + 1;
      Vec3 T[4], L[4];
      bool valid[4];
      corner(i, j, T[0], L[0], valid[0]);
      corner(i2, j, T[1], L[1], valid[1]);
      corner(i, j + 1, T[2], L[2], valid[2]);
      corner(i2, j + 1, T[3], L[3], valid[3]);
      EmitCell(w, T, L, valid);
    }
}

bool WriteThrough(const std::string& path, int formatIndex, auto emit) {
  g_currentFacetWriter = FacetWriterForFormat(formatIndex);
  // A format without a writer falls back to format 1. The choice is made before the file is
  // opened.
  if (g_currentFacetWriter == nullptr) g_currentFacetWriter = FacetWriterForFormat(1);
  if (!OpenFacetFile(path)) return false;
  g_currentFacetWriter->WriteHeader();
  emit(*g_currentFacetWriter);
  g_currentFacetWriter->WriteTrailer();
  return CloseFacetFile();
}

}  // namespace

void EmitGridMesh(CFacetWriter& writer, int32_t columns, int32_t rows, const float* grid, const Matrix4& m) {
  const size_t half = static_cast<size_t>(columns) * static_cast<size_t>(rows > 0 ? rows : 0);
  EmitCells(writer, columns, rows, false, [&](int32_t i, int32_t j, Vec3& t, Vec3& l, bool& valid) {
    const size_t at = static_cast<size_t>(j) * static_cast<size_t>(columns) + static_cast<size_t>(i);
    const float c = static_cast<float>(i), r = static_cast<float>(j);
    t = TransformPoint(Vec3(c, r, grid[at]), m);
    l = TransformPoint(Vec3(c, r, grid[half + at]), m);
    // Bare corners are marked by a hugely negative top: -1e8 at a depth cell of 0.05 becomes about
    // -5,000,000, far below the limit.
    valid = t.z > -10000.0f;
  });
}

void EmitRotaryGridMesh(CFacetWriter& writer, int32_t columns, int32_t rows, const float* grid, const Matrix4& m,
                        float angularStep) {
  const size_t half = static_cast<size_t>(columns) * static_cast<size_t>(rows > 0 ? rows : 0);
  EmitCells(writer, columns, rows, true, [&](int32_t i, int32_t j, Vec3& t, Vec3& l, bool& valid) {
    const size_t at = static_cast<size_t>(j) * static_cast<size_t>(columns) + static_cast<size_t>(i);
    const float c = static_cast<float>(i), r = static_cast<float>(j);
    const Vec3 top = TransformPoint(Vec3(c, r, grid[at]), m);
    const Vec3 bottom = TransformPoint(Vec3(c, r, grid[half + at]), m);
    // Tested on the radius before the turn, since afterwards z is only one component of it.
    valid = top.z > 0.01f;
    const float a = c * angularStep;
    const float s = std::sin(a), co = std::cos(a);
    // At angle 0 columns run along x, rows along y and the radius along z, just as in the flat
    // form, so the same facet order faces outward here.
    t = Vec3(top.z * s, top.y, top.z * co);
    l = Vec3(bottom.z * s, bottom.y, bottom.z * co);
  });
}

bool WriteGridMesh(const std::string& path, int32_t columns, int32_t rows, const float* grid, Matrix4 m,
                   int formatIndex) {
  return WriteThrough(path, formatIndex,
                      [&](CFacetWriter& w) { EmitGridMesh(w, columns, rows, grid, m); });
}

bool WriteRotaryGridMesh(const std::string& path, int32_t columns, int32_t rows, const float* grid, Matrix4 m,
                         float angularStep, int formatIndex) {
  return WriteThrough(path, formatIndex,
                      [&](CFacetWriter& w) { EmitRotaryGridMesh(w, columns, rows, grid, m, angularStep); });
}
