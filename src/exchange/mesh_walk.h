// What the model's mesh exports (STL and the DXF mesh files) walk alike: the parts of a group, the
// stone of a jewel under its placement, a facet mesh's faces as fans, and a surface's tessellated
// rows as triangles with the end caps of its open directions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/vector_math.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/scene_object.h"
#include "model/block_object.h"
#include "model/surface_object.h"

// The parts of a group that are written, in order: its shown children, or only the first child when
// the group shows its body alone. The children's layers are not looked at.
template <class Write>
void ForEachWrittenPart(CGroupObject* group, Write write) {
  for (CSceneObject* child = group->children; child; child = child->next) {
    if (IsShownState(child->state)) write(child);
    if (group->OnlyBodyShown()) break;
  }
}

// Writes with the top matrix multiplied by m (m applied first), then pops it again.
template <class Write>
void WithPlacement(MatrixStackNode*& top, const Matrix4& m, Write write) {
  MatrixStackNode node;
  node.previous = top;
  node.matrix = MultiplyMatrix4(m, top->matrix);
  top = &node;
  write();
  top = node.previous;
}

// Writes the stone of a jewel under the stone's placement, whatever the stone's own state and layer;
// a cut without a stone in the library writes nothing.
template <class Write>
void WithJewelStone(CSceneObject* jewel, MatrixStackNode*& top, Write write) {
  CSceneObject* stone = jewel;
  Matrix4 placement;
  GetGemFrame(&stone, placement);
  if (!stone) return;
  WithPlacement(top, placement, [&] { write(stone); });
}

// Each face of a mesh as a fan of triangles from its first corner: corners 1, k, k + 1, as indices
// into the mesh's points. A face of fewer than three corners gives none.
template <class Visit>
void ForEachFanTriangle(const CFacetObject& mesh, Visit visit) {
  int64_t at = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const int32_t n = mesh.faceSizes[f];
    const int32_t* c = mesh.faceIndices + at;
    for (int32_t k = 1; k + 1 < n; ++k) visit(c[0], c[k], c[k + 1]);
    at += n > 0 ? n : 0;
  }
}

// The tessellated rows of a surface: rows x cols points, the seams of closed directions made exact.
struct SurfaceRows {
  std::unique_ptr<Vec3[]> points;
  int32_t rows = 0;
  int32_t cols = 0;
  // No rows because the lattice its levels ask for would be too large to hold.
  bool tooLarge = false;

  Vec3* Row(int32_t r) { return points.get() + static_cast<int64_t>(r) * cols; }
  Vec3& At(int32_t r, int32_t c) { return Row(r)[c]; }
};

// A padded net below 4 x 4 (a net of two rows with free ends) gives no rows.
SurfaceRows TessellateRows(const CSurfaceObject& s);

// What the mesh exports (STL and the DXF files) tell the Export command that runs them: the surfaces
// left out since it set the count to 0, because their lattices would be too large to hold; and the
// progress of a run, which the command sets around its writer: the writers step it after each object
// of the list and stop, keeping any earlier file, when it says the user cancelled.
extern int g_meshExportLeftOut;
extern std::function<bool()> g_meshExportStep;  // null: no progress shown
extern bool g_meshExportCancelled;
// Steps the export's progress; true (and the run marked cancelled) when the user cancelled.
bool StepMeshExport();
// "1 surface was left out ..." or "n surfaces were left out ...".
std::string LeftOutSurfacesMessage(int count);

// Each quad of points a = (r, c), b = (r, c + 1), d = (r + 1, c), e = (r + 1, c + 1) gives the
// triangles (a, d, e) and (a, e, b), or (a, e, d) and (a, b, e) when the surface faces the other way
// (facing 0); the points are numbered row by row from 0.
template <class Visit>
void ForEachRowTriangle(const SurfaceRows& rows, int facing, Visit visit) {
  const int32_t H = rows.rows, W = rows.cols;
  for (int32_t r = 0; r + 1 < H; ++r)
    for (int32_t c = 0; c + 1 < W; ++c) {
      const int64_t a = static_cast<int64_t>(r) * W + c, b = a + 1, d = a + W, e = d + 1;
      if (facing) {
        visit(a, d, e);
        visit(a, e, b);
      } else {
        visit(a, e, d);
        visit(a, b, e);
      }
    }
}

// The end caps of a surface's open directions: the last and the first column when v is open, the
// first and the last row when u is open. Each goes to cap(n, points) in the order the facing gives
// it (reversed when facing is 0); the facing turns between the caps and is left as the last cap had.
template <class Cap>
void ForEachSurfaceCap(SurfaceRows& rows, const CSurfaceObject& surface, int& facing, Cap cap) {
  const int32_t H = rows.rows, W = rows.cols;
  auto facingCap = [&](int32_t n, Vec3* points) {
    if (!facing)
      for (int32_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(points[i], points[j]);
    cap(n, points);
  };
  if (!surface.vClosed) {
    std::vector<Vec3> column(static_cast<size_t>(H));
    for (int32_t r = 0; r < H; ++r) column[static_cast<size_t>(r)] = rows.At(r, W - 1);
    facingCap(H, column.data());
    facing = !facing;
    for (int32_t r = 0; r < H; ++r) column[static_cast<size_t>(r)] = rows.At(r, 0);
    facingCap(H, column.data());
    facing = !facing;
  }
  if (!surface.uClosed) {
    facingCap(W, rows.Row(0));
    facing = !facing;
    facingCap(W, rows.Row(H - 1));
  }
}

// A block's closed shell as the mesh exports write it: the tessellated rows of its side surfaces,
// each with the facing its normal sign gives, where a contour's wall and edges meet on the same
// points; and the contours of its two end faces (back, then front), the first and the last rows of
// each contour's surfaces without their repeated first points, the back ones reversed when the
// first side surface faces inwards (negative normal sign), the front ones when it faces outwards.
// Without a side surface, or with an unpaired outline, there are no end faces.
struct BlockShell {
  struct Side {
    SurfaceRows rows;
    int facing = 1;
  };
  std::vector<Side> sides;
  std::vector<std::vector<Vec3>> ends[2];
};
BlockShell BuildBlockShell(const CBlockObject& block);
