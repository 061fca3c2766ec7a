// Sweep-ordered ear clipping.
//
// All vertices of all contours are sorted along the sweep axis (ties by the other axis, then by input
// order). The first vertex in that order is the lowest remaining point of the region, hence a convex
// corner of its ring, and is always the next ear candidate. When its triangle contains other vertices,
// it is joined by a diagonal to the contained vertex farthest from the ear's opposite edge: no vertex
// lies between that vertex and the ear's apex, so the diagonal crosses no edge. Diagonals between two
// rings merge them (holes join the outline); within one ring they split it.
#include "kernel/triangulate.h"
#include "platform/program_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

int32_t g_triangulationDropAxis = 2;
int32_t g_triangulationAxisA = 0;
int32_t g_triangulationSweepAxis = 1;

namespace {

float Coordinate(const Vec3& p, int32_t axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }

struct Point2 {
  double a = 0;      // coordinate on axis A
  double sweep = 0;  // coordinate on the sweep axis
};

struct Axes {
  int32_t a;
  int32_t sweep;
};

Point2 Project(const Vec3& p, Axes axes) { return Point2{Coordinate(p, axes.a), Coordinate(p, axes.sweep)}; }

// Whether q lies in the projected triangle (p, a, b); see PointInProjectedTriangle.
bool InProjectedTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 q, Axes axes);

// Twice the signed area of (o, p, q) in the (A, sweep) plane.
double Cross(Point2 o, Point2 p, Point2 q) {
  return (p.a - o.a) * (q.sweep - o.sweep) - (p.sweep - o.sweep) * (q.a - o.a);
}

// Orders NaN after every number so that sorting stays well defined for any input.
bool Less(double x, double y) {
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x < y;
}

struct SweepVertex {
  int32_t sweepNext = -1;
  int32_t sweepPrevious = -1;
  int32_t contourNext = -1;
  int32_t contourPrevious = -1;
  const Vec3* point = nullptr;
  Point2 projected;
};

class Triangulator {
 public:
  Triangulator(const TriangleCallback& callback, Axes axes) : callback_(callback), axes_(axes) {}

  void Run(int32_t nContours, const int32_t* counts, const Vec3* const* contourPoints) {
    BuildSweepList(nContours, counts, contourPoints);
    // Every diagonal is an edge of the final triangulation; the bound only matters for input that is
    // not a valid region, where it guarantees the loop ends.
    int64_t diagonalsLeft = 4 * static_cast<int64_t>(vertices_.size()) + 64;
    while (head_ != -1) {
      const int32_t v = head_;
      const int32_t w = diagonalsLeft > 0 ? FindEarIntruder(v) : -1;
      if (w != -1) {
        --diagonalsLeft;
        SplitAlongDiagonal(v, w);
        continue;
      }
      const SweepVertex& rv = vertices_[v];
      const Vec3& p = *rv.point;
      const Vec3& a = *vertices_[rv.contourNext].point;
      const Vec3& b = *vertices_[rv.contourPrevious].point;
      callback_(p.x, p.y, p.z, a.x, a.y, a.z, b.x, b.y, b.z);
      const int32_t next = rv.contourNext, previous = rv.contourPrevious;
      if (vertices_[vertices_[next].contourNext].contourNext == v) {
        Unlink(v);
        Unlink(next);
        Unlink(previous);
      } else {
        vertices_[next].contourPrevious = previous;
        vertices_[previous].contourNext = next;
        Unlink(v);
      }
    }
  }

