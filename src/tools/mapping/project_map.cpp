#include "tools/mapping/project_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/surface.h"
#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/scene_object.h"
#include "model/surface_object.h"
#include "platform/program_state.h"
#include "tools/kit/current_view.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/kit/view_frame.h"
#include "tools/mapping/mapping_records.h"

int32_t g_projectReverse = 0;
int32_t g_projectJustTouch = 0;

namespace {

[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kTools, [] {
  g_projectReverse = 0;
  g_projectJustTouch = 0;
});

constexpr float kLeafWidth = 0.1f;

// A record with its keys beside it, so that a leaf's records are tested without reaching them.
struct Keyed {
  float x, y;
  MappingRecord* record;
};

// A node of the spatial index over the records' keys (X, or X and Y). Empty children are not made.
struct IndexNode {
  float lowX = 0, highX = 0, lowY = 0, highY = 0;
  std::vector<std::unique_ptr<IndexNode>> children;  // two or four slots, some null; none in a leaf
  std::vector<Keyed> items;                          // a leaf's records
};

void RangeOf(const std::vector<Keyed>& items, IndexNode& node) {
  node.lowX = node.lowY = 1e10f;
  node.highX = node.highY = -1e10f;
  for (const Keyed& k : items) {
    node.lowX = std::min(node.lowX, k.x);
    node.highX = std::max(node.highX, k.x);
    node.lowY = std::min(node.lowY, k.y);
    node.highY = std::max(node.highY, k.y);
  }
}

// A leaf keeps its records in the order of X (keys that are no numbers last), so that a segment or
// a cell finds the records across it by a binary search.
void MakeLeaf(IndexNode& node, std::vector<Keyed> items) {
  std::sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) {
    return a.x < b.x || (!std::isnan(a.x) && std::isnan(b.x));
  });
  node.items = std::move(items);
}

// The records of a leaf whose X lies in [lowX, highX], in order.
template <class Each>
void ForEachAcross(const std::vector<Keyed>& items, float lowX, float highX, const Each& each) {
  auto k = std::lower_bound(items.begin(), items.end(), lowX, [](const Keyed& a, float v) { return a.x < v; });
  for (; k != items.end() && k->x <= highX; ++k) each(*k);
}

// Splits at the midpoints (taken in double: a float midpoint of two close large keys is one of them)
// until a node is narrower than the leaf width. A split that would leave every record in one child
// (keys too close for the float grid, or not numbers) keeps the node a leaf, so the split ends.
void Split(IndexNode& node, std::vector<Keyed> items, int keys) {
  const bool narrowX = node.highX - node.lowX < kLeafWidth;
  const bool narrowY = keys < 2 || node.highY - node.lowY < kLeafWidth;
  if (narrowX && narrowY) {
    MakeLeaf(node, std::move(items));
    return;
  }
  const double midX = (static_cast<double>(node.lowX) + node.highX) * 0.5;
  const double midY = (static_cast<double>(node.lowY) + node.highY) * 0.5;
  const int slots = keys < 2 ? 2 : 4;
  std::vector<std::vector<Keyed>> parts(static_cast<size_t>(slots));
  for (const Keyed& k : items) {
    int slot = static_cast<double>(k.x) < midX ? 0 : 1;
    if (keys >= 2 && !(static_cast<double>(k.y) < midY)) slot += 2;
    parts[static_cast<size_t>(slot)].push_back(k);
  }
  for (const auto& part : parts) {
    if (part.size() == items.size()) {
      MakeLeaf(node, std::move(items));
      return;
    }
  }
  node.children.resize(static_cast<size_t>(slots));
  for (int s = 0; s < slots; ++s) {
    if (parts[static_cast<size_t>(s)].empty()) continue;
    auto child = std::make_unique<IndexNode>();
    RangeOf(parts[static_cast<size_t>(s)], *child);
    Split(*child, std::move(parts[static_cast<size_t>(s)]), keys);
    node.children[static_cast<size_t>(s)] = std::move(child);
  }
}

std::unique_ptr<IndexNode> BuildIndex(MappingRun& run, int keys) {
  std::vector<Keyed> all;
  all.reserve(run.records.size());
  for (MappingRecord& r : run.records) all.push_back(Keyed{r.collected.x, r.collected.y, &r});
  auto root = std::make_unique<IndexNode>();
  root->lowX = run.lowX;
  root->highX = run.highX;
  root->lowY = run.lowY;
  root->highY = run.highY;
  Split(*root, std::move(all), keys);
  return root;
}

// Calls visit for every leaf whose range overlaps the box (Y ignored with keys 1).
template <class Visit>
void VisitLeaves(const IndexNode& node, float lowX, float highX, float lowY, float highY, int keys,
                 const Visit& visit) {
  if (node.lowX > highX || node.highX < lowX) return;
  if (keys >= 2 && (node.lowY > highY || node.highY < lowY)) return;
  if (node.children.empty()) {
    visit(node.items);
    return;
  }
  for (const auto& child : node.children)
    if (child) VisitLeaves(*child, lowX, highX, lowY, highY, keys, visit);
}

