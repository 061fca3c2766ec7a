/*
 * Writes the shown objects of a list as an STL file, ASCII or binary, through a temporary file
 * that stands in for the target until the run ends. Each object is broken down by its type, groups
 * and jewels by recursion, until single triangles reach WriteModelStlFacet, which places, rounds,
 * filters and formats them. Placements travel on a matrix stack whose top is applied to each
 * corner. Write errors do not stop the walk; they set a flag that decides at the end whether the
 * file counts as written.
 */
#include "exchange/stl_export.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/layer_table.h"
#include "exchange/facet_writer.h"
#include "exchange/mesh_walk.h"
#include "kernel/triangulate.h"
#include "model/block_object.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/surface_object.h"
#include "platform/safe_file.h"

// The bottom node of each format's matrix stack, set to the identity when a run starts; the nodes
// above it live in WithPlacement's stack frames.
MatrixStackNode g_stlAsciiMatrixBottom;
MatrixStackNode g_stlBinaryMatrixBottom;

namespace {

// One export: its file, format, facet count, matrix stack and the orientation of the surface in
// progress.
struct ModelStlExport {
  std::FILE* file = nullptr;
  bool binary = false;
  // Once set it stays set, so one check after the last write covers the whole run.
  bool failed = false;
  // Counted for binary only, where the header needs it; dropped triangles are not in it.
  uint32_t facetCount = 0;
  MatrixStackNode* top = nullptr;
  // 1 keeps the corner order, 0 turns it. ForEachSurfaceCap flips it between caps, so
  // WriteSurfaceTriangles sets it afresh for each surface.
  int orientation = 1;

  void Write(const void* bytes, size_t n) {
    if (!WriteAllBytes(file, bytes, n)) failed = true;
  }

  void WriteObjectTriangles(CSceneObject* object);
  void WriteFacetMeshTriangles(const CFacetObject& mesh);
  void WriteSurfaceTriangles(const CSurfaceObject& surface, bool caps);
  void WriteBlockTriangles(const CBlockObject& block);
  void WriteTriangulated(const std::vector<std::vector<Vec3>>& contours);
  void WriteModelStlFacet(Vec3 p1, Vec3 p2, Vec3 p3);
};

// The nearest multiple of 0.0001.
float RoundToGrid(float c) {
  // For example 1.23456 becomes 12345.6, then 12346 after adding 0.5 and taking the floor, and so
  // 1.2346.
  return static_cast<float>(std::floor(static_cast<double>(c) * static_cast<double>(10000.0f) + 0.5) * 0.0001);
}

double SquaredLength(Vec3 v) {
  return static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z;
}

void ModelStlExport::WriteModelStlFacet(Vec3 p1, Vec3 p2, Vec3 p3) {
  Vec3 corners[3] = {p1, p2, p3};
  // Corners are placed first and rounded after, so the grid is that of the written coordinates,
  // and triangles sharing a point under the same matrix still share it. The normal below comes
  // from these rounded corners.
  for (Vec3& p : corners) {
    TransformPointInPlace(p, top->matrix);
    p = Vec3(RoundToGrid(p.x), RoundToGrid(p.y), RoundToGrid(p.z));
  }
  const Vec3 e1 = SubtractVec3(corners[1], corners[0]);
  const Vec3 e2 = SubtractVec3(corners[2], corners[0]);
  // Rounding can merge corners of a tiny triangle; one whose second or third corner falls on the
  // first is dropped.
  if (SquaredLength(e1) < 1e-16 || SquaredLength(e2) < 1e-16) return;
  // The cross product in double precision: in floats a long thin facet's normal turns aside from
  // the one its corners give.
  const double nx = double(e1.y) * e2.z - double(e1.z) * e2.y;
  const double ny = double(e1.z) * e2.x - double(e1.x) * e2.z;
  const double nz = double(e1.x) * e2.y - double(e1.y) * e2.x;
  const double squared = nx * nx + ny * ny + nz * nz;
  // Catches what the edge test cannot: second and third corners that coincide, or three corners in
  // line, give a zero cross product.
  if (squared < 1e-16) return;
  const double scale = squared > 1e-10 ? 1.0 / std::sqrt(squared) : 1.0;
  const Vec3 normal(static_cast<float>(nx * scale), static_cast<float>(ny * scale), static_cast<float>(nz * scale));
  if (binary) {
    uint8_t record[kStlBinaryFacetSize];
    PackStlBinaryFacet(record, normal, corners);
    Write(record, sizeof record);
    ++facetCount;
  } else {
    char text[kStlAsciiFacetCapacity];
    Write(text, FormatStlAsciiFacet(text, normal, corners, "\r\n"));
  }
}

void ModelStlExport::WriteObjectTriangles(CSceneObject* object) {
  // Groups and jewels hand their parts back to this method, so nested groups and stones are
  // resolved at any depth.
  auto write = [this](CSceneObject* part) { WriteObjectTriangles(part); };
  switch (object->TypeCode()) {
    case kTypeSurface: WriteSurfaceTriangles(static_cast<const CSurfaceObject&>(*object), true); break;
    case kTypeFacet: WriteFacetMeshTriangles(static_cast<const CFacetObject&>(*object)); break;
    case kTypeBlock: WriteBlockTriangles(static_cast<const CBlockObject&>(*object)); break;
    // The parts of a Boolean object as they are: no CSG is evaluated here.
    case kTypeGroup: ForEachWrittenPart(static_cast<CGroupObject*>(object), write); break;
    case kTypeJewel: WithJewelStone(object, top, write); break;
    default: break;  // curves, T-lines: no solid of their own
  }
}

// A block is the closed shell of its walls and edges (the side surfaces, without caps) and its two
// end faces, under its placement.
void ModelStlExport::WriteBlockTriangles(const CBlockObject& block) {
  WithPlacement(top, block.placement, [&] {
    BlockShell shell = BuildBlockShell(block);
    for (const BlockShell::Side& side : shell.sides) {
      // A refused side is counted but has 0 rows, so the loop below visits nothing for it and its
      // null points are never read.
      if (side.rows.tooLarge) ++g_meshExportLeftOut;
      const Vec3* points = side.rows.points.get();
      ForEachRowTriangle(side.rows, side.facing,
                         [&](int64_t i, int64_t j, int64_t k) { WriteModelStlFacet(points[i], points[j], points[k]); });
    }
    WriteTriangulated(shell.ends[0]);
    WriteTriangulated(shell.ends[1]);
  });
}

// Passes all contours of one end face in a single call; starts points into the caller's vectors,
// which must stay unchanged until the call returns.
void ModelStlExport::WriteTriangulated(const std::vector<std::vector<Vec3>>& contours) {
  std::vector<int32_t> counts;
  std::vector<const Vec3*> starts;
  for (const std::vector<Vec3>& c : contours) {
    counts.push_back(static_cast<int32_t>(c.size()));
    starts.push_back(c.data());
  }
  TriangulatePolygons(static_cast<int32_t>(contours.size()), counts.data(), starts.data(),
                      [this](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
                        WriteModelStlFacet(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3));
                      });
}