 private:
  void BuildSweepList(int32_t nContours, const int32_t* counts, const Vec3* const* contourPoints) {
    size_t total = 0;
    for (int32_t c = 0; c < nContours; ++c) {
      if (counts[c] >= 3 && contourPoints[c] != nullptr) total += static_cast<size_t>(counts[c]);
    }
    vertices_.reserve(total * 2 + 16);
    for (int32_t c = 0; c < nContours; ++c) {
      const int32_t n = counts[c];
      if (n < 3 || contourPoints[c] == nullptr) continue;
      const int32_t first = static_cast<int32_t>(vertices_.size());
      for (int32_t k = 0; k < n; ++k) {
        SweepVertex v;
        v.point = &contourPoints[c][k];
        v.projected = Project(*v.point, axes_);
        v.contourNext = first + (k + 1) % n;
        v.contourPrevious = first + (k + n - 1) % n;
        vertices_.push_back(v);
      }
    }
    std::vector<int32_t> order(vertices_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
      return SweepLess(vertices_[x].projected, vertices_[y].projected);
    });
    head_ = order.empty() ? -1 : order[0];
    for (size_t i = 0; i < order.size(); ++i) {
      vertices_[order[i]].sweepPrevious = i == 0 ? -1 : order[i - 1];
      vertices_[order[i]].sweepNext = i + 1 < order.size() ? order[i + 1] : -1;
    }
  }

  static bool SweepLess(Point2 p, Point2 q) {
    if (Less(p.sweep, q.sweep)) return true;
    if (Less(q.sweep, p.sweep)) return false;
    return Less(p.a, q.a);
  }

  static bool SamePoint(Point2 p, Point2 q) { return p.a == q.a && p.sweep == q.sweep; }

  // The vertex to join v to, or -1 when v's triangle is an ear.
  int32_t FindEarIntruder(int32_t v) const {
    const SweepVertex& rv = vertices_[v];
    const Vec3& p = *rv.point;
    const Vec3& a = *vertices_[rv.contourNext].point;
    const Vec3& b = *vertices_[rv.contourPrevious].point;
    const Point2 pp = rv.projected;
    const Point2 pa = vertices_[rv.contourNext].projected;
    const Point2 pb = vertices_[rv.contourPrevious].projected;
    const double orientation = Cross(pp, pa, pb);
    if (orientation == 0.0) return -1;  // collinear: a degenerate ear
    const double limit = std::max(pa.sweep, pb.sweep);
    int32_t best = -1;
    double bestDistance = -1.0;
    for (int32_t r = rv.sweepNext; r != -1 && vertices_[r].projected.sweep <= limit;
         r = vertices_[r].sweepNext) {
      const SweepVertex& q = vertices_[r];
      if (!InProjectedTriangle(p, a, b, *q.point, axes_)) continue;
      const double distance = std::fabs(Cross(pa, pb, q.projected));
      if (distance > bestDistance) {
        bestDistance = distance;
        best = r;
      }
    }
    if (best == -1) return -1;
    // Several records can share the chosen point (touching contours, earlier diagonals): take the one
    // whose corner opens towards v, so that the diagonal runs inside its ring.
    int32_t first = best;
    while (vertices_[first].sweepPrevious != -1 &&
           SamePoint(vertices_[vertices_[first].sweepPrevious].projected, vertices_[best].projected)) {
      first = vertices_[first].sweepPrevious;
    }
    for (int32_t r = first; r != -1 && SamePoint(vertices_[r].projected, vertices_[best].projected);
         r = vertices_[r].sweepNext) {
      if (r != v && CornerContains(r, pp, orientation > 0 ? 1.0 : -1.0)) return r;
    }
    return best;
  }

  // Whether the direction from w towards target lies within the region's angle at w.
  bool CornerContains(int32_t w, Point2 target, double sign) const {
    const Point2 o = vertices_[w].projected;
    const Point2 n = vertices_[vertices_[w].contourNext].projected;
    const Point2 pr = vertices_[vertices_[w].contourPrevious].projected;
    const double toNext = sign * Cross(o, n, target);        // target left of w -> next
    const double fromPrevious = sign * Cross(o, target, pr);  // target right of w -> previous
    const double turn = sign * Cross(o, n, pr);
    if (turn > 0.0) return toNext > 0.0 && fromPrevious > 0.0;
    // Reflex (or straight) corner: inside unless strictly within the outer angle.
    return !(toNext < 0.0 && fromPrevious < 0.0);
  }

  int32_t CopyAfter(int32_t original) {
    SweepVertex copy = vertices_[original];
    copy.sweepPrevious = original;
    const int32_t index = static_cast<int32_t>(vertices_.size());
    vertices_.push_back(copy);
    if (copy.sweepNext != -1) vertices_[copy.sweepNext].sweepPrevious = index;
    vertices_[original].sweepNext = index;
    return index;
  }

  void SplitAlongDiagonal(int32_t v, int32_t w) {
    const int32_t vc = CopyAfter(v);  // keeps v's successor
    const int32_t wc = CopyAfter(w);  // keeps w's predecessor
    const int32_t vNext = vertices_[v].contourNext;
    const int32_t wPrevious = vertices_[w].contourPrevious;
    vertices_[v].contourNext = w;
    vertices_[w].contourPrevious = v;
    vertices_[vc].contourNext = vNext;
    vertices_[vc].contourPrevious = wc;
    vertices_[vNext].contourPrevious = vc;
    vertices_[wc].contourNext = vc;
    vertices_[wc].contourPrevious = wPrevious;
    vertices_[wPrevious].contourNext = wc;
  }

  void Unlink(int32_t r) {
    SweepVertex& v = vertices_[r];
    if (v.sweepPrevious != -1) {
      vertices_[v.sweepPrevious].sweepNext = v.sweepNext;
    } else if (head_ == r) {
      head_ = v.sweepNext;
    }
    if (v.sweepNext != -1) vertices_[v.sweepNext].sweepPrevious = v.sweepPrevious;
    v.sweepNext = v.sweepPrevious = -1;
  }

  const TriangleCallback& callback_;
  const Axes axes_;
  std::vector<SweepVertex> vertices_;
  int32_t head_ = -1;
};

