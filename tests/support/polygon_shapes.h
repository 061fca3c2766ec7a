// Planar test regions shared by the triangulation tests and benchmarks: smooth outlines, outlines with
// holes, dented outlines and random simple polygons, all as 2-D contours (outlines counter-clockwise,
// holes clockwise).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "kernel/vector_math.h"

namespace polygon_shapes {

using Polygon2 = std::vector<std::pair<double, double>>;

inline double SignedArea(const Polygon2& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    s += a.first * b.second - b.first * a.second;
  }
  return 0.5 * s;
}

inline Polygon2 Reversed(Polygon2 p) { return Polygon2(p.rbegin(), p.rend()); }

inline Polygon2 Rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

inline Polygon2 Circle(int n, double radius, double cx = 0, double cy = 0) {
  Polygon2 p;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    p.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
  return p;
}

inline Polygon2 Star(int spikes, double inner, double outer, double cx = 0, double cy = 0) {
  Polygon2 p;
  for (int i = 0; i < 2 * spikes; ++i) {
    const double angle = M_PI * i / spikes;
    const double r = i % 2 == 0 ? outer : inner;
    p.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  return p;
}

// Teeth of width 1 and the given height on a base of height 1, walked counter-clockwise.
inline Polygon2 Comb(int teeth, double toothHeight) {
  Polygon2 p = {{0, 0}, {2.0 * teeth - 1, 0}};
  for (int i = teeth - 1; i >= 0; --i) {
    p.emplace_back(2.0 * i + 1, toothHeight);
    p.emplace_back(2.0 * i, toothHeight);
    if (i > 0) {
      p.emplace_back(2.0 * i, 1);
      p.emplace_back(2.0 * i - 1, 1);
    }
  }
  return p;
}

namespace detail {

// Appends the chain from s to t (both excluded) through the given points, which all lie in a convex
// region containing s and t: a random point r splits them by a line through r and a random point of
// the segment s-t, and each side is chained in its own half of the region.
inline void AppendChain(std::pair<double, double> s, std::pair<double, double> t,
                        std::vector<std::pair<double, double>> points, std::mt19937& rng, Polygon2& out) {
  // An explicit stack keeps deep splits off the call stack; the right part waits behind r.
  struct Task {
    std::pair<double, double> s, t;
    std::vector<std::pair<double, double>> points;
    bool emitOnly;
  };
  std::vector<Task> stack;
  stack.push_back({s, t, std::move(points), false});
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  while (!stack.empty()) {
    Task task = std::move(stack.back());
    stack.pop_back();
    if (task.emitOnly) {
      out.push_back(task.s);
      continue;
    }
    if (task.points.empty()) continue;
    const size_t pick = std::uniform_int_distribution<size_t>(0, task.points.size() - 1)(rng);
    const auto r = task.points[pick];
    const double u = unit(rng);
    const std::pair<double, double> m{task.s.first + u * (task.t.first - task.s.first),
                                      task.s.second + u * (task.t.second - task.s.second)};
    auto side = [&](std::pair<double, double> q) {
      return (m.first - r.first) * (q.second - r.second) - (m.second - r.second) * (q.first - r.first);
    };
    const double sSide = side(task.s);
    std::vector<std::pair<double, double>> first, second;
    for (size_t i = 0; i < task.points.size(); ++i) {
      if (i == pick) continue;
      (side(task.points[i]) * sSide > 0 ? first : second).push_back(task.points[i]);
    }
    stack.push_back({r, task.t, std::move(second), false});
    stack.push_back({r, r, {}, true});
    stack.push_back({task.s, r, std::move(first), false});
  }
}

}  // namespace detail

// A random simple polygon through n random points of the square [-size, size]^2, with many reflex
// corners (space partitioning: the points are chained recursively inside convex cells).
inline Polygon2 RandomSimplePolygon(int n, uint32_t seed, double size = 10) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coordinate(-size, size);
  std::vector<std::pair<double, double>> points(static_cast<size_t>(std::max(n, 3)));
  for (auto& q : points) q = {coordinate(rng), coordinate(rng)};
  const auto s = points[0], t = points[1];
  std::vector<std::pair<double, double>> left, right;
  for (size_t i = 2; i < points.size(); ++i) {
    const auto q = points[i];
    const double c =
        (t.first - s.first) * (q.second - s.second) - (t.second - s.second) * (q.first - s.first);
    (c > 0 ? left : right).push_back(q);
  }
  Polygon2 p{s};
  detail::AppendChain(s, t, std::move(right), rng, p);
  p.push_back(t);
  detail::AppendChain(t, s, std::move(left), rng, p);
  if (SignedArea(p) < 0) p = Reversed(p);
  return p;
}

// The benchmark shapes, each with about n points in all.
struct Region {
  std::vector<Polygon2> contours;  // contours[0] is an outline
};

inline Region CircleRegion(int n) { return {{Circle(n, 10)}}; }

// The slice of a ring band: a thin annulus.
inline Region RingBandRegion(int n) { return {{Circle(n / 2, 10), Reversed(Circle(n - n / 2, 9.2))}}; }

// A round outline with 20 round holes in a 5 x 4 pattern.
inline Region HolesRegion(int n) {
  Region r{{Circle(n / 2, 10)}};
  const int each = std::max(3, (n - n / 2) / 20);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) r.contours.push_back(Reversed(Circle(each, 1.0, -6.0 + 3 * i, -4.5 + 3 * j)));
  return r;
}

inline Region StarRegion(int n) { return {{Star(std::max(3, n / 2), 5, 10)}}; }

inline Region RandomRegion(int n, uint32_t seed = 2024) { return {{RandomSimplePolygon(n, seed)}}; }

inline Region CombRegion(int n) { return {{Comb(std::max(1, n / 4), 10)}}; }

// The region's contours in the x-y plane.
inline std::vector<std::vector<Vec3>> ToContours(const Region& region) {
  std::vector<std::vector<Vec3>> contours;
  for (const Polygon2& p : region.contours) {
    std::vector<Vec3> c;
    for (auto [u, v] : p) c.emplace_back(static_cast<float>(u), static_cast<float>(v), 0.0f);
    contours.push_back(std::move(c));
  }
  return contours;
}

}  // namespace polygon_shapes
