#include "view/wire_frames.h"

#include <cmath>
#include <cstdio>

#include "model/curve_object.h"
#include "model/facet_object.h"
#include "model/surface_object.h"
#include "view/draw_context.h"

namespace {

// The colour of picked control points (the default picked-object colour).
constexpr uint32_t kPickedPointColour = 0xFFFFFF;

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
  uint32_t previous = SetPenColor(kPickedPointColour);
  BeginPrimitive(0);
  for (int i = 0; i < count; ++i) {
    if (flags[i]) AddVertex(points[i]);
  }
  EndPrimitive();
  SetPenColor(previous);
}

// Labels each run of coincident points at its first point: "i", "i.j" or "i..j".
void DrawPointNumbers(const Vec3* points, int count) {
  char label[40];
  int i = 0;
  while (i < count) {
    int j = i;
    while (j + 1 < count && !PointsDifferBy(points[j + 1], points[i])) ++j;
    if (j == i) std::snprintf(label, sizeof label, "%d", i);
    else if (j == i + 1) std::snprintf(label, sizeof label, "%d.%d", i, j);
    else std::snprintf(label, sizeof label, "%d..%d", i, j);
    DrawStrokeDigits(points[i], label);
    i = j + 1;
  }
}

}  // namespace

void DrawCurveWireFrame(const CCurveObject& curve, int mode) {
  int n = curve.pointCount;
  if (n < 1 || !curve.points) return;
  // The smooth curve is evaluated by the kernel's curve evaluation; until the wire frames use it,
  // every level draws the control polygon.
  DrawPolyline(curve.points, n, curve.closed != 0);
  if (mode == 10) return;
  if (curve.cvsHidden && (mode == 0 || mode == 20 || mode < 0)) return;
  DrawMarkers(curve.points, n);
  DrawPointNumbers(curve.points, n);
  if (mode != 0 && mode != 20) return;
  DrawPickedPoints(curve.points, curve.pickFlags, n);
}

void DrawSurfaceWireFrame(const CSurfaceObject& surface, int mode) {
  int rows = surface.rows, cols = surface.cols;
  if (rows < 1 || cols < 1 || !surface.points ||
      static_cast<int64_t>(rows) * static_cast<int64_t>(cols) > surface.pointCount)
    return;
  // Until the tessellated and iso-curve forms are built on the kernel, every form draws the control
  // net (what a surface of level 0 shows in normal mode).
  const Vec3* p = surface.points;
  for (int i = 0; i < rows; ++i) DrawPolyline(p + static_cast<size_t>(i) * static_cast<size_t>(cols), cols, false);
  for (int j = 0; j < cols; ++j) {
    BeginPrimitive(1);
    for (int i = 0; i < rows; ++i) AddVertex(p[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]);
    EndPrimitive();
  }
  if (mode > 0) return;  // quick and mesh forms show no control points
  if (!surface.cvsHidden) {
    DrawMarkers(p, surface.pointCount);
    if (mode == 0) DrawPickedPoints(p, surface.pickFlags, surface.pointCount);
  }
}

void DrawFacetWireFrame(const CFacetObject& facet, int mode) {
  int faces = facet.faceCount;
  const int32_t* sizes = facet.faceSizes;
  const int32_t* indices = facet.faceIndices;
  const Vec3* points = facet.points;
  int count = facet.pointCount;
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
    for (int f = 0; f < faces; f += step) {
      drawFace(at, sizes[f], closed);
      // Advance over this face and the skipped ones, stopping at the end of the arrays.
      for (int s = 0; s < step && f + s < faces; ++s) at += sizes[f + s];
    }
  };

  bool markers = !facet.cvsHidden && points && count > 0;
  if (mode == 10) {
    walk(2 * (faces / 1000) + 2, false);
  } else if (mode == 0) {
    walk(1, faces <= 4096);
    if (markers) DrawMarkers(points, count);
    if (points && count > 0) DrawPickedPoints(points, facet.pickFlags, count);
  } else if (mode > 0) {
    walk(1, true);
    if (markers) DrawMarkers(points, count);
  } else {
    walk(faces / 1000 + 1, true);
  }
}