Matrix4 WorldForm(const Matrix4& tilt) {
  return MultiplyMatrix4(MultiplyMatrix4(g_projectionFrameInverse, tilt), g_projectionFrame);
}

void SetRow(Matrix4& m, int row, Vec3 v) {
  m[row * 4 + 0] = v.x;
  m[row * 4 + 1] = v.y;
  m[row * 4 + 2] = v.z;
}

// The record takes the height h when it is strictly better than what it has; a frame or a section
// then tilts with the target (the tilt T in projection space).
void Offer(MappingRecord& r, float h, const Matrix4& tilt) {
  const bool better = g_projectReverse == 0 ? h > r.extreme : h < r.extreme;
  if (!better) return;
  r.extreme = h;
  const float offset = g_projectJustTouch == 0 ? r.collected.z : 0.0f;
  Vec3 p = r.collected;
  p.z = h + offset;
  if (r.frame || r.sectionPoints) {
    const Matrix4 world = WorldForm(tilt);
    if (r.frame) {
      *r.frame = MultiplyMatrix4(r.matrix, world);
    } else {
      r.matrix = world;
    }
    p = r.collected;
    p.z = h;
    const Vec3 lift = TransformPoint(Vec3(0.0f, 0.0f, offset), tilt);
    p = AddVec3(p, lift);
  }
  r.Set(p);
}

// The end of a run: every point back in world space, the rigid moves, the kept sections.
void FinishRun(MappingRun& run) {
  for (MappingRecord& r : run.records) r.Set(TransformPoint(r.Get(), g_projectionFrame));
  run.ApplyRigidMoves();
  run.PlaceSections();
}

}  // namespace

void ProjectOntoCurve(CSceneObject* target, int keepSections) {
  auto* curve = static_cast<CCurveObject*>(target);
  MappingRun run;
  run.mode = MappingRun::kProject;
  run.keys = 1;
  run.keepSections = keepSections != 0;
  run.startExtreme = g_projectReverse == 0 ? -1e10f : 1e10f;
  run.Collect(target, g_pickedThroughGroup);
  if (run.records.empty()) return;
  std::unique_ptr<IndexNode> index = BuildIndex(run, 1);

  int32_t count = 0;
  std::unique_ptr<Vec3[]> polygon;
  BuildCurveControlPolygon(curve->pointCount(), curve->points.data(), curve->startFree, curve->endFree,
                           curve->closed, count, polygon);
  int32_t n = 0;
  std::unique_ptr<Vec3[]> line;
  // A polygon of fewer than four points is no curve: nothing is reached, every record goes back.
  if (count >= 4) ComputeCurvePoints(polygon.get(), count, line, n, curve->level);
  for (int32_t k = 0; k < n; ++k) line[k] = TransformPoint(line[k], g_projectionFrameInverse);
  for (int32_t k = 0; k + 1 < n; ++k) {
    const Vec3 p = line[k], q = line[k + 1];
    const float dx = q.x - p.x;
    if (!(std::fabs(dx) > 0.0001f)) continue;
    const float slope = (q.z - p.z) / dx;
    const float xLow = std::min(p.x, q.x), xHigh = std::max(p.x, q.x);
    const float zAtLow = p.x < q.x ? p.z : q.z;
    Matrix4 tilt = kIdentityMatrix;
    SetRow(tilt, 0, Vec3(1.0f, 0.0f, slope).Normalized());
    SetRow(tilt, 2, Vec3(-slope, 0.0f, 1.0f).Normalized());
    VisitLeaves(*index, xLow, xHigh, 0, 0, 1, [&](const std::vector<Keyed>& items) {
      // Only records across the segment: a leaf is up to 0.1 wide, and the segment's line beyond
      // its ends is no part of the target.
      ForEachAcross(items, xLow, xHigh, [&](const Keyed& k) { Offer(*k.record, (k.x - xLow) * slope + zAtLow, tilt); });
    });
  }
  FinishRun(run);
}