// Newell's normal of a closed contour: robust when its first points are collinear or repeated.
Vec3 NewellNormal(const Vec3* p, int32_t n) {
  double nx = 0, ny = 0, nz = 0;
  for (int32_t i = 0; i < n; ++i) {
    const Vec3& c = p[i];
    const Vec3& d = p[(i + 1) % n];
    nx += (static_cast<double>(c.y) - d.y) * (static_cast<double>(c.z) + d.z);
    ny += (static_cast<double>(c.z) - d.z) * (static_cast<double>(c.x) + d.x);
    nz += (static_cast<double>(c.x) - d.x) * (static_cast<double>(c.y) + d.y);
  }
  return Vec3(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz));
}

bool InProjectedTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 q, Axes axes) {
  if (!PointsDiffer(p, q) || EqualVec3(a, q) || EqualVec3(b, q)) return false;
  const Point2 pp = Project(p, axes), pa = Project(a, axes), pb = Project(b, axes), pq = Project(q, axes);
  // Signs of q against the three edges.
  const double c1 = Cross(pp, pa, pq);
  const double c2 = Cross(pa, pb, pq);
  const double c3 = Cross(pb, pp, pq);
  const int positive = (c1 > 0) + (c2 > 0) + (c3 > 0);
  const int negative = (c1 < 0) + (c2 < 0) + (c3 < 0);
  if (positive == 3 || negative == 3) return true;
  // On one edge (one test exactly 0) with the other two strictly on the same side.
  return (positive == 2 && negative == 0) || (negative == 2 && positive == 0);
}

}  // namespace

bool PointInProjectedTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 q) {
  return InProjectedTriangle(p, a, b, q, Axes{g_triangulationAxisA, g_triangulationSweepAxis});
}

void TriangulatePolygons(int32_t nContours, const int32_t* counts, const Vec3* const* contourPoints,
                         const TriangleCallback& callback) {
  if (nContours < 1 || counts == nullptr || contourPoints == nullptr || !callback) return;
  // Plane normal from the first three points of the outline; when they are collinear or repeated
  // (common in glyph outlines) the normal of the whole outline.
  Vec3 normal;
  int32_t outline = 0;
  while (outline < nContours && (counts[outline] < 3 || contourPoints[outline] == nullptr)) ++outline;
  if (outline < nContours) {
    const Vec3* p = contourPoints[outline];
    const Vec3 e1 = SubtractVec3(p[1], p[0]);
    const Vec3 e2 = SubtractVec3(p[1], p[2]);
    normal = CrossVec3(e1, e2);
    const double n2 = DotVec3(normal, normal);
    const double scale = static_cast<double>(DotVec3(e1, e1)) * DotVec3(e2, e2);
    // Zero up to rounding: the angle at P1 is below about 1e-5 radians from straight.
    if (!(n2 > 1e-10 * scale)) normal = NewellNormal(p, counts[outline]);
  }
  int32_t drop = 2;
  float magnitude = std::fabs(normal.z);
  if (std::fabs(normal.x) > magnitude) drop = 0, magnitude = std::fabs(normal.x);
  if (std::fabs(normal.y) > magnitude) drop = 1;
  g_triangulationDropAxis = drop;
  g_triangulationAxisA = (drop + 1) % 3;
  g_triangulationSweepAxis = (drop + 2) % 3;

  // The run works on its own copy of the axes; the globals only report them.
  Triangulator(callback, Axes{(drop + 1) % 3, (drop + 2) % 3}).Run(nContours, counts, contourPoints);
}

namespace {
void ResetTriangulationAxes() {
  g_triangulationDropAxis = 2;
  g_triangulationAxisA = 0;
  g_triangulationSweepAxis = 1;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kKernel, ResetTriangulationAxes);
}  // namespace
