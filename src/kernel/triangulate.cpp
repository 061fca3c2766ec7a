// Sweep-ordered ear clipping.
//
// All vertices of all contours are sorted along the sweep axis (ties by the other axis, then by input
// order). The first vertex in that order is the lowest remaining point of the region, hence a convex
// corner of its ring, and is always the next ear candidate. When its triangle contains other vertices,
// it is joined by a diagonal to the contained vertex farthest from the ear's opposite edge: no vertex
// lies between that vertex and the ear's apex, so the diagonal crosses no edge. Diagonals between two
// rings merge them (holes join the outline); within one ring they split it.
//
// The search for that vertex first walks the sweep list, which ends after a few records on smooth
// outlines. When the walk runs long (dented outlines, where an ear's triangle spans many vertices), a
// k-d tree over the remaining points answers instead: it visits only the boxes that can hold a point
// of the triangle farther from the opposite edge than the best found so far, so each ear costs about
// the logarithm of the point count. Both give the same vertex, hence the same triangles.
#include "kernel/triangulate.h"
#include "platform/program_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

int32_t g_triangulationDropAxis = 2;
int32_t g_triangulationAxisA = 0;
int32_t g_triangulationSweepAxis = 1;

namespace {

struct Point2 {
  double a = 0;      // coordinate on axis A
  double sweep = 0;  // coordinate on the sweep axis
};

struct Axes {
  int32_t a;
  int32_t sweep;
};

Point2 Project(const Vec3& p, Axes axes) { return Point2{PointAxis(p, axes.a), PointAxis(p, axes.sweep)}; }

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

// Sweep-list records an ear's walk takes before the search turns to the k-d tree, once the tree is
// built; it is built once all walks together have taken kWalksBeforeIndex records per point, so that
// outlines whose walks stay short never pay for it.
constexpr int32_t kScanBeforeIndex = 16;
constexpr int64_t kWalksBeforeIndex = 16;
// Points per leaf of the k-d tree.
constexpr int32_t kLeafSites = 16;

bool KeyLess(Point2 p, Point2 q) { return p.sweep < q.sweep || (p.sweep == q.sweep && p.a < q.a); }

// Whether the edge signs c1, c2, c3 of a point put it inside the triangle: all strictly on one side, or
// on one edge with the other two strictly on the same side.
bool InsideBySigns(double c1, double c2, double c3) {
  const int positive = (c1 > 0) + (c2 > 0) + (c3 > 0);
  const int negative = (c1 < 0) + (c2 < 0) + (c3 < 0);
  if (positive == 3 || negative == 3) return true;
  return (positive == 2 && negative == 0) || (negative == 2 && positive == 0);
}

// Points that coincide with a corner of the ear never count as inside it.
bool CoincidesWithCorner(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& q) {
  return !PointsDiffer(p, q) || EqualVec3(a, q) || EqualVec3(b, q);
}

struct Range {
  double lo, hi;
};

// [a0, a1] x [s0, s1] in the (A, sweep) plane.
struct Box {
  double a0, a1, s0, s1;
};

void Include(Box& b, Point2 q) {
  b.a0 = std::min(b.a0, q.a), b.a1 = std::max(b.a1, q.a);
  b.s0 = std::min(b.s0, q.sweep), b.s1 = std::max(b.s1, q.sweep);
}

// One edge (o, e) of an ear with the differences Cross takes of it.
struct EdgeLine {
  Point2 o;
  double dA, dS;

  EdgeLine() = default;
  EdgeLine(Point2 from, Point2 to) : o(from), dA(to.a - from.a), dS(to.sweep - from.sweep) {}

  // The range of the computed Cross(o, e, q) over the points q of the box. Every step of Cross (a
  // difference, a product by a fixed factor, a difference) is monotone in each coordinate of q,
  // rounding included, so the extremes are the values Cross computes at two corners: the range is
  // exact for the computed values, not only for the true ones.
  Range Over(const Box& b) const { return Range{Lowest(b), Highest(b)}; }
  double Lowest(const Box& b) const {
    return dA * ((dA >= 0 ? b.s0 : b.s1) - o.sweep) - dS * ((dS >= 0 ? b.a1 : b.a0) - o.a);
  }
  double Highest(const Box& b) const {
    return dA * ((dA >= 0 ? b.s1 : b.s0) - o.sweep) - dS * ((dS >= 0 ? b.a0 : b.a1) - o.a);
  }