void ProjectOntoSurface(CSceneObject* target, int keepSections) {
  auto* surface = static_cast<CSurfaceObject*>(target);
  MappingRun run;
  run.mode = MappingRun::kProject;
  run.keys = 2;
  run.keepSections = keepSections != 0;
  run.startExtreme = g_projectReverse == 0 ? -1e10f : 1e10f;
  run.Collect(target, g_pickedThroughGroup);
  if (run.records.empty()) return;
  std::unique_ptr<IndexNode> index = BuildIndex(run, 2);

  int32_t nR = 0, nC = 0, rows = 0, cols = 0;
  std::unique_ptr<Vec3[]> grid, lattice, su, sv;
  const int64_t netSize = static_cast<int64_t>(surface->rows) * surface->cols;
  if (surface->rows > 0 && surface->cols > 0 && netSize <= surface->pointCount())
    BuildSurfaceGrid(surface->points.data(), surface->rows, surface->cols, surface->uStartFree,
                     surface->uEndFree, surface->uClosed, surface->vStartFree, surface->vEndFree,
                     surface->vClosed, grid, nR, nC);
  // A grid below 4 x 4 has no patch: the lattice stays empty and every record goes back.
  if (nR >= 4 && nC >= 4)
    TessellateSurface(BsplineBasis, grid.get(), nR, nC, lattice, su, sv, rows, cols, surface->uLevel,
                      surface->vLevel, false);
  if (!lattice) rows = cols = 0;
  auto at = [&](int r, int c) -> Vec3& { return lattice[static_cast<int64_t>(r) * cols + c]; };
  if (rows > 0 && cols > 0) {
    if (surface->uClosed)
      for (int c = 0; c < cols; ++c) at(rows - 1, c) = at(0, c);
    if (surface->vClosed)
      for (int r = 0; r < rows; ++r) at(r, cols - 1) = at(r, 0);
    for (int64_t k = 0; k < static_cast<int64_t>(rows) * cols; ++k)
      lattice[k] = TransformPoint(lattice[k], g_projectionFrameInverse);
  }

  struct Triangle {
    Vec3 origin;
    float sx, sy, tx, ty;  // gradients of the barycentric s and t over X and Y
    float zx, zy;          // gradient of the height
  };
  auto make = [](Vec3 o, Vec3 b, Vec3 c, Triangle& t) {
    const Vec3 e1 = SubtractVec3(b, o), e2 = SubtractVec3(c, o);
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (!(std::fabs(det) > 0.0001f)) return false;
    t.origin = o;
    t.sx = e2.y / det;
    t.sy = -e2.x / det;
    t.tx = -e1.y / det;
    t.ty = e1.x / det;
    t.zx = t.sx * e1.z + t.tx * e2.z;
    t.zy = t.sy * e1.z + t.ty * e2.z;
    return true;
  };
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < cols; ++c) {
      const Vec3 a = at(r, c), b = at(r + 1, c), cc = at(r, c + 1), d = at(r + 1, c + 1);
      Triangle tris[2];
      int found = 0;
      if (make(a, b, cc, tris[found])) ++found;
      if (make(d, b, cc, tris[found])) ++found;
      if (found == 0) continue;
      const float lowX = std::min({a.x, b.x, cc.x, d.x}), highX = std::max({a.x, b.x, cc.x, d.x});
      const float lowY = std::min({a.y, b.y, cc.y, d.y}), highY = std::max({a.y, b.y, cc.y, d.y});
      // The records that the triangles' tolerance may still take lie at most a thousandth of the
      // cell's size outside its box.
      const float margin = 0.001f * ((highX - lowX) + (highY - lowY));
      VisitLeaves(*index, lowX, highX, lowY, highY, 2, [&](const std::vector<Keyed>& items) {
        ForEachAcross(items, lowX - margin, highX + margin, [&](const Keyed& key) {
          if (!(key.y >= lowY - margin && key.y <= highY + margin)) return;
          for (int k = 0; k < found; ++k) {
            const Triangle& t = tris[k];
            const float dX = key.x - t.origin.x, dY = key.y - t.origin.y;
            const float s = t.sx * dX + t.sy * dY, u = t.tx * dX + t.ty * dY;
            if (!(s > -0.0001f && u > -0.0001f && s + u - 1.0f < 0.0001f)) continue;
            const float h = t.origin.z + dX * t.zx + dY * t.zy;
            Matrix4 tilt = kIdentityMatrix;
            const Vec3 rowX = Vec3(1.0f, 0.0f, t.zx).Normalized();
            const Vec3 rowY = Vec3(0.0f, 1.0f, t.zy).Normalized();
            const Vec3 rowZ = CrossVec3(rowX, rowY).Normalized();
            SetRow(tilt, 0, CrossVec3(rowY, rowZ).Normalized());
            SetRow(tilt, 1, rowY);
            SetRow(tilt, 2, rowZ);
            Offer(*key.record, h, tilt);
          }
        });
      });
    }
  }
  FinishRun(run);
}

void ProjectMapApply(CSceneObject* target, int reverse, int justTouch, Vec3 direction, int keepSections) {
  if (!target) return;
  WaitCursorScope wait;
  g_projectReverse = reverse;
  g_projectJustTouch = justTouch;
  const ViewFrame view = ViewFrame::OfCurrentView();
  g_mapAxisX = view.horizontal;
  g_mapAxisY = view.vertical;
  g_mapAxisZ = view.depth;
  ProjectionFrame(direction.x * static_cast<float>(view.horizontalSign),
                  direction.y * static_cast<float>(view.verticalSign),
                  direction.z * static_cast<float>(view.depthSign));
  g_mapAxisX = 0;
  g_mapAxisY = 1;
  g_mapAxisZ = 2;
  if (target->TypeCode() == kTypeCurve) {
    ProjectOntoCurve(target, keepSections);
  } else {
    ProjectOntoSurface(target, keepSections);
  }
  RedrawAllViews();
}
