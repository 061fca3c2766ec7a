#include "view/wire_frames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/surface_object.h"
#include "view/current_view.h"
#include "view/draw_caches.h"
#include "view/draw_context.h"

namespace {

// True when the two points differ by 0.0001 or more in some coordinate (or a difference is NaN).
bool PointsDifferBy(const Vec3& a, const Vec3& b) {
  float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
  for (float v : d) {
    if (!(std::fabs(v) < 0.0001f)) return true;
  }
  return false;
}

void DrawMarkers(const Vec3* points, int count) {
  BeginPrimitive(0);
  for (int i = 0; i < count; ++i) AddVertex(points[i]);
  EndPrimitive();
}

void DrawPolyline(const Vec3* points, int count, bool closed) {
  BeginPrimitive(closed ? 2 : 1);
  for (int i = 0; i < count; ++i) AddVertex(points[i]);
  EndPrimitive();
}

// The picked control points in the picked colour, then the pen as it was.
void DrawPickedPoints(const Vec3* points, const int32_t* flags, int count) {
  const uint32_t previous = g_drawContext.pen.colour;
  SetObjectPen(1, 0);
  BeginPrimitive(0);
  for (int i = 0; i < count; ++i) {
    if (flags[i]) AddVertex(points[i]);
  }
  EndPrimitive();
  SetPenColor(previous);
}

// The decimal digits of n >= 0 at `out`; returns the end.
char* PutNumber(char* out, int n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) *out++ = digits[--k];
  return out;
}

// Labels each run of coincident points at its first point: "i", "i.j" or "i..j".
void DrawPointNumbers(const Vec3* points, int count) {
  char label[40];
  BeginStrokeDigitBatch();
  int i = 0;
  while (i < count) {
    int j = i;
    while (j + 1 < count && !PointsDifferBy(points[j + 1], points[i])) ++j;
    char* end = PutNumber(label, i);
    if (j > i) {
      *end++ = '.';
      if (j > i + 1) *end++ = '.';
      end = PutNumber(end, j);
    }
    *end = '\0';
    DrawStrokeDigits(points[i], label);
    i = j + 1;
  }
  EndStrokeDigitBatch();
}

// Levels come from files and commands unchecked; a wire frame draws at most this many samples per
// curve and per direction of a tessellated surface, so an absurd level cannot stall the views.
constexpr int64_t kMaxCurveSamples = 1 << 14;
constexpr int64_t kMaxMeshSamplesPerDirection = 1 << 9;

// Pads n points (stride apart) by their end conditions and adds the curve at a level to a list.
void AddPaddedCurve(const Vec3* points, int n, int stride, int startFree, int endFree, int closed, int level,
                    PolylineList& out) {
  // Made straight into the list, in buffers kept from call to call (a net makes many curves a frame).
  thread_local std::vector<Vec3> polygon, refined;
  BuildCurveControlPolygon(n, points, startFree, endFree, closed, polygon, stride);
  const int32_t count = static_cast<int32_t>(polygon.size());
  if (count <= 0) return;
  const size_t before = out.points.size();
  AppendCurvePoints(polygon.data(), count, CappedLevel(level, count - 3, kMaxCurveSamples), out.points, refined);
  const size_t samples = out.points.size() - before;
  if (samples >= 1) out.counts.push_back(static_cast<int32_t>(samples));
}

// The same curve drawn.
void DrawPaddedCurve(const Vec3* points, int n, int stride, int startFree, int endFree, int closed, int level) {
  static PolylineList curve;  // kept from call to call
  curve.Clear();
  AddPaddedCurve(points, n, stride, startFree, endFree, closed, level, curve);
  DrawPolylines(curve.points.data(), curve.counts.data(), curve.counts.size());
}

// The knot points of n points (stride apart) under their end conditions: the points themselves at a
// level below 1, else (P[k] + 4 P[k+1] + P[k+2]) / 6 over the padded polygon.
// Knot k goes to knots[k * knotStride].
void KnotPoints(const Vec3* points, int n, int stride, int startFree, int endFree, int closed, int level,
                Vec3* knots, size_t knotStride) {
  thread_local std::vector<Vec3> polygon;  // kept from call to call
  if (level >= 1) BuildCurveControlPolygon(n, points, startFree, endFree, closed, polygon, stride);
  else polygon.clear();
  const int count = static_cast<int>(polygon.size());
  for (int k = 0; k < n; ++k) {
    Vec3& knot = knots[static_cast<size_t>(k) * knotStride];
    if (level < 1 || count < k + 3) {
      knot = points[static_cast<size_t>(k) * static_cast<size_t>(stride)];
      continue;
    }
    Vec3 sum = AddVec3(AddVec3(polygon[k], Vec3TimesScalar(polygon[k + 1], 4.0f)), polygon[k + 2]);
    knot = DivideVec3(sum, 6.0f);
  }
}

// Half a level, rounded up, for the quick iso-curves of a surface; in 64 bits, since a level read
// from a file may be the largest 32-bit value.
int HalfLevel(int level) { return static_cast<int>((static_cast<int64_t>(level) + 1) / 2); }

