#include "exchange/iges_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/safe_file.h"

namespace {

constexpr int kCurveEntity = 126;
constexpr int kSurfaceEntity = 128;

const char kStartLine[] = "Orvanite IGES conversion";
const char kGlobalLines[2][81] = {
    "1H,,1H;,6HDesign,8HFilename,8HOrvanite,4HIGES,16,38,7,38,14,6HDesign,   G      1",
    "1.0,2,2HMM,1,,13H911129.130000,0.001,1000.0,6HTAVREN,6HTAVREN,5,0;      G      2",
};

// One entity to write, chosen by the walk so that the Directory and Parameter passes agree.
struct IgesEntity {
  int type = 0;
  // A curve's written control points, degree, closed flag (its ends meet) and periodic form (the
  // closed cubic, its points wrapped by their first three).
  std::vector<Vec3> curvePoints;
  int degree = 0;
  int closed = 0;
  int periodic = 0;
  // A surface's padded and converted net, R rows of C points (row-major).
  std::unique_ptr<Vec3[]> grid;
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t uClosed = 0;
  int32_t vClosed = 0;
  int64_t lineCount = 0;
};

// The start point of the uniform cubic B-spline over Q0..Q(N-1) and its clamped neighbour at each
// end, each new value taken from the values before this sequence's conversion.
void ConvertSequence(Vec3* q, int64_t count, int64_t stride) {
  auto at = [&](int64_t i) -> Vec3& { return q[i * stride]; };
  const Vec3 q0 = at(0), q1 = at(1), q2 = at(2);
  const Vec3 e0 = at(count - 1), e1 = at(count - 2), e2 = at(count - 3);
  auto start = [](const Vec3& a, const Vec3& b, const Vec3& c) {
    return Vec3((a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6, (a.z + 4 * b.z + c.z) / 6);
  };
  auto neighbour = [](const Vec3& near, const Vec3& far) {
    return Vec3((2 * near.x + far.x) / 3, (2 * near.y + far.y) / 3, (2 * near.z + far.z) / 3);
  };
  at(0) = start(q0, q1, q2);
  at(1) = neighbour(q1, q2);
  at(count - 1) = start(e2, e1, e0);
  at(count - 2) = neighbour(e1, e2);
}

// The padded size of one direction of a surface, as the surface-grid builder pads it.
int64_t PaddedCount(int32_t count, int32_t startFree, int32_t endFree, int32_t closed) {
  if (closed) return int64_t{count} + 3;
  return int64_t{count} + (startFree ? 0 : 1) + (endFree ? 0 : 1);
}

class IgesEntityWalk {
 public:
  std::vector<IgesEntity> entities;

  void Visit(CSceneObject* first) {
    for (CSceneObject* object = first; object; object = object->next) {
      if (!IsShownState(object->state)) continue;
      switch (object->TypeCode()) {
        case kTypeCurve: AddCurve(static_cast<const CCurveObject&>(*object)); break;
        case kTypeSurface: AddSurface(static_cast<const CSurfaceObject&>(*object)); break;
        case kTypeGroup: Visit(static_cast<CGroupObject*>(object)->children); break;
        default: break;
      }
    }
  }

 private:
  void AddCurve(const CCurveObject& curve) {
    const int n = curve.pointCount();
    if (n < 2) return;
    IgesEntity entity;
    entity.type = kCurveEntity;
    entity.closed = curve.closed ? 1 : 0;
    if (entity.closed && curve.level < 2) {
      // Drawn as the closed polygon of its points: the polyline that returns to its first point.
      entity.degree = 1;
      entity.curvePoints.assign(curve.points.begin(), curve.points.begin() + n);
      entity.curvePoints.push_back(curve.points[0]);
    } else if (entity.closed) {
      // The periodic cubic of the points, wrapped by their first three.
      entity.degree = 3;
      entity.periodic = 1;
      for (int i = 0; i < n + 3; ++i) entity.curvePoints.push_back(curve.points[static_cast<size_t>(i % n)]);
    } else {
      OpenCurvePoints(curve, entity);
    }
    const int64_t written = static_cast<int64_t>(entity.curvePoints.size());
    entity.lineCount = 3 * written + entity.degree + 3;
    entities.push_back(std::move(entity));
  }

  // An open curve as the clamped B-spline that is exactly the curve we draw: below level 2 the
  // polyline of its points (degree 1); otherwise the uniform cubic of the polygon its end conditions
  // pad, whose ends the knot insertion of ConvertSequence clamps. Two anchored points are the straight
  // segment between them. A polygon too short for a cubic span draws nothing of ours: its points go
  // out as the clamped B-spline of the highest degree they allow.
  static void OpenCurvePoints(const CCurveObject& curve, IgesEntity& entity) {
    const int n = curve.pointCount();
    entity.curvePoints.assign(curve.points.begin(), curve.points.begin() + n);
    entity.degree = std::min(3, n - 1);
    if (curve.level < 2 || (n == 2 && !curve.startFree && !curve.endFree)) {
      entity.degree = 1;
      return;
    }
    std::unique_ptr<Vec3[]> polygon;
    int32_t count = 0;
    BuildCurveControlPolygon(n, curve.points.data(), curve.startFree, curve.endFree, 0, count, polygon);
    if (!polygon || count < 4) return;
    ConvertSequence(polygon.get(), count, 1);
    entity.curvePoints.assign(polygon.get(), polygon.get() + count);
    entity.degree = 3;
  }

  void AddSurface(const CSurfaceObject& surface) {
    if (surface.rows < 2 || surface.cols < 2 || surface.pointCount() < int64_t{surface.rows} * surface.cols) return;
    // The end conversion needs three entries a direction and the written knots four: a net of two
    // with free ends has no entity.
    if (PaddedCount(surface.rows, surface.uStartFree, surface.uEndFree, surface.uClosed) < 4 ||
        PaddedCount(surface.cols, surface.vStartFree, surface.vEndFree, surface.vClosed) < 4) {
      return;
    }
    IgesEntity entity;
    entity.type = kSurfaceEntity;
    BuildSurfaceGrid(surface.points.data(), surface.rows, surface.cols, surface.uStartFree, surface.uEndFree,
                     surface.uClosed, surface.vStartFree, surface.vEndFree, surface.vClosed, entity.grid,
                     entity.rows, entity.cols);
    if (!entity.grid || entity.rows < 4 || entity.cols < 4) return;
    const int64_t R = entity.rows, C = entity.cols;
    for (int64_t r = 0; r < R; ++r) ConvertSequence(entity.grid.get() + r * C, C, 1);
    for (int64_t c = 0; c < C; ++c) ConvertSequence(entity.grid.get() + c, R, C);
    entity.uClosed = surface.uClosed ? 1 : 0;
    entity.vClosed = surface.vClosed ? 1 : 0;
    entity.lineCount = R * (2 * C + 1) + C + 10;
    entities.push_back(std::move(entity));
  }
};

class IgesFileWriter {
 public:
  explicit IgesFileWriter(std::FILE* out) : out_(out) {}

  bool Failed() const { return failed_; }

  void Line(const char* text, int length) {
    if (length < 0) {
      failed_ = true;
      return;
    }
    if (std::fwrite(text, 1, static_cast<size_t>(length), out_) != static_cast<size_t>(length) ||
        std::fwrite("\r\n", 1, 2, out_) != 2) {
      failed_ = true;
    }
  }

  void Start() {
    char line[128];
    Line(line, std::snprintf(line, sizeof line, "%-72sS%7d", kStartLine, 1));
    for (const char* global : kGlobalLines) Line(global, static_cast<int>(std::strlen(global)));
  }

  void Directory(const IgesEntity& entity, int64_t sequence, int64_t pointer) {
    char line[160];
    Line(line, std::snprintf(line, sizeof line, "%8d%8lld%8d%8d%8d%8d%8d%8d%8dD%7lld", entity.type,
                             static_cast<long long>(pointer), 0, 1, 0, 0, 0, 0, 0, static_cast<long long>(sequence)));
    Line(line, std::snprintf(line, sizeof line, "%8d%8d%8d%8lld%8d%8s%8s%8s%8dD%7lld", entity.type, 0, 0,
                             static_cast<long long>(entity.lineCount), 0, "", "", "", 1,
                             static_cast<long long>(sequence + 1)));
  }

  // One parameter group, left-justified in the 64-column field, with the entity's Directory number.
  void Parameter(const char* group) {
    char line[256];
    ++parameterLines_;
    Line(line, std::snprintf(line, sizeof line, "%-64s%8lldP%7lld", group, static_cast<long long>(directoryNumber_),
                             static_cast<long long>(parameterLines_)));
  }

  template <class... Args>
  void Group(const char* format, Args... args) {
    char group[192];
    const int length = std::snprintf(group, sizeof group, format, args...);
    if (length < 0 || length >= static_cast<int>(sizeof group)) {
      failed_ = true;
      return;
    }
    Parameter(group);
  }

  void Point(const Vec3& p) { Group("%15.6f,%15.6f,%15.6f,", double{p.x}, double{p.y}, double{p.z}); }

  void Curve(const IgesEntity& entity) {
    const int64_t written = static_cast<int64_t>(entity.curvePoints.size());
    const int c = entity.periodic;
    const int m = entity.degree;
    const int64_t k = written - 1;
    // n: the curve's own points, which the periodic form wraps by three.
    const int64_t n = written - 3 * c;
    Group("%d,%lld,%d,%d,%d,%d,%d,", kCurveEntity, static_cast<long long>(k), m, 0, entity.closed, 0, c);
    if (c) {
      Group("%6.1f,", -2.0);
      for (int64_t t = -2; t <= n + 2; ++t) Group("%6.1f,", double(t));
      Group("%6.1f,", double(n + 2));
    } else {
      for (int i = 0; i <= m; ++i) Group("%6.1f,", 0.0);
      for (int64_t t = 1; t <= n - m - 1; ++t) Group("%6.1f,", double(t));
      for (int i = 0; i <= m; ++i) Group("%6.1f,", double(n - m));
    }
    for (int64_t i = 0; i <= k; ++i) Group("%15.6f,", 1.0);
    for (const Vec3& p : entity.curvePoints) Point(p);
    Group("%6.1f,%6.1f,%6.1f,%6.1f,%6.1f;", 0.0, double(n - m + 3 * c), 0.0, 0.0, 1.0);
  }

  void Knots(int32_t count) {
    for (int i = 0; i < 3; ++i) Group("%6.1f,", 0.0);
    for (int t = 0; t <= count - 3; ++t) Group("%6.1f,", double(t));
    for (int i = 0; i < 3; ++i) Group("%6.1f,", double(count - 3));
  }

  void Surface(const IgesEntity& entity) {
    const int32_t R = entity.rows, C = entity.cols;
    Group("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", kSurfaceEntity, R - 1, C - 1, 3, 3, entity.uClosed, entity.vClosed, 0,
          entity.uClosed, entity.vClosed);
    Knots(R);
    Knots(C);
    for (int64_t i = 0; i < int64_t{R} * C; ++i) Group("%15.6f,", 1.0);
    // IGES order: the row index runs fastest.
    for (int64_t c = 0; c < C; ++c)
      for (int64_t r = 0; r < R; ++r) Point(entity.grid[r * C + c]);
    Group("%6.1f,%6.1f,%6.1f,%6.1f;", 0.0, double(R - 3), 0.0, double(C - 3));
  }

  void Parameters(const IgesEntity& entity, int64_t directoryNumber) {
    directoryNumber_ = directoryNumber;
    if (entity.type == kCurveEntity) {
      Curve(entity);
    } else {
      Surface(entity);
    }
  }

  void Terminate(int64_t directoryLines) {
    char line[128];
    Line(line, std::snprintf(line, sizeof line, "S%7dG%7dD%7lldP%7lld%40sT%7d", 1, 2, static_cast<long long>(directoryLines),
                             static_cast<long long>(parameterLines_), "", 1));
  }

 private:
  std::FILE* out_;
  bool failed_ = false;
  int64_t parameterLines_ = 0;
  int64_t directoryNumber_ = 0;
};

}  // namespace

bool WriteIgesStream(CSceneObject* first, std::FILE* out) {
  IgesEntityWalk walk;
  walk.Visit(first);
  IgesFileWriter writer(out);
  writer.Start();
  int64_t sequence = 1, pointer = 1;
  for (const IgesEntity& entity : walk.entities) {
    writer.Directory(entity, sequence, pointer);
    sequence += 2;
    pointer += entity.lineCount;
  }
  int64_t directoryNumber = 1;
  for (const IgesEntity& entity : walk.entities) {
    writer.Parameters(entity, directoryNumber);
    directoryNumber += 2;
  }
  writer.Terminate(2 * static_cast<int64_t>(walk.entities.size()));
  return !writer.Failed() && std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteIgesFile(CSceneObject* first, const std::string& path) {
  ReplacementFile replacement(path);
  if (!replacement.IsOpen()) return false;
  std::FILE* out = std::fopen(replacement.TemporaryPath().c_str(), "wb");
  if (!out) return false;
  const bool written = WriteIgesStream(first, out);
  return FinishTemporaryFile(out, written, replacement);
}
