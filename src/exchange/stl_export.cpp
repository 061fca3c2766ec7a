#include "exchange/stl_export.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/layer_table.h"
#include "exchange/facet_writer.h"
#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "kernel/triangulate.h"
#include "model/facet_object.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/surface_object.h"
#include "platform/safe_file.h"

MatrixStackNode g_stlAsciiMatrixBottom;
MatrixStackNode g_stlBinaryMatrixBottom;

namespace {

// One export: its file, format, facet count, matrix stack and the orientation of the surface in
// progress.
struct ModelStlExport {
  std::FILE* file = nullptr;
  bool binary = false;
  bool failed = false;
  uint32_t facetCount = 0;
  MatrixStackNode* top = nullptr;
  int orientation = 1;

  void Write(const void* bytes, size_t n) {
    if (!WriteAllBytes(file, bytes, n)) failed = true;
  }

  void WriteObjectTriangles(CSceneObject* object);
  void WriteGroupTriangles(CGroupObject* group);
  void WriteJewelTriangles(CSceneObject* jewel);
  void WriteFacetMeshTriangles(const CFacetObject& mesh);
  void WriteSurfaceTriangles(const CSurfaceObject& surface);
  void WriteSurfaceQuad(const Vec3* row, const Vec3* nextRow, int32_t c);
  void WriteCapPolygon(int32_t n, Vec3* points);
  void WriteModelStlFacet(Vec3 p1, Vec3 p2, Vec3 p3);
};

// The nearest multiple of 0.0001.
float RoundToGrid(float c) {
  return static_cast<float>(std::floor(static_cast<double>(c) * static_cast<double>(10000.0f) + 0.5) * 0.0001);
}

double SquaredLength(Vec3 v) {
  return static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y + static_cast<double>(v.z) * v.z;
}

void ModelStlExport::WriteModelStlFacet(Vec3 p1, Vec3 p2, Vec3 p3) {
  Vec3 corners[3] = {p1, p2, p3};
  for (Vec3& p : corners) {
    TransformPointInPlace(p, top->matrix);
    p = Vec3(RoundToGrid(p.x), RoundToGrid(p.y), RoundToGrid(p.z));
  }
  const Vec3 e1 = SubtractVec3(corners[1], corners[0]);
  const Vec3 e2 = SubtractVec3(corners[2], corners[0]);
  if (SquaredLength(e1) < 1e-16 || SquaredLength(e2) < 1e-16) return;
  const Vec3 n = CrossVec3(e1, e2);
  if (SquaredLength(n) < 1e-16) return;
  const Vec3 normal = n.Normalized();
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
  switch (object->TypeCode()) {
    case kTypeSurface: WriteSurfaceTriangles(static_cast<const CSurfaceObject&>(*object)); break;
    case kTypeFacet: WriteFacetMeshTriangles(static_cast<const CFacetObject&>(*object)); break;
    case kTypeGroup: WriteGroupTriangles(static_cast<CGroupObject*>(object)); break;
    case kTypeJewel: WriteJewelTriangles(object); break;
    default: break;  // curves, blocks, T-lines: no solid of their own here
  }
}

void ModelStlExport::WriteGroupTriangles(CGroupObject* group) {
  // Children's layers are not looked at: a shown group is written with all its shown parts.
  for (CSceneObject* child = group->children; child; child = child->next) {
    if (IsShownState(child->state)) WriteObjectTriangles(child);
    if (group->OnlyBodyShown()) break;
  }
}

void ModelStlExport::WriteJewelTriangles(CSceneObject* jewel) {
  CSceneObject* stone = jewel;
  Matrix4 placement;
  GetGemFrame(&stone, placement);
  if (!stone) return;
  MatrixStackNode node;
  node.previous = top;
  node.matrix = MultiplyMatrix4(placement, top->matrix);
  top = &node;
  WriteObjectTriangles(stone);  // whatever the stone's own state and layer
  top = node.previous;
}

void ModelStlExport::WriteFacetMeshTriangles(const CFacetObject& mesh) {
  int64_t at = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    const int32_t n = mesh.faceSizes[f];
    const int32_t* c = mesh.faceIndices + at;
    for (int32_t k = 1; k + 1 < n; ++k) WriteModelStlFacet(mesh.points[c[0]], mesh.points[c[k]], mesh.points[c[k + 1]]);
    at += n > 0 ? n : 0;
  }
}