void ModelStlExport::WriteFacetMeshTriangles(const CFacetObject& mesh) {
  ForEachFanTriangle(mesh, [&](int32_t i, int32_t j, int32_t k) {
    WriteModelStlFacet(mesh.points[i], mesh.points[j], mesh.points[k]);
  });
}

void ModelStlExport::WriteSurfaceTriangles(const CSurfaceObject& s, bool caps) {
  orientation = s.normalSign >= 0 ? 1 : 0;
  SurfaceRows rows = TessellateRows(s);
  // Only a lattice that is too large is counted; a net too small to give rows is passed over
  // without a count.
  if (rows.tooLarge) ++g_meshExportLeftOut;
  if (!rows.points) return;
  const Vec3* points = rows.points.get();
  ForEachRowTriangle(rows, orientation,
                     [&](int64_t i, int64_t j, int64_t k) { WriteModelStlFacet(points[i], points[j], points[k]); });
  if (!caps) return;
  // The caps must come after the row triangles, because a turned end row is reversed in place
  // inside the lattice. With both directions open and orientation 1, the last column and first row
  // keep their order, while the first column and last row are reversed.
  ForEachSurfaceCap(rows, s, orientation, [this](int32_t n, const Vec3* contour) {
    TriangulatePolygons(1, &n, &contour,
                        [this](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                               float z3) { WriteModelStlFacet(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3)); });
  });
}

bool ExportModelStl(CSceneObject* first, const std::string& path, bool binary, MatrixStackNode& bottom) {
  ModelStlExport out;
  out.binary = binary;
  // Both formats are written in binary mode: the ASCII records carry their own "\r\n".
  ReplacementFile replacement(path);
  if (replacement.IsOpen()) out.file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (!out.file) return false;
  if (binary) {
    uint8_t header[kStlBinaryHeaderSize];
    // The count is 0 for now: how many triangles survive the filter is known only after the walk.
    FillStlBinaryHeader(header, 0);
    out.Write(header, sizeof header);
  } else {
    out.Write("solid Orvanite\r\n", 16);
  }
  bottom.matrix = kIdentityMatrix;
  out.top = &bottom;
  for (CSceneObject* object = first; object; object = object->next) {
    // Layers are tested here only, for the objects of the list itself; the parts of a group are
    // tested by state alone.
    if (IsShownState(object->state) && IsLayerVisible(object->layer)) out.WriteObjectTriangles(object);
    if (StepMeshExport()) break;
  }
  if (g_meshExportCancelled) return FinishTemporaryFile(out.file, false, replacement);
  if (binary) {
    uint8_t count[4];
    PutLe32(count, out.facetCount);
    // In binary STL the facet count follows the 80-byte header, so it is written over the 0 put
    // there at the start.
    if (std::fseek(out.file, 80, SEEK_SET) != 0) out.failed = true;
    else out.Write(count, sizeof count);
  } else {
    out.Write("endsolid\r\n", 10);
  }
  // Flushing first brings out errors of bytes still in the buffer, such as a full disk, before the
  // result is decided.
  const bool written = !out.failed && std::fflush(out.file) == 0 && !std::ferror(out.file);
  return FinishTemporaryFile(out.file, written, replacement);
}

}  // namespace

bool WriteStlAscii(CSceneObject* first, const std::string& path) {
  return ExportModelStl(first, path, false, g_stlAsciiMatrixBottom);
}

bool WriteStlBinary(CSceneObject* first, const std::string& path) {
  return ExportModelStl(first, path, true, g_stlBinaryMatrixBottom);
}
