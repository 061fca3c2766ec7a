#include "exchange/dxf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/layer_table.h"
#include "exchange/mesh_walk.h"
#include "kernel/bspline.h"
#include "kernel/triangulate.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/group_object.h"
#include "model/surface_object.h"
#include "platform/safe_file.h"

namespace {

// The text of one file. The formats below end their lines in a bare '\n'; each becomes CR LF on
// the way out, as a file opened in text mode writes them elsewhere.
class DxfText {
 public:
  explicit DxfText(std::FILE* file) : file_(file) { buffer_.reserve(kFlushSize + 512); }

  void Put(const char* text) {
    for (const char* c = text; *c; ++c) {
      if (*c == '\n') buffer_.push_back('\r');
      buffer_.push_back(*c);
    }
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (n < 0 || static_cast<size_t>(n) >= sizeof line) failed_ = true;  // never with these formats
    Put(line);
  }
  // The lines "code" and "%8.3f" of v.
  void CodeAndFixed3(int code, double v) {
    char text[96];
    size_t n = 0;
    for (char c : std::to_string(code)) text[n++] = c;
    text[n++] = '\r';
    text[n++] = '\n';
    n += FormatFixed3(v, text + n);
    text[n++] = '\r';
    text[n++] = '\n';
    buffer_.append(text, n);
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // False when any write failed.
  bool Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
    return !failed_;
  }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

double D(float f) { return static_cast<double>(f); }

// The points of a curve at its level, from its control polygon built with the given closedness.
std::vector<Vec3> CurvePoints(const CCurveObject& curve, int32_t closed) {
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(curve.pointCount(), curve.points.data(), curve.startFree, curve.endFree, closed, n, polygon);
  if (!polygon) return {};
  ComputeCurvePoints(polygon.get(), n, points, count, curve.level);
  if (!points || count < 1) return {};
  return std::vector<Vec3>(points.get(), points.get() + count);
}

enum class MeshStyle { kFaces, kPolyface };

// One file of the 3DFace or the PolyLine writer: the matrix stack, the running object number and
// the facing of the surface being written.
class DxfMeshWriter {
 public:
  DxfMeshWriter(DxfText& out, MeshStyle style, MatrixStackNode& bottom) : out_(out), style_(style), top_(&bottom) {
    bottom.matrix = kIdentityMatrix;
  }

  void WriteObject(CSceneObject* object);
  int32_t number = 1;

 private:
  void WriteFacetMesh(const CFacetObject& mesh);
  void WriteSurface(const CSurfaceObject& surface, bool caps);
  // The lattice's triangles with the facing in force (no caps); a lattice too large to hold counts
  // as left out.
  void WriteRows(const SurfaceRows& rows);
  void WriteBlock(const CBlockObject& block);
  void WriteEndFace(std::vector<std::vector<Vec3>>& contours);
  void WriteTriangulated(int32_t contours, const int32_t* counts, const Vec3* const* points);
  void WriteTriangle(Vec3 a, Vec3 b, Vec3 c);
  void WriteCorner(int k, Vec3 p);
  void WritePolyfaceHeader(int64_t vertices, int64_t faces);
  void WritePolyfaceVertex(Vec3 p);
  void WritePolyfaceFace(int64_t a, int64_t b, int64_t c);
  void WritePolyfaceEnd();