int ReducedLevel(int level, int divisor) {
  return static_cast<int>(std::ceil(static_cast<float>(level) / static_cast<float>(divisor)));
}

// The normal wire frame's iso-curves through the knots at levels lu and lv: the curves of constant v
// (the knot points of every row, column by column), then those of constant u.
void MakeIsoCurves(const CSurfaceObject& surface, int lu, int lv, PolylineList& out) {
  const int rows = surface.rows, cols = surface.cols;
  const Vec3* p = surface.points.data();
  auto at = [&](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); };
  thread_local std::vector<Vec3> knots;  // kept from call to call
  knots.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  for (int i = 0; i < rows; ++i) {
    KnotPoints(p + at(i, 0), cols, 1, surface.vStartFree, surface.vEndFree, surface.vClosed, lv, knots.data() + at(i, 0), 1);
  }
  for (int j = 0; j < cols; ++j) {
    AddPaddedCurve(knots.data() + j, rows, cols, surface.uStartFree, surface.uEndFree, surface.uClosed, lu, out);
  }
  for (int j = 0; j < cols; ++j) {
    KnotPoints(p + j, rows, cols, surface.uStartFree, surface.uEndFree, surface.uClosed, lu, knots.data() + j,
               static_cast<size_t>(cols));
  }
  for (int i = 0; i < rows; ++i) {
    AddPaddedCurve(knots.data() + at(i, 0), cols, 1, surface.vStartFree, surface.vEndFree, surface.vClosed, lv, out);
  }
}

// The numbers besides its net that shape a surface's kept lines: its size, end conditions and the
// levels drawn.
struct SurfaceShape {
  int32_t numbers[IsoCurveSource::kShapeNumbers];
};
SurfaceShape ShapeOf(const CSurfaceObject& s, int32_t rows, int32_t cols, int32_t uLevel, int32_t vLevel) {
  return {{rows, cols, s.uStartFree, s.uEndFree, s.uClosed, s.vStartFree, s.vEndFree, s.vClosed, uLevel, vLevel}};
}

}  // namespace

void DrawCurveWireFrame(const CCurveObject& curve, int mode) {
  const Vec3* points = curve.points.data();
  int n = curve.pointCount();
  if (n < 1) return;
  if (curve.level < 2) {
    DrawPolyline(points, n, curve.closed != 0);
  } else {
    int level = mode == 10 && curve.level >= 4 ? curve.level / 2 : curve.level;
    DrawPaddedCurve(points, n, 1, curve.startFree, curve.endFree, curve.closed, level);
  }
  if (mode == 10) return;
  if (curve.cvsHidden && (mode == 0 || mode == 20 || mode < 0)) return;
  // The markers and labels in the pen's colour over one another: one batch.
  BeginStrokeDigitBatch();
  DrawMarkers(points, n);
  DrawPointNumbers(points, n);
  EndStrokeDigitBatch();
  if (mode != 0 && mode != 20) return;
  DrawPickedPoints(points, curve.pickFlags.data(), n);
}

