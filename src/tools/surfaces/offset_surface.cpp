#include "tools/surfaces/offset_surface.h"

#include <cmath>
#include <cstdint>

#include "model/object_list.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "view/current_view.h"

namespace {

constexpr float kDistinct = 0.0001f;   // points this close in every coordinate count as one
constexpr float kVanishing = 0.0001f;  // a tangent this small in every component has no direction

bool Differs(Vec3 a, Vec3 b) {
  return std::fabs(a.x - b.x) >= kDistinct || std::fabs(a.y - b.y) >= kDistinct || std::fabs(a.z - b.z) >= kDistinct;
}

bool Vanishes(Vec3 v) {
  return std::fabs(v.x) < kVanishing && std::fabs(v.y) < kVanishing && std::fabs(v.z) < kVanishing;
}

// The tangent at position j of the n points read `stride` apart: the unit step to the next distinct
// point less the unit step to the previous one; past an end the search wraps only when closed, and
// a missing neighbour adds nothing.
Vec3 PolylineTangent(const Vec3* p, int n, int stride, int j, bool closed) {
  const Vec3 here = p[int64_t{j} * stride];
  int next = j;
  for (int k = j + 1; k < n && next == j; ++k)
    if (Differs(p[int64_t{k} * stride], here)) next = k;
  if (next == j && closed)
    for (int k = 0; k < j && next == j; ++k)
      if (Differs(p[int64_t{k} * stride], here)) next = k;
  int prev = j;
  for (int k = j - 1; k >= 0 && prev == j; --k)
    if (Differs(p[int64_t{k} * stride], here)) prev = k;
  if (prev == j && closed)
    for (int k = n - 1; k > j && prev == j; --k)
      if (Differs(p[int64_t{k} * stride], here)) prev = k;
  const Vec3 ahead = SubtractVec3(p[int64_t{next} * stride], here).Normalized();
  const Vec3 behind = SubtractVec3(p[int64_t{prev} * stride], here).Normalized();
  return SubtractVec3(ahead, behind);
}

}  // namespace

std::vector<Vec3> OffsetNetPoints(const Vec3* points, int rows, int cols, int uClosed, int vClosed, float d) {
  const int64_t count = int64_t{rows} * cols;
  std::vector<Vec3> tu(static_cast<size_t>(count)), tv(static_cast<size_t>(count));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int64_t at = int64_t{i} * cols + j;
      tv[static_cast<size_t>(at)] = PolylineTangent(points + int64_t{i} * cols, cols, 1, j, vClosed != 0);
      tu[static_cast<size_t>(at)] = PolylineTangent(points + j, rows, cols, i, uClosed != 0);
    }
  std::vector<Vec3> moved(static_cast<size_t>(count));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      const int64_t at = int64_t{i} * cols + j;
      Vec3 a = tu[static_cast<size_t>(at)], b = tv[static_cast<size_t>(at)];
      if (Vanishes(a)) {
        // The column tangent of a neighbouring column, where there is one; else the zero stays.
        if (j > 0)
          a = tu[static_cast<size_t>(at - 1)];
        else if (cols > 1)
          a = tu[static_cast<size_t>(at + 1)];
      } else if (Vanishes(b) && rows > 1) {
        b = tv[static_cast<size_t>(i > 0 ? at - cols : at + cols)];
      }
      const Vec3 n = CrossVec3(a, b).Normalized();
      const Vec3 p = points[at];
      moved[static_cast<size_t>(at)] = Vec3(p.x + d * n.x, p.y + d * n.y, p.z + d * n.z);
    }
  return moved;
}

void OffsetSurfaces(float radius, int side) {
  for (CSurfaceObject* surface : PickedObjectsOf<CSurfaceObject>(kTypeSurface)) {
    const int rows = surface->rows, cols = surface->cols;
    const int64_t count = int64_t{rows} * cols;
    if (rows <= 0 || cols <= 0 || count > surface->pointCount()) continue;
    float d = static_cast<float>(surface->normalSign) * radius;
    if (side == -1) d = -d;
    const std::vector<Vec3> moved =
        OffsetNetPoints(surface->points.data(), rows, cols, surface->uClosed, surface->vClosed, d);
    std::vector<Vec3> mirrored;
    if (side == 0) {
      mirrored.resize(moved.size());
      for (size_t k = 0; k < moved.size(); ++k) {
        const Vec3 p = surface->points[static_cast<int64_t>(k)], q = moved[k];
        mirrored[k] = Vec3(2 * p.x - q.x, 2 * p.y - q.y, 2 * p.z - q.z);
      }
    }
    for (const std::vector<Vec3>* net : {&moved, static_cast<const std::vector<Vec3>*>(&mirrored)}) {
      if (net->empty()) continue;
      auto* copy = static_cast<CSurfaceObject*>(AddObjectCopy(surface));
      if (copy) copy->SetPoints(count, net->data());
    }
  }
  RedrawAllViews();
}