void ModelStlExport::WriteSurfaceQuad(const Vec3* row, const Vec3* nextRow, int32_t c) {
  if (orientation) {
    WriteModelStlFacet(row[c], nextRow[c], nextRow[c + 1]);
    WriteModelStlFacet(row[c], nextRow[c + 1], row[c + 1]);
  } else {
    WriteModelStlFacet(row[c], nextRow[c + 1], nextRow[c]);
    WriteModelStlFacet(row[c], row[c + 1], nextRow[c + 1]);
  }
}

void ModelStlExport::WriteCapPolygon(int32_t n, Vec3* points) {
  if (orientation == 0) {
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) std::swap(points[i], points[j]);
  }
  const Vec3* contour = points;
  TriangulatePolygons(1, &n, &contour,
                      [this](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
                        WriteModelStlFacet(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3));
                      });
}

void ModelStlExport::WriteSurfaceTriangles(const CSurfaceObject& s) {
  orientation = s.normalSign >= 0 ? 1 : 0;
  std::unique_ptr<Vec3[]> grid, lattice, su, sv;
  int32_t nR = 0, nC = 0, R = 0, C = 0;
  BuildSurfaceGrid(s.points.data(), s.rows, s.cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree,
                   s.vClosed, grid, nR, nC);
  if (!grid) return;
  TessellateSurface(BsplineBasis, grid.get(), nR, nC, lattice, su, sv, R, C, s.uLevel, s.vLevel, false);
  if (!lattice || R < 1 || C < 1) return;
  auto row = [&](int32_t r) { return lattice.get() + static_cast<int64_t>(r) * C; };
  if (s.uClosed)
    for (int32_t c = 0; c < C; ++c) row(R - 1)[c] = row(0)[c];
  if (s.vClosed)
    for (int32_t r = 0; r < R; ++r) row(r)[C - 1] = row(r)[0];
  for (int32_t r = 0; r + 1 < R; ++r)
    for (int32_t c = 0; c + 1 < C; ++c) WriteSurfaceQuad(row(r), row(r + 1), c);

  if (!s.vClosed) {
    std::unique_ptr<Vec3[]> column(new Vec3[static_cast<size_t>(R)]);
    for (int32_t r = 0; r < R; ++r) column[static_cast<size_t>(r)] = row(r)[C - 1];
    WriteCapPolygon(R, column.get());
    orientation = !orientation;
    for (int32_t r = 0; r < R; ++r) column[static_cast<size_t>(r)] = row(r)[0];
    WriteCapPolygon(R, column.get());
    orientation = !orientation;
  }
  if (!s.uClosed) {
    WriteCapPolygon(C, row(0));
    orientation = !orientation;
    WriteCapPolygon(C, row(R - 1));
  }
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
    FillStlBinaryHeader(header, 0);
    out.Write(header, sizeof header);
  } else {
    out.Write("solid Orvanite\r\n", 16);
  }
  bottom.matrix = kIdentityMatrix;
  out.top = &bottom;
  for (CSceneObject* object = first; object; object = object->next) {
    if (IsShownState(object->state) && IsLayerVisible(object->layer)) out.WriteObjectTriangles(object);
  }
  if (binary) {
    uint8_t count[4];
    PutLe32(count, out.facetCount);
    if (std::fseek(out.file, 80, SEEK_SET) != 0) out.failed = true;
    else out.Write(count, sizeof count);
  } else {
    out.Write("endsolid\r\n", 10);
  }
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