  // A bound on how far the computed Cross(o, e, q) can be from its true value for q in the box: four
  // roundings (two differences, a product, the final difference) on each of its two terms, taken with
  // a wide margin.
  double Rounding(const Box& b) const {
    const double reachS = std::max(std::fabs(b.s0 - o.sweep), std::fabs(b.s1 - o.sweep));
    const double reachA = std::max(std::fabs(b.a0 - o.a), std::fabs(b.a1 - o.a));
    return 1e-15 * (std::fabs(dA) * reachS + std::fabs(dS) * reachA);
  }
};

struct SweepVertex {
  int32_t sweepNext = -1;
  int32_t sweepPrevious = -1;
  int32_t contourNext = -1;
  int32_t contourPrevious = -1;
  const Vec3* point = nullptr;
  Point2 projected;
};

// A node of the k-d tree over the input points ("sites"): the box of those of its sites that still
// have a record in the sweep list.
struct IndexNode {
  Box box;
  int32_t begin, end;  // its sites in the tree's site order
  int32_t left = -1, parent = -1;  // the right child follows the left one
};

class Triangulator {
 public:
  Triangulator(const TriangleCallback& callback, Axes axes, EarSearch search)
      : callback_(callback), axes_(axes), search_(search) {}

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
    sites_ = static_cast<int32_t>(vertices_.size());
    walkBudget_ = kWalksBeforeIndex * sites_;
    indexable_ = search_ != EarSearch::kScan;
    for (const SweepVertex& v : vertices_) {
      // The tree's boxes need numbers; with anything else the walk alone decides.
      if (!std::isfinite(v.projected.a) || !std::isfinite(v.projected.sweep)) indexable_ = false;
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

  // The ear at the head v: its corners and the sweep coordinate its triangle reaches.
  // The walk needs the first group of fields; the tree's search fills in the rest itself.
  struct Ear {
    int32_t v;
    const Vec3 *p, *a, *b;
    Point2 pp, pa, pb;
    double limit;
    double orientation;  // the doubled area

    double sign;         // of the doubled area
    double areaFloor;    // below the true doubled area's magnitude whatever the rounding
    EdgeLine edges[3];   // p-a, a-b, b-p
    double a0, a1;       // the reach along axis A of the points the inside test can take
    bool oppositeSigns;  // whether rounding can give all three edge values the sign opposite to the area

    // The rounding bound of all three edge values over the box.
    double Rounding(const Box& b) const {
      return edges[0].Rounding(b) + edges[1].Rounding(b) + edges[2].Rounding(b);
    }
  };

  // Whether the point q of a record lies in the ear's triangle, and its distance from the edge
  // opposite the ear vertex (in units of that edge's length). The sign test comes first: it settles
  // almost every point without the corner comparisons.
  static bool InEar(const Ear& ear, const SweepVertex& q, double& distance) {
    return InEarProjected(ear, q.projected, distance) &&
           !CoincidesWithCorner(*ear.p, *ear.a, *ear.b, *q.point);
  }
  // The sign part of it, for the projected point.
  static bool InEarProjected(const Ear& ear, Point2 q, double& distance) {
    const double c1 = Cross(ear.pp, ear.pa, q);
    const double c2 = Cross(ear.pa, ear.pb, q);
    const double c3 = Cross(ear.pb, ear.pp, q);
    distance = std::fabs(c2);
    return InsideBySigns(c1, c2, c3);
  }

  // The vertex to join v to, or -1 when v's triangle is an ear. Among the records inside the triangle
  // it is the one farthest from the opposite edge, the first in sweep order on a tie.
  int32_t FindEarIntruder(int32_t v) {
    const SweepVertex& rv = vertices_[v];
    Ear ear;
    ear.v = v;
    ear.p = rv.point;
    ear.a = vertices_[rv.contourNext].point;
    ear.b = vertices_[rv.contourPrevious].point;
    ear.pp = rv.projected;
    ear.pa = vertices_[rv.contourNext].projected;
    ear.pb = vertices_[rv.contourPrevious].projected;
    const double orientation = Cross(ear.pp, ear.pa, ear.pb);
    if (orientation == 0.0) return -1;  // collinear: a degenerate ear
    ear.limit = std::max(ear.pa.sweep, ear.pb.sweep);
    ear.orientation = orientation;
    int32_t best = -1;
    double bestDistance = -1.0;
    const bool useIndex =
        indexable_ && (search_ == EarSearch::kIndexed || indexBuilt_ || walkedTotal_ > walkBudget_);
    const int32_t walkLimit = !useIndex ? INT32_MAX : (search_ == EarSearch::kIndexed ? 0 : kScanBeforeIndex);
    int32_t walked = 0;
    int32_t r = rv.sweepNext;
    for (; r != -1 && vertices_[r].projected.sweep <= ear.limit && walked < walkLimit;
         r = vertices_[r].sweepNext, ++walked) {
      double distance;
      if (InEar(ear, vertices_[r], distance) && distance > bestDistance) {
        bestDistance = distance;
        best = r;
      }
    }
    walkedTotal_ += walked;
    // What the walk found so far is where the tree's search starts.
    if (r != -1 && vertices_[r].projected.sweep <= ear.limit) best = FindInIndex(ear, best, bestDistance);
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
      if (r != v && CornerContains(r, ear.pp, orientation > 0 ? 1.0 : -1.0)) return r;
    }
    return best;
  }