  DxfText& out_;
  MeshStyle style_;
  MatrixStackNode* top_;
  int facing_ = 1;
};

void DxfMeshWriter::WriteObject(CSceneObject* object) {
  // The parts of a group go on the group's number.
  auto write = [this](CSceneObject* part) { WriteObject(part); };
  switch (object->TypeCode()) {
    case kTypeSurface: WriteSurface(static_cast<const CSurfaceObject&>(*object), true); break;
    case kTypeFacet: WriteFacetMesh(static_cast<const CFacetObject&>(*object)); break;
    case kTypeGroup: ForEachWrittenPart(static_cast<CGroupObject*>(object), write); break;
    case kTypeJewel: WithJewelStone(object, top_, write); break;
    case kTypeBlock:
      if (style_ == MeshStyle::kPolyface) WriteBlock(static_cast<const CBlockObject&>(*object));
      break;
    default: break;  // curves and T-lines have no faces
  }
}

void DxfMeshWriter::WriteCorner(int k, Vec3 p) {
  out_.CodeAndFixed3(10 + k, D(p.x));
  out_.CodeAndFixed3(20 + k, D(p.y));
  out_.CodeAndFixed3(30 + k, D(p.z));
}

void DxfMeshWriter::WriteTriangle(Vec3 a, Vec3 b, Vec3 c) {
  out_.Format("0\n3DFACE\n8\n%d\n", number);
  const Vec3 corners[3] = {TransformPoint(a, top_->matrix), TransformPoint(b, top_->matrix),
                           TransformPoint(c, top_->matrix)};
  for (int k = 0; k < 3; ++k) WriteCorner(k, corners[k]);
  WriteCorner(3, corners[2]);  // a triangle repeats its third corner as the fourth
}

void DxfMeshWriter::WritePolyfaceHeader(int64_t vertices, int64_t faces) {
  out_.Format("0\nPOLYLINE\n8\n%d\n66\n1\n70\n64\n71\n%lld\n72\n%lld\n", number, static_cast<long long>(vertices),
              static_cast<long long>(faces));
}

void DxfMeshWriter::WritePolyfaceVertex(Vec3 p) {
  out_.Format("0\nVERTEX\n8\n%d\n", number);
  WriteCorner(0, TransformPoint(p, top_->matrix));
  out_.Put("70\n192\n");
}

void DxfMeshWriter::WritePolyfaceFace(int64_t a, int64_t b, int64_t c) {
  out_.Format("0\nVERTEX\n8\n%d\n10\n0\n20\n0\n30\n0\n70\n128\n71\n%lld\n72\n%lld\n73\n%lld\n", number,
              static_cast<long long>(a), static_cast<long long>(b), static_cast<long long>(c));
}

void DxfMeshWriter::WritePolyfaceEnd() { out_.Format("0\nSEQEND\n8\n%d\n", number); }

void DxfMeshWriter::WriteFacetMesh(const CFacetObject& mesh) {
  const int32_t* sizes = mesh.faceSizes;
  if (style_ == MeshStyle::kFaces) {
    ForEachFanTriangle(
        mesh, [&](int32_t i, int32_t j, int32_t k) { WriteTriangle(mesh.points[i], mesh.points[j], mesh.points[k]); });
    return;
  }
  // The header's face count is the number of fan triangles that follow: a face of fewer than three
  // corners adds none (rather than a negative count).
  int64_t triangles = 0;
  for (int32_t f = 0; f < mesh.faceCount; ++f)
    if (sizes[f] > 2) triangles += sizes[f] - 2;
  WritePolyfaceHeader(mesh.pointCount(), triangles);
  for (const Vec3& p : mesh.points) WritePolyfaceVertex(p);
  ForEachFanTriangle(mesh, [&](int32_t i, int32_t j, int32_t k) {
    WritePolyfaceFace(int64_t{i} + 1, int64_t{j} + 1, int64_t{k} + 1);
  });
  WritePolyfaceEnd();
}

void DxfMeshWriter::WriteSurface(const CSurfaceObject& surface, bool caps) {
  facing_ = surface.normalSign >= 0 ? 1 : 0;
  SurfaceRows rows = TessellateRows(surface);
  WriteRows(rows);
  if (caps && rows.points)
    ForEachSurfaceCap(rows, surface, facing_,
                      [this](int32_t n, const Vec3* contour) { WriteTriangulated(1, &n, &contour); });
}

void DxfMeshWriter::WriteRows(const SurfaceRows& rows) {
  if (rows.tooLarge) ++g_meshExportLeftOut;
  if (!rows.points) return;
  const int32_t H = rows.rows, W = rows.cols;
  const Vec3* points = rows.points.get();
  if (style_ == MeshStyle::kFaces) {
    ForEachRowTriangle(rows, facing_,
                       [&](int64_t i, int64_t j, int64_t k) { WriteTriangle(points[i], points[j], points[k]); });
  } else {
    WritePolyfaceHeader(static_cast<int64_t>(W) * H, (2 * static_cast<int64_t>(W) - 2) * (H - 1));
    for (int64_t i = 0; i < static_cast<int64_t>(W) * H; ++i) WritePolyfaceVertex(points[i]);
    ForEachRowTriangle(rows, facing_,
                       [&](int64_t i, int64_t j, int64_t k) { WritePolyfaceFace(i + 1, j + 1, k + 1); });
    WritePolyfaceEnd();
  }
}

void DxfMeshWriter::WriteTriangulated(int32_t contours, const int32_t* counts, const Vec3* const* points) {
  TriangulatePolygons(contours, counts, points,
                      [this](float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3) {
                        WriteTriangle(Vec3(x1, y1, z1), Vec3(x2, y2, z2), Vec3(x3, y3, z3));
                      });
}

void DxfMeshWriter::WriteEndFace(std::vector<std::vector<Vec3>>& contours) {
  std::vector<int32_t> counts;
  std::vector<const Vec3*> starts;
  for (const std::vector<Vec3>& c : contours) {
    counts.push_back(static_cast<int32_t>(c.size()));
    starts.push_back(c.data());
  }
  WriteTriangulated(static_cast<int32_t>(contours.size()), counts.data(), starts.data());
}

void DxfMeshWriter::WriteBlock(const CBlockObject& block) {
  WithPlacement(top_, block.placement, [&] {
    BlockShell shell = BuildBlockShell(block);
    for (const BlockShell::Side& side : shell.sides) {
      facing_ = side.facing;
      WriteRows(side.rows);
    }
    WriteEndFace(shell.ends[0]);
    WriteEndFace(shell.ends[1]);
  });
}

void WriteDxfPolylineCurve(DxfText& out, const CCurveObject& curve, int32_t number) {
  std::vector<Vec3> points = CurvePoints(curve, curve.closed);
  // A closed curve's points end on its first point again.
  if (points.empty()) return;  // a curve of fewer than two points has no polyline
  out.Format("0\nPOLYLINE\n8\n%d\n66\n1\n10\n0.0\n20\n0.0\n30\n0.0\n70\n%d\n", number, curve.closed ? 9 : 8);
  for (const Vec3& p : points)
    out.Format("0\nVERTEX\n8\n%d\n10\n%g\n20\n%g\n30\n%g\n70\n32\n", number, D(p.x), D(p.y), D(p.z));
  out.Format("0\nSEQEND\n8\n%d\n", number);
}

enum class DxfWriterKind { kFaces, kPolyline, kCurves };

// The writers' bottom matrices, set to the identity at the start of every file.
MatrixStackNode g_dxfFaceBottom;
MatrixStackNode g_dxfPolylineBottom;

int WriteDxf(CSceneObject* head, const std::string& path, DxfWriterKind kind) {
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return 0;
  std::FILE* file = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (!file) return 0;
  DxfText out(file);
  out.Put("0\nSECTION\n2\nENTITIES\n");
  DxfMeshWriter meshes(out, kind == DxfWriterKind::kFaces ? MeshStyle::kFaces : MeshStyle::kPolyface,
                       kind == DxfWriterKind::kFaces ? g_dxfFaceBottom : g_dxfPolylineBottom);
  for (CSceneObject* object = head; object; object = object->next) {
    if (IsShownState(object->state) && IsLayerVisible(object->layer)) {
      if (kind != DxfWriterKind::kCurves) meshes.WriteObject(object);
      else if (object->TypeCode() == kTypeCurve)
        WriteDxfPolylineCurve(out, static_cast<const CCurveObject&>(*object), meshes.number);
      ++meshes.number;
    }
    if (StepMeshExport()) break;
  }
  if (g_meshExportCancelled) {
    FinishTemporaryFile(file, false, replacement);
    return 0;
  }
  out.Put("0\nENDSEC\n0\nEOF\n");
  const bool written = out.Flush() && std::fflush(file) == 0 && !std::ferror(file);
  return FinishTemporaryFile(file, written, replacement) ? 1 : 0;
}

}  // namespace

size_t FormatFixed3(double v, char* out) {
  // v x 1000 rounded to the nearest integer is what printf prints, unless the product lies so near a
  // half that its own rounding error could tip it: those (and large or odd values) go to printf.
  if (std::isfinite(v) && std::fabs(v) < 1e9) {
    const double scaled = v * 1000.0;
    const double rounded = std::nearbyint(scaled);
    if (std::fabs(0.5 - std::fabs(scaled - rounded)) > 1e-3) {
      long long n = static_cast<long long>(std::fabs(rounded));
      char digits[24];
      int count = 0;
      do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
      } while (n > 0 || count < 4);
      char text[32];
      size_t length = 0;
      if (std::signbit(v)) text[length++] = '-';
      for (int i = count - 1; i >= 3; --i) text[length++] = digits[i];
      text[length++] = '.';
      for (int i = 2; i >= 0; --i) text[length++] = digits[i];
      const size_t pad = length < 8 ? 8 - length : 0;
      std::memset(out, ' ', pad);
      std::memcpy(out + pad, text, length);
      out[pad + length] = 0;
      return pad + length;
    }
  }
  // A float has at most 39 digits before the point.
  const int n = std::snprintf(out, 64, "%8.3f", v);
  return n < 0 ? 0 : static_cast<size_t>(n) < 64 ? static_cast<size_t>(n) : 63;
}

int WriteDxf3DFace(CSceneObject* head, const std::string& path) { return WriteDxf(head, path, DxfWriterKind::kFaces); }

int WriteDxfPolyline(CSceneObject* head, const std::string& path) {
  return WriteDxf(head, path, DxfWriterKind::kPolyline);
}

int WriteDxfCurves(CSceneObject* head, const std::string& path) { return WriteDxf(head, path, DxfWriterKind::kCurves); }
