// A brute-force reference for span-CSG scenes: one ray per pixel against every triangle, combined by
// point membership between consecutive crossing depths.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "render/csg_scene.h"

namespace span_reference {

struct RefCrossing {
  double depth;
  int direction;
};

struct Interval {
  double entry;
  double exit;
};

inline constexpr double kDepthTolerance = 0.02;
inline constexpr double kEdgeMargin = 3e-3;

inline float Snapped(float y) {
  const float f = std::floor(y + 0.001f);
  return (y - f < 0.001f) ? f : y;
}

// The crossing of one raster-space triangle with pixel (x, y), following the engine's coverage rule:
// rows top <= y < bottom, columns floor(left + 0.9999) <= x < floor(right + 0.9999). Sets ambiguous
// when the pixel lies so close to a coverage boundary that float stepping may decide either way.
inline bool TriangleCrossing(const Vec3 v[3], int x, int y, RefCrossing& out, bool& ambiguous) {
  const double py[3] = {Snapped(v[0].y), Snapped(v[1].y), Snapped(v[2].y)};
  const double top = std::min({py[0], py[1], py[2]});
  const double bottom = std::max({py[0], py[1], py[2]});
  const double fy = y;
  if (!(top <= fy && fy < bottom)) return false;
  double xl = 1e30, xr = -1e30, dl = 0, dr = 0;
  for (int e = 0; e < 3; ++e) {
    const int f = (e + 1) % 3;
    const double y0 = py[e], y1 = py[f];
    if (y0 == y1) {
      if (y0 == fy) {
        for (int k : {e, f}) {
          if (v[k].x < xl) xl = v[k].x, dl = v[k].z;
          if (v[k].x > xr) xr = v[k].x, dr = v[k].z;
        }
      }
      continue;
    }
    if (fy < std::min(y0, y1) || fy > std::max(y0, y1)) continue;
    const double t = (fy - y0) / (y1 - y0);
    const double ex = v[e].x + (v[f].x - v[e].x) * t;
    const double ed = v[e].z + (v[f].z - v[e].z) * t;
    if (ex < xl) xl = ex, dl = ed;
    if (ex > xr) xr = ex, dr = ed;
  }
  const double a = xl + 0.9999, b = xr + 0.9999;
  const double firstX = std::floor(a), endX = std::floor(b);
  for (double edge : {a, b}) {
    const double nearest = std::round(edge);
    if (std::fabs(edge - nearest) < kEdgeMargin && std::fabs(x - nearest) <= 1.0) ambiguous = true;
  }
  if (!(firstX <= x && x < endX)) return false;
  if (xr - xl < 1e-3) {
    ambiguous = true;
    return false;
  }
  const double cross = (static_cast<double>(v[1].x) - v[0].x) * (py[2] - py[0]) - (py[1] - py[0]) * (static_cast<double>(v[2].x) - v[0].x);
  out.direction = cross < 0 ? 1 : -1;
  out.depth = dl + (dr - dl) * (x - xl) / (xr - xl);
  return true;
}

class Reference {
 public:
  explicit Reference(const CsgScene& scene) : scene_(scene) {
    raster_.resize(scene.nodes.size());
    for (size_t n = 0; n < scene.nodes.size(); ++n)
      for (const SceneTriangle& t : scene.nodes[n].triangles) {
        std::array<Vec3, 3> r;
        for (int k = 0; k < 3; ++k) r[static_cast<size_t>(k)] = TransformPoint(t.p[k], scene.view);
        raster_[n].push_back(r);
      }
  }

  // The intervals at a pixel; false when the pixel is too close to a coverage boundary to judge.
  bool Pixel(int x, int y, std::vector<Interval>& out) {
    bool ambiguous = false;
    crossings_.assign(scene_.nodes.size(), {});
    depths_.clear();
    for (size_t n = 0; n < scene_.nodes.size(); ++n)
      for (const auto& t : raster_[n]) {
        RefCrossing c;
        if (TriangleCrossing(t.data(), x, y, c, ambiguous)) {
          crossings_[n].push_back(c);
          depths_.push_back(c.depth);
        }
      }
    if (ambiguous) return false;
    std::sort(depths_.begin(), depths_.end(), std::greater<>());
    depths_.erase(std::unique(depths_.begin(), depths_.end()), depths_.end());
    mids_.clear();
    for (size_t k = 0; k + 1 < depths_.size(); ++k) mids_.push_back(0.5 * (depths_[k] + depths_[k + 1]));
    const std::vector<bool> inside = Inside(scene_.root);
    out.clear();
    for (size_t k = 0; k < mids_.size(); ++k) {
      if (!inside[k]) continue;
      if (k > 0 && inside[k - 1])
        out.back().exit = depths_[k + 1];
      else
        out.push_back({depths_[k], depths_[k + 1]});
    }
    return true;
  }