void DrawSurfaceWireFrame(const CSurfaceObject& surface, int mode) {
  int rows = surface.rows, cols = surface.cols;
  if (rows < 1 || cols < 1 || static_cast<int64_t>(rows) * static_cast<int64_t>(cols) > surface.pointCount()) return;
  const Vec3* p = surface.points.data();
  auto at = [&](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); };

  if (mode == 10) {
    // Two iso-curves through the middle of the net.
    std::vector<Vec3> row(static_cast<size_t>(cols));
    int m = rows / 2;
    for (int j = 0; j < cols; ++j) {
      if (rows < 3) row[static_cast<size_t>(j)] = p[at(0, j)];
      else if (surface.uLevel < 1) row[static_cast<size_t>(j)] = p[at(m, j)];
      else row[static_cast<size_t>(j)] = DivideVec3(AddVec3(AddVec3(p[at(m - 1, j)], Vec3TimesScalar(p[at(m, j)], 4.0f)), p[at(m + 1, j)]), 6.0f);
    }
    DrawPaddedCurve(row.data(), cols, 1, surface.vStartFree, surface.vEndFree, surface.vClosed, HalfLevel(surface.vLevel));
    std::vector<Vec3> column(static_cast<size_t>(rows));
    int c = cols / 2;
    for (int i = 0; i < rows; ++i) {
      if (cols < 3) column[static_cast<size_t>(i)] = p[at(i, 0)];
      else if (surface.vLevel < 1) column[static_cast<size_t>(i)] = p[at(i, c)];
      else column[static_cast<size_t>(i)] = DivideVec3(AddVec3(AddVec3(p[at(i, c - 1)], Vec3TimesScalar(p[at(i, c)], 4.0f)), p[at(i, c + 1)]), 6.0f);
    }
    DrawPaddedCurve(column.data(), rows, 1, surface.uStartFree, surface.uEndFree, surface.uClosed, HalfLevel(surface.uLevel));
    return;
  }

  if (mode > 0) {
    // Mesh form: the rows and columns of the tessellated surface (kept with the surface from frame to
    // frame while its grid and levels stay the same), or what they painted in this view before while
    // the net, its end conditions and levels stay the same.
    SurfaceDrawCache& cache = SurfaceCacheOf(surface);
    const SurfaceShape shape = ShapeOf(surface, rows, cols, surface.uLevel, surface.vLevel);
    cache.wirePictures.Check(p, static_cast<size_t>(rows) * static_cast<size_t>(cols), shape.numbers);
    if (cache.wirePictures.Draw()) return;
    std::unique_ptr<Vec3[]> grid;
    int32_t nR = 0, nC = 0;
    BuildSurfaceGrid(p, rows, cols, surface.uStartFree, surface.uEndFree, surface.uClosed, surface.vStartFree,
                     surface.vEndFree, surface.vClosed, grid, nR, nC);
    if (!grid) return;
    bool made = false;
    const KeptLattice& lattice =
        WireLattice(cache.wire, grid.get(), nR, nC, CappedLevel(surface.uLevel, nR - 3, kMaxMeshSamplesPerDirection),
                    CappedLevel(surface.vLevel, nC - 3, kMaxMeshSamplesPerDirection), &made);
    if (!lattice.points || lattice.rows < 1 || lattice.cols < 1) return;
    if (DrawLatticeLines(lattice.points.get(), lattice.rows, lattice.cols, cache.wirePictures.Slot(made))) {
      cache.wirePictures.Keep();
    }
    return;
  }

  // Normal form: iso-curves through the knots, with fewer samples the smaller the surface is on screen.
  Vec3 min, max;
  SurfaceDrawCache& cache = SurfaceCacheOf(surface);
  cache.boxes.BoxOf(surface, GetComposedMatrix(), min, max);
  float size = std::min(max.x - min.x, max.y - min.y);
  int k = 4;
  float t = 16;
  while (k > 0 && t <= size) {
    --k;
    t *= 2;
  }
  int divisor = std::max(k, 1) + 1;
  int lu = ReducedLevel(surface.uLevel, divisor);
  int lv = ReducedLevel(surface.vLevel, divisor);

  // The iso-curves at these levels, kept with the surface from frame to frame while its net, end
  // conditions and these levels stay the same.
  const SurfaceShape shape = ShapeOf(surface, rows, cols, lu, lv);
  const PolylineList& curves =
      IsoCurves(cache.iso[divisor - 2], p, static_cast<size_t>(rows) * static_cast<size_t>(cols),
                shape.numbers, [&](PolylineList& out) { MakeIsoCurves(surface, lu, lv, out); });
  DrawPolylines(curves.points.data(), curves.counts.data(), curves.counts.size());
  if (!surface.cvsHidden) {
    DrawMarkers(p, surface.pointCount());
    if (mode == 0) DrawPickedPoints(p, surface.pickFlags.data(), surface.pointCount());
  }
}

void DrawFacetWireFrame(const CFacetObject& facet, int mode) {
  int faces = facet.faceCount;
  const int32_t* sizes = facet.faceSizes;
  const int32_t* indices = facet.faceIndices;
  const Vec3* points = facet.points.data();
  int count = facet.pointCount();
  auto pointAt = [&](int32_t k) { return points[k]; };
  auto indexOk = [&](int32_t k) { return k >= 0 && k < count; };

  // Draws face f whose indices start at position `at`: its first edge, or the closed polygon.
  auto drawFace = [&](int64_t at, int size, bool closed) {
    if (!indices) return;
    if (closed) {
      if (size < 1) return;
      BeginPrimitive(2);
      for (int v = 0; v < size; ++v) {
        if (indexOk(indices[at + v])) AddVertex(pointAt(indices[at + v]));
      }
      EndPrimitive();
    } else {
      if (size < 2 || !indexOk(indices[at]) || !indexOk(indices[at + 1])) return;
      BeginPrimitive(1);
      AddVertex(pointAt(indices[at]));
      AddVertex(pointAt(indices[at + 1]));
      EndPrimitive();
    }
  };
  auto walk = [&](int step, bool closed) {
    if (faces <= 0 || !sizes) return;
    int64_t at = 0;
    for (int64_t f = 0; f < faces; f += step) {
      drawFace(at, sizes[f], closed);
      // Advance over this face and the skipped ones, stopping at the end of the arrays.
      for (int64_t s = 0; s < step && f + s < faces; ++s) at += sizes[f + s];
    }
  };

  bool markers = !facet.cvsHidden && points && count > 0;
  if (mode == 10) {
    walk(2 * (faces / 1000) + 2, false);
  } else if (mode == 0) {
    walk(1, faces <= 4096);
    if (markers) DrawMarkers(points, count);
    if (points && count > 0) DrawPickedPoints(points, facet.pickFlags.data(), count);
  } else if (mode > 0) {
    walk(1, true);
    if (markers) DrawMarkers(points, count);
  } else {
    walk(faces / 1000 + 1, true);
  }
}