  // The k-d tree over the sites that still have records, built when the first walk runs long.
  void BuildIndex() {
    siteRecord_.assign(static_cast<size_t>(sites_), -1);
    treeSites_.clear();
    for (int32_t r = head_; r != -1; r = vertices_[r].sweepNext) {
      const int32_t site = SiteOf(r);
      if (siteRecord_[site] == -1) {
        siteRecord_[site] = r;
        treeSites_.push_back(site);
      }
    }
    siteLeaf_.assign(static_cast<size_t>(sites_), -1);
    treePoints_.resize(treeSites_.size());
    nodes_.assign(1, IndexNode{});
    BuildNode(0, 0, static_cast<int32_t>(treeSites_.size()), -1);
    indexBuilt_ = true;
  }

  // Fills in node index over the sites [begin, end) and builds its subtree; the two children of a
  // node stand next to each other, so that the search reads them together.
  void BuildNode(int32_t index, int32_t begin, int32_t end, int32_t parent) {
    IndexNode& node = nodes_[index];
    node.begin = begin;
    node.end = end;
    node.parent = parent;
    Box& b = node.box;
    b = Box{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (int32_t i = begin; i < end; ++i) Include(b, vertices_[treeSites_[i]].projected);
    if (end - begin <= kLeafSites) {
      for (int32_t i = begin; i < end; ++i) {
        siteLeaf_[treeSites_[i]] = index;
        treePoints_[i] = vertices_[treeSites_[i]].projected;
      }
      return;
    }
    // Split the longer side at the median.
    const bool alongA = b.a1 - b.a0 >= b.s1 - b.s0;
    const int32_t middle = begin + (end - begin) / 2;
    std::nth_element(treeSites_.begin() + begin, treeSites_.begin() + middle, treeSites_.begin() + end,
                     [&](int32_t x, int32_t y) {
                       const Point2 px = vertices_[x].projected, py = vertices_[y].projected;
                       return alongA ? px.a < py.a : px.sweep < py.sweep;
                     });
    const int32_t left = static_cast<int32_t>(nodes_.size());
    nodes_.resize(nodes_.size() + 2);
    nodes_[index].left = left;
    BuildNode(left, begin, middle, index);
    BuildNode(left + 1, middle, end, index);
  }

  // Keeps the tree's counts when record r leaves the sweep list: a site leaves the tree with its last
  // record. Records of one site stand next to each other in the list (a copy goes right after its
  // original), so a neighbour takes over as the site's record when there is one.
  void LeaveIndex(int32_t r) {
    const int32_t site = SiteOf(r);
    if (siteRecord_[site] != r) return;
    const int32_t before = vertices_[r].sweepPrevious, after = vertices_[r].sweepNext;
    if (before != -1 && SiteOf(before) == site) {
      siteRecord_[site] = before;
    } else if (after != -1 && SiteOf(after) == site) {
      siteRecord_[site] = after;
    } else {
      siteRecord_[site] = -1;
      Refit(site);
    }
  }

  // Updates the boxes above a site that left or came back: the leaf's box from its sites, each node's
  // above from its two children, up to the first that stays as it was. A node without sites keeps an
  // empty box (lower ends at infinity), which no search enters.
  void Refit(int32_t site) {
    IndexNode& l = nodes_[siteLeaf_[site]];
    l.box = Box{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (int32_t i = l.begin; i < l.end; ++i) {
      if (siteRecord_[treeSites_[i]] != -1) Include(l.box, treePoints_[i]);
    }
    for (int32_t n = l.parent; n != -1; n = nodes_[n].parent) {
      IndexNode& node = nodes_[n];
      const Box& x = nodes_[node.left].box;
      const Box& y = nodes_[node.left + 1].box;
      const Box box{std::min(x.a0, y.a0), std::max(x.a1, y.a1), std::min(x.s0, y.s0), std::max(x.s1, y.s1)};
      if (box.a0 == node.box.a0 && box.a1 == node.box.a1 && box.s0 == node.box.s0 && box.s1 == node.box.s1) break;
      node.box = box;
    }
  }

  // What a node can still offer the search: an upper bound on the distance of its points that can lie
  // in the ear's triangle, and a lower bound on their sweep order.
  struct Candidate {
    int32_t node;
    double bound;
    Point2 keyFloor;
  };

  static bool Beats(double distance, Point2 key, double bestDistance, Point2 bestKey) {
    return distance > bestDistance || (distance == bestDistance && KeyLess(key, bestKey));
  }

  // Whether some site of the node may lie in the ear's triangle; fills in what it can offer. A point
  // inside has the three edge values with the sign of the doubled area; its box is therefore cut to
  // the ear's reach first. All three of the other sign come only from rounding, and only where their
  // rounding together exceeds the area, which rules that case out for all but slivers.
  bool MayHold(const Ear& ear, int32_t index, Candidate& out) const {
    const IndexNode& n = nodes_[index];
    if (!(n.box.s0 <= ear.limit)) return false;
    out.node = index;
    out.bound = -1.0;
    const Box cut{std::max(n.box.a0, ear.a0), std::min(n.box.a1, ear.a1), n.box.s0,
                  std::min(n.box.s1, ear.limit)};
    if (cut.a0 <= cut.a1) {
      // Only the side of the area's sign matters here.
      double bound = -1.0;
      if (ear.sign > 0) {
        if (ear.edges[0].Highest(cut) >= 0 && ear.edges[2].Highest(cut) >= 0)
          bound = ear.edges[1].Highest(cut);
      } else if (ear.edges[0].Lowest(cut) <= 0 && ear.edges[2].Lowest(cut) <= 0) {
        bound = -ear.edges[1].Lowest(cut);
      }
      if (bound >= 0) {
        out.bound = bound;
        out.keyFloor = Point2{cut.a0, cut.s0};
      }
    }
    if (ear.oppositeSigns && !(ear.Rounding(n.box) < ear.areaFloor)) {
      const Range r1 = ear.edges[0].Over(n.box), r2 = ear.edges[1].Over(n.box), r3 = ear.edges[2].Over(n.box);
      const bool possible = ear.sign > 0 ? r1.lo <= 0 && r2.lo <= 0 && r3.lo <= 0
                                         : r1.hi >= 0 && r2.hi >= 0 && r3.hi >= 0;
      if (possible) {
        out.bound = std::max(out.bound, ear.sign > 0 ? -r2.lo : r2.hi);
        out.keyFloor = Point2{n.box.a0, n.box.s0};
      }
    }
    return out.bound >= 0;
  }

  // The first record in sweep order of the farthest point inside the ear, or -1; the tree's answer to
  // what the walk of the sweep list gives.
  int32_t FindInIndex(Ear& ear, int32_t found, double foundDistance) {
    if (!indexBuilt_) BuildIndex();
    ear.sign = ear.orientation > 0 ? 1.0 : -1.0;
    ear.edges[0] = EdgeLine(ear.pp, ear.pa);
    ear.edges[1] = EdgeLine(ear.pa, ear.pb);
    ear.edges[2] = EdgeLine(ear.pb, ear.pp);
    ear.areaFloor = std::fabs(ear.orientation) -
                    ear.edges[0].Rounding(Box{ear.pb.a, ear.pb.a, ear.pb.sweep, ear.pb.sweep});
    // The points the computed inside test takes lie within the triangle's box widened by a margin
    // that covers rounding: with the true edge values off by at most g (D + d) times the edge length
    // for a point at distance d from the triangle of diameter D (g bounds the relative rounding), such
    // a point lies in the triangle grown by that much, whose corners move by at most that over the
    // inradius times D.
    const double extentA =
        std::max({ear.pp.a, ear.pa.a, ear.pb.a}) - std::min({ear.pp.a, ear.pa.a, ear.pb.a});
    const double diameter = extentA + (ear.limit - ear.pp.sweep);
    const double k = 1e-15 * 1.5 * 3 * diameter * diameter / ear.areaFloor;
    const double margin = ear.areaFloor > 0 && k < 0.5 ? 2 * k * diameter / (1 - k) : INFINITY;
    ear.a0 = std::min({ear.pp.a, ear.pa.a, ear.pb.a}) - margin;
    ear.a1 = std::max({ear.pp.a, ear.pa.a, ear.pb.a}) + margin;

    // The ear's own point never lies inside it, yet it is the farthest from the opposite edge: out of
    // the tree for this search, it no longer draws the search to its boxes.
    const int32_t head = SiteOf(ear.v);
    const int32_t headRecord = siteRecord_[head];
    if (headRecord != -1) {
      siteRecord_[head] = -1;
      Refit(head);
    }
    const int32_t intruder = SearchIndex(ear, found, foundDistance);
    if (headRecord != -1) {
      siteRecord_[head] = headRecord;
      Refit(head);
    }
    return intruder;
  }

  int32_t SearchIndex(Ear& ear, int32_t found, double foundDistance) {
    int32_t bestSite = found == -1 ? -1 : SiteOf(found);
    double bestDistance = found == -1 ? -1.0 : foundDistance;
    Point2 bestKey = found == -1 ? Point2{} : vertices_[found].projected;
    ear.oppositeSigns = !(ear.Rounding(nodes_[0].box) < ear.areaFloor);
    stack_.clear();
    Candidate root;
    if (!nodes_.empty() && MayHold(ear, 0, root)) stack_.push_back(root);
    while (!stack_.empty()) {
      const Candidate c = stack_.back();
      stack_.pop_back();
      if (!Beats(c.bound, c.keyFloor, bestDistance, bestKey)) continue;
      const IndexNode& n = nodes_[c.node];
      if (n.left == -1) {
        for (int32_t i = n.begin; i < n.end; ++i) {
          const Point2 key = treePoints_[i];
          if (!(key.sweep <= ear.limit)) continue;
          // Outside the reach only points with the signs opposite to the area's could count.
          if (!(key.a >= ear.a0 && key.a <= ear.a1) && !ear.oppositeSigns) continue;
          double distance;
          if (!InEarProjected(ear, key, distance) || !Beats(distance, key, bestDistance, bestKey)) continue;
          const int32_t site = treeSites_[i];
          const int32_t record = siteRecord_[site];
          if (record == -1) continue;
          const SweepVertex& q = vertices_[record];
          if (CoincidesWithCorner(*ear.p, *ear.a, *ear.b, *q.point)) continue;
          bestDistance = distance;
          bestKey = key;
          bestSite = site;
        }
        continue;
      }
      // The more promising child goes on top, to be looked at first.
      Candidate left, right;
      const bool hasLeft =
          MayHold(ear, n.left, left) && Beats(left.bound, left.keyFloor, bestDistance, bestKey);
      const bool hasRight =
          MayHold(ear, n.left + 1, right) && Beats(right.bound, right.keyFloor, bestDistance, bestKey);
      if (hasLeft && hasRight) {
        const bool leftFirst = Beats(left.bound, left.keyFloor, right.bound, right.keyFloor);
        stack_.push_back(leftFirst ? right : left);
        stack_.push_back(leftFirst ? left : right);
      } else if (hasLeft) {
        stack_.push_back(left);
      } else if (hasRight) {
        stack_.push_back(right);
      }
    }
    if (bestSite == -1) return -1;
    // The first record of that point in sweep order that the walk would have taken: records of one
    // point stand together, and those that coincide with a corner in 3-D do not count.
    int32_t first = siteRecord_[bestSite];
    while (vertices_[first].sweepPrevious != -1 &&
           SamePoint(vertices_[vertices_[first].sweepPrevious].projected, bestKey)) {
      first = vertices_[first].sweepPrevious;
    }
    for (int32_t r = first; r != -1 && SamePoint(vertices_[r].projected, bestKey);
         r = vertices_[r].sweepNext) {
      double distance;
      if (r != ear.v && InEar(ear, vertices_[r], distance)) return r;
    }
    return siteRecord_[bestSite];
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

  // The input point of record r: records past the input's are copies made by diagonals.
  int32_t SiteOf(int32_t r) const { return r < sites_ ? r : copySites_[r - sites_]; }

  int32_t CopyAfter(int32_t original) {
    copySites_.push_back(SiteOf(original));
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
    if (indexBuilt_ && (vertices_[r].sweepPrevious != -1 || head_ == r)) LeaveIndex(r);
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
  const EarSearch search_;
  std::vector<SweepVertex> vertices_;
  int32_t head_ = -1;
  // The k-d tree, once built: its nodes (0 is the root), the sites in tree order, each site's leaf and
  // one of its records still in the sweep list (-1 when none is left).
  int32_t sites_ = 0;
  bool indexable_ = false;
  int64_t walkedTotal_ = 0;
  int64_t walkBudget_ = 0;
  bool indexBuilt_ = false;
  std::vector<IndexNode> nodes_;
  std::vector<int32_t> treeSites_;
  std::vector<Point2> treePoints_;  // the sites' points, in tree order
  std::vector<int32_t> siteLeaf_;
  std::vector<int32_t> siteRecord_;
  std::vector<int32_t> copySites_;  // SiteOf the copies
  std::vector<Candidate> stack_;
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
  const Point2 pp = Project(p, axes), pa = Project(a, axes), pb = Project(b, axes), pq = Project(q, axes);
  // Signs of q against the three edges.
  return InsideBySigns(Cross(pp, pa, pq), Cross(pa, pb, pq), Cross(pb, pp, pq)) &&
         !CoincidesWithCorner(p, a, b, q);
}

}  // namespace

bool PointInProjectedTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 q) {
  return InProjectedTriangle(p, a, b, q, Axes{g_triangulationAxisA, g_triangulationSweepAxis});
}

void TriangulatePolygons(int32_t nContours, const int32_t* counts, const Vec3* const* contourPoints,
                         const TriangleCallback& callback, EarSearch search) {
  if (nContours < 1 || counts == nullptr || contourPoints == nullptr || !callback) return;
  // A region with a point that is no number (a damaged file) has no area to split: an infinite
  // coordinate would only make every ear's triangle take in the whole sweep list.
  for (int32_t c = 0; c < nContours; ++c) {
    if (counts[c] < 3 || contourPoints[c] == nullptr) continue;
    for (int32_t k = 0; k < counts[c]; ++k)
      if (!IsFiniteVec3(contourPoints[c][k])) return;
  }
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
  Triangulator(callback, Axes{(drop + 1) % 3, (drop + 2) % 3}, search).Run(nContours, counts, contourPoints);
}

namespace {
void ResetTriangulationAxes() {
  g_triangulationDropAxis = 2;
  g_triangulationAxisA = 0;
  g_triangulationSweepAxis = 1;
}
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kKernel, ResetTriangulationAxes);
}  // namespace