 private:
  // Membership by winding count, with the engine's rule that a run left open at the far end is lost.
  std::vector<bool> Winding(std::vector<RefCrossing> list) {
    std::sort(list.begin(), list.end(), [](const RefCrossing& a, const RefCrossing& b) { return a.depth > b.depth; });
    double closedUpTo = 1e30;  // depth of the farthest crossing at which the running sum is zero
    int sum = 0;
    for (size_t k = 0; k < list.size(); ++k) {
      sum += list[k].direction;
      const bool groupEnds = k + 1 == list.size() || list[k + 1].depth != list[k].depth;
      if (groupEnds && sum == 0) closedUpTo = list[k].depth;
    }
    std::vector<bool> inside(mids_.size(), false);
    for (size_t m = 0; m < mids_.size(); ++m) {
      int s = 0;
      for (const RefCrossing& c : list)
        if (c.depth > mids_[m]) s += c.direction;
      inside[m] = s != 0 && mids_[m] > closedUpTo;
    }
    return inside;
  }

  std::vector<bool> Inside(int index) {
    const CsgScene::Node& node = scene_.nodes[static_cast<size_t>(index)];
    if (node.op == kCsgLeaf) return Winding(crossings_[static_cast<size_t>(index)]);
    if (node.op == kCsgUnionOfLeaves) {
      std::vector<RefCrossing> all;
      for (int c : node.children)
        all.insert(all.end(), crossings_[static_cast<size_t>(c)].begin(), crossings_[static_cast<size_t>(c)].end());
      return Winding(all);
    }
    std::vector<bool> result = Inside(node.children[0]);
    for (size_t k = 1; k < node.children.size(); ++k) {
      const std::vector<bool> other = Inside(node.children[k]);
      for (size_t m = 0; m < result.size(); ++m) {
        if (node.op == kCsgUnion) result[m] = result[m] || other[m];
        if (node.op == kCsgIntersection) result[m] = result[m] && other[m];
        if (node.op == kCsgDifference) result[m] = result[m] && !other[m];
      }
    }
    return result;
  }

  const CsgScene& scene_;
  std::vector<std::vector<std::array<Vec3, 3>>> raster_;
  std::vector<std::vector<RefCrossing>> crossings_;
  std::vector<double> depths_;
  std::vector<double> mids_;
};

// Touching intervals merged and slivers dropped, so that both sides describe the same point set.
inline std::vector<Interval> Normalised(std::vector<Interval> in) {
  std::vector<Interval> out;
  for (const Interval& i : in) {
    if (i.entry - i.exit < kDepthTolerance) continue;
    if (!out.empty() && out.back().exit - i.entry < kDepthTolerance)
      out.back().exit = i.exit;
    else
      out.push_back(i);
  }
  return out;
}

inline std::string Describe(const std::vector<Interval>& list) {
  std::string s;
  for (const Interval& i : list) s += "[" + std::to_string(i.entry) + ", " + std::to_string(i.exit) + "] ";
  return s.empty() ? "(none)" : s;
}


// The engine's crossing list as intervals; checks that pairs are ordered, nearest first and disjoint.
inline bool EngineIntervals(const DepthCrossing* list, std::vector<Interval>& out) {
  out.clear();
  double previousExit = 1e30;
  for (const DepthCrossing* c = list; c != nullptr; c = c->next->next) {
    if (c->next == nullptr || c->depth < c->next->depth || c->depth > previousExit || c->span == nullptr) return false;
    previousExit = c->next->depth;
    out.push_back({c->depth, c->next->depth});
  }
  return true;
}

// True when two interval lists describe the same point set (after normalising).
inline bool SameIntervals(const std::vector<Interval>& engine, const std::vector<Interval>& reference) {
  const std::vector<Interval> a = Normalised(engine);
  const std::vector<Interval> b = Normalised(reference);
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::fabs(a[k].entry - b[k].entry) >= kDepthTolerance || std::fabs(a[k].exit - b[k].exit) >= kDepthTolerance)
      return false;
  return true;
}

}  // namespace span_reference
