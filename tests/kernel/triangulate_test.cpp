#include "kernel/triangulate.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/bspline.h"
#include "support/polygon_shapes.h"

namespace {

using Contour = std::vector<Vec3>;

struct Triangle {
  Vec3 p[3];
};

std::vector<Triangle> Triangulate(const std::vector<Contour>& contours,
                                  EarSearch search = EarSearch::kAutomatic) {
  std::vector<int32_t> counts;
  std::vector<const Vec3*> points;
  for (const Contour& c : contours) {
    counts.push_back(static_cast<int32_t>(c.size()));
    points.push_back(c.data());
  }
  std::vector<Triangle> out;
  TriangulatePolygons(static_cast<int32_t>(contours.size()), counts.data(), points.data(),
                      [&](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy,
                          float cz) {
                        out.push_back(Triangle{{Vec3(ax, ay, az), Vec3(bx, by, bz), Vec3(cx, cy, cz)}});
                      },
                      search);
  return out;
}

// Places 2-D points in a plane: 0 x-y, 1 x-z, 2 y-z, 3 tilted.
Vec3 Embed(double u, double v, int plane) {
  switch (plane) {
    case 0: return Vec3(static_cast<float>(u), static_cast<float>(v), 0.5f);
    case 1: return Vec3(static_cast<float>(u), -2.0f, static_cast<float>(v));
    case 2: return Vec3(3.0f, static_cast<float>(u), static_cast<float>(v));
    default: return Vec3(static_cast<float>(u), static_cast<float>(0.6 * v), static_cast<float>(0.8 * v + 0.1 * u));
  }
}

using polygon_shapes::Comb;
using polygon_shapes::Polygon2;
using polygon_shapes::Rectangle;
using polygon_shapes::Reversed;
using polygon_shapes::SignedArea;
using polygon_shapes::Star;

// Twice the signed area of a triangle after mapping it back to the 2-D (u, v) of its plane.
double TriangleArea2D(const Triangle& t, int plane) {
  auto uv = [&](Vec3 p) -> std::pair<double, double> {
    switch (plane) {
      case 0: return {p.x, p.y};
      case 1: return {p.x, p.z};
      case 2: return {p.y, p.z};
      default: return {p.x, p.y / 0.6};
    }
  };
  auto a = uv(t.p[0]), b = uv(t.p[1]), c = uv(t.p[2]);
  return 0.5 * ((b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first));
}

// A region given in 2-D: outlines (counter-clockwise) and holes (clockwise).
struct Region {
  std::string name;
  std::vector<Polygon2> contours;  // contours[0] is an outline
};

// Triangulates the region in the given plane and checks that the triangles cover exactly its area
// and keep the outline's orientation.
void CheckCovers(const Region& region, int plane, bool reverse) {
  std::vector<Contour> contours;
  double expected = 0;
  for (Polygon2 p : region.contours) {
    if (reverse) p = Reversed(p);
    expected += SignedArea(p);
    Contour c;
    for (auto [u, v] : p) c.push_back(Embed(u, v, plane));
    contours.push_back(c);
  }
  const double sign = expected > 0 ? 1.0 : -1.0;
  const std::vector<Triangle> triangles = Triangulate(contours);
  double unsignedSum = 0;
  double scale = 0;
  for (auto [u, v] : region.contours[0]) scale = std::max({scale, std::fabs(u), std::fabs(v)});
  const double tolerance = 1e-5 * (scale * scale + 1) * (1 + triangles.size() * 0.01);
  int reversedCount = 0;
  for (const Triangle& t : triangles) {
    const double a = TriangleArea2D(t, plane);
    unsignedSum += std::fabs(a);
    if (a * sign < -tolerance) ++reversedCount;
  }
  const std::string what = region.name + " plane " + std::to_string(plane) + (reverse ? " reversed" : "");
  EXPECT_NEAR(unsignedSum, std::fabs(expected), tolerance * 10) << what;
  EXPECT_EQ(reversedCount, 0) << what;
}


// A random star-shaped polygon around the origin.
Polygon2 RandomRadial(std::mt19937& rng, int n, double minRadius) {
  std::uniform_real_distribution<double> angleJitter(0.0, 1.0), radius(minRadius, 1.0);
  Polygon2 p;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * (i + 0.9 * angleJitter(rng)) / n;
    const double r = radius(rng);
    p.emplace_back(r * std::cos(angle), r * std::sin(angle));
  }
  return p;
}

bool SegmentsCross(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
                   std::pair<double, double> d) {
  auto cross = [](auto o, auto p, auto q) {
    return (p.first - o.first) * (q.second - o.second) - (p.second - o.second) * (q.first - o.first);
  };
  const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// A random simple polygon (not star-shaped in general): random points untangled by 2-opt moves.
Polygon2 RandomSimple(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
  Polygon2 p;
  for (int i = 0; i < n; ++i) p.emplace_back(coordinate(rng), coordinate(rng));
  for (int pass = 0; pass < 10000; ++pass) {
    bool changed = false;
    for (int i = 0; i < n && !changed; ++i) {
      for (int j = i + 2; j < n && !changed; ++j) {
        if (i == 0 && j == n - 1) continue;
        if (SegmentsCross(p[i], p[i + 1], p[j], p[(j + 1) % n])) {
          std::reverse(p.begin() + i + 1, p.begin() + j + 1);
          changed = true;
        }
      }
    }
    if (!changed) break;
  }
  if (SignedArea(p) < 0) p = Reversed(p);
  return p;
}

std::vector<Region> GeneratedRegions() {
  std::vector<Region> regions;
  regions.push_back({"L-shape", {{{2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}, {1, 0}}}});
  regions.push_back({"star", {Star(7, 0.4, 2.0)}});
  regions.push_back({"star with holes", {Star(9, 1.0, 3.0), Reversed(Star(5, 0.2, 0.5, 0, 0)),
                                         Reversed(Rectangle(0.6, -0.2, 0.8, 0.2))}});
  regions.push_back({"comb", {Comb(6, 5)}});
  regions.push_back({"comb with holes", {Comb(4, 6), Reversed(Rectangle(0.2, 2, 0.8, 5)),
                                         Reversed(Rectangle(2.2, 2, 2.8, 3)), Reversed(Rectangle(2.2, 4, 2.8, 5))}});
  // A staircase: many ties on both axes.
  Polygon2 stairs = {{0, 0}, {6, 0}};
  for (int i = 6; i > 0; --i) {
    stairs.emplace_back(i, 7 - i);
    stairs.emplace_back(i - 1, 7 - i);
  }
  regions.push_back({"staircase", {stairs}});
  // Glyph-like outlines that start with collinear or repeated points.
  regions.push_back({"glyph O", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 4}, {0, 4}, {0, 2}},
                                 {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 1}, {1.5, 1}}}});
  regions.push_back({"glyph E", {{{0, 0}, {1.5, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {1, 3},
                                  {1, 4}, {3, 4}, {3, 5}, {0, 5}}}});
  regions.push_back({"repeated start", {{{0, 0}, {0, 0}, {2, 0}, {2, 2}, {1, 1}, {0, 2}}}});
  regions.push_back({"two outlines with holes", {Rectangle(0, 0, 4, 4), Reversed(Rectangle(1, 1, 3, 3)),
                                                 Rectangle(5, 0, 9, 4), Reversed(Star(6, 0.5, 1.5, 7, 2))}});
  regions.push_back({"island in a hole", {Rectangle(0, 0, 10, 10), Reversed(Rectangle(2, 2, 8, 8)),
                                          Rectangle(4, 4, 6, 6)}});
  // A hole whose lowest point lies level with outline vertices.
  regions.push_back({"level hole", {{{0, 0}, {4, 0}, {4, 1}, {6, 1}, {6, 4}, {0, 4}},
                                    Reversed(Rectangle(1, 1, 3, 3))}});
  // A hole joined to the outline by a zero-width bridge (as glyph converters emit).
  regions.push_back({"keyhole", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}, {1, 2}, {1, 3}, {3, 3}, {3, 1},
                                  {1, 1}, {1, 2}, {0, 2}}}});
  // Many holes in rows, level with each other: ties between holes in the sweep.
  Region cheese{"swiss cheese", {Rectangle(0, 0, 13, 9)}};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 4; ++j) {
      const double x = 1 + 2 * i, y = 1 + 2 * j;
      if ((i + j) % 3 == 0) {
        cheese.contours.push_back({{x + 0.5, y}, {x, y + 0.5}, {x + 0.5, y + 1}, {x + 1, y + 0.5}});  // diamond
      } else {
        cheese.contours.push_back(Reversed(Rectangle(x, y, x + 1, y + 1)));
      }
    }
  }
  regions.push_back(cheese);
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    const int n = 5 + i % 21;
    regions.push_back({"random simple " + std::to_string(i), {RandomSimple(rng, n)}});
  }
  for (int i = 0; i < 200; ++i) {
    const int n = 5 + i % 40;
    Region r{"random radial with hole " + std::to_string(i), {RandomRadial(rng, n, 0.5)}};
    Polygon2 hole = RandomRadial(rng, 3 + i % 6, 0.5);
    for (auto& [u, v] : hole) u *= 0.4, v *= 0.4;
    r.contours.push_back(Reversed(hole));
    regions.push_back(r);
  }
  // Random polygons on an integer grid: many exact ties and collinear runs.
  for (int i = 0; i < 200; ++i) {
    Polygon2 p = RandomSimple(rng, 5 + i % 16);
    for (auto& [u, v] : p) u = std::round(u * 3), v = std::round(v * 3);
    bool simple = SignedArea(p) > 0.5;
    for (size_t a = 0; a < p.size() && simple; ++a)
      for (size_t b = a + 1; b < p.size() && simple; ++b) simple = p[a] != p[b];
    for (size_t a = 0; a < p.size() && simple; ++a) {
      for (size_t b = a + 2; b < p.size() && simple; ++b) {
        if (a == 0 && b == p.size() - 1) continue;
        simple = !SegmentsCross(p[a], p[a + 1], p[b], p[(b + 1) % p.size()]);
      }
    }
    // Also reject vertices lying on other edges (touching, not simple).
    for (size_t a = 0; a < p.size() && simple; ++a) {
      for (size_t e = 0; e < p.size() && simple; ++e) {
        const auto s = p[e], t = p[(e + 1) % p.size()];
        if (a == e || a == (e + 1) % p.size()) continue;
        const double c = (t.first - s.first) * (p[a].second - s.second) - (t.second - s.second) * (p[a].first - s.first);
        const bool within = std::min(s.first, t.first) <= p[a].first && p[a].first <= std::max(s.first, t.first) &&
                            std::min(s.second, t.second) <= p[a].second && p[a].second <= std::max(s.second, t.second);
        simple = !(c == 0 && within);
      }
    }
    if (simple) regions.push_back({"grid polygon " + std::to_string(i), {p}});
  }
  return regions;
}

class TriangulateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernelState(); }
  void TearDown() override { ResetKernelState(); }
};

TEST_F(TriangulateTest, GeneratedRegionsAreCoveredWithTheOutlineOrientation) {
  for (const Region& region : GeneratedRegions()) {
    for (int plane = 0; plane < 4; ++plane) {
      CheckCovers(region, plane, false);
      CheckCovers(region, plane, true);
    }
  }
}

TEST_F(TriangulateTest, LShapeFromTheIssue) {
  const Contour l = {{2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 3}, {0, 0, 3}, {0, 0, 0}, {1, 0, 0}};
  std::vector<Triangle> triangles = Triangulate({l});
  double sum = 0;
  for (const Triangle& t : triangles) sum += std::fabs(TriangleArea2D(t, 1));
  EXPECT_NEAR(sum, 4.0, 1e-5);
  EXPECT_EQ(g_triangulationDropAxis, 1);
  EXPECT_EQ(g_triangulationAxisA, 2);
  EXPECT_EQ(g_triangulationSweepAxis, 0);
}

TEST_F(TriangulateTest, SquareGivesTheTwoTrianglesInOrder) {
  const std::vector<Triangle> t = Triangulate({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}});
  ASSERT_EQ(t.size(), 2u);
  const Vec3 expected[2][3] = {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{4, 0, 0}, {4, 4, 0}, {0, 4, 0}}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(EqualVec3(t[i].p[k], expected[i][k])) << i << " " << k;
}

TEST_F(TriangulateTest, ConcavePentagonStartsAfterADiagonal) {
  const std::vector<Triangle> t = Triangulate({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}}});
  ASSERT_EQ(t.size(), 3u);
  EXPECT_TRUE(EqualVec3(t[0].p[0], Vec3(0, 0, 0)));
  EXPECT_TRUE(EqualVec3(t[0].p[1], Vec3(2, 1, 0)));
  EXPECT_TRUE(EqualVec3(t[0].p[2], Vec3(0, 4, 0)));
}

TEST_F(TriangulateTest, SquareWithHoleGivesEightTriangles) {
  const Contour outline = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
  const Contour hole = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  const std::vector<Triangle> t = Triangulate({outline, hole});
  EXPECT_EQ(t.size(), 8u);
  for (const Triangle& tri : t) {
    const Vec3 c((tri.p[0].x + tri.p[1].x + tri.p[2].x) / 3, (tri.p[0].y + tri.p[1].y + tri.p[2].y) / 3, 0);
    EXPECT_FALSE(c.x > 1 && c.x < 3 && c.y > 1 && c.y < 3);  // nothing inside the hole
  }
}

TEST_F(TriangulateTest, ProjectionAxesFollowThePlane) {
  struct Case {
    Contour contour;
    int drop, a, sweep;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 2, 0, 1},
      {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, 1, 2, 0},
      {{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, 0, 1, 2},
      // Collinear start: the three-point normal is zero, the outline's normal decides.
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, 1, 2, 0},
      {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}}, 0, 1, 2},
  };
  for (const Case& c : cases) {
    Triangulate({c.contour});
    EXPECT_EQ(g_triangulationDropAxis, c.drop);
    EXPECT_EQ(g_triangulationAxisA, c.a);
    EXPECT_EQ(g_triangulationSweepAxis, c.sweep);
  }
}

TEST_F(TriangulateTest, RepeatedClosingPointGivesOneDegenerateTriangle) {
  const std::vector<Triangle> t = Triangulate({{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}}});
  ASSERT_EQ(t.size(), 3u);
  int degenerate = 0;
  double sum = 0;
  for (const Triangle& tri : t) {
    const double a = TriangleArea2D(tri, 0);
    degenerate += a == 0.0;
    sum += a;
  }
  EXPECT_EQ(degenerate, 1);
  EXPECT_NEAR(sum, 16.0, 1e-5);
}

// Input that is not a valid region: crossings, repeated and collinear points, not numbers.
std::vector<std::vector<Contour>> DegenerateInputs() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}},                      // bow tie
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},                      // one point
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},                      // a line
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},                                 // a reversal
      {{{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}, {0, nan, 0}}},                  // not numbers
      {{{0, 0, 0}, {inf, 0, 0}, {1, inf, 0}}},                             // infinities
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}},  // same contour twice
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{1, 1, 0}, {2, 1, 0}}},         // a contour too short
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{-1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {-1, 3, 0}}},
  };
}

// Random contours, half of them on a coarse grid: repeated points, collinear runs, overlapping edges.
std::vector<std::vector<Contour>> SelfIntersectingInputs() {
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> grid(-3, 3);
  std::uniform_real_distribution<float> real(-1.0f, 1.0f);
  std::vector<std::vector<Contour>> inputs;
  for (int i = 0; i < 300; ++i) {
    std::vector<Contour> input(1 + i % 3);
    size_t total = 0;
    for (Contour& c : input) {
      const int n = 3 + (i * 7 + static_cast<int>(total)) % 20;
      for (int k = 0; k < n; ++k) {
        c.push_back(i % 2 == 0 ? Vec3(static_cast<float>(grid(rng)), static_cast<float>(grid(rng)), 0)
                               : Vec3(real(rng), real(rng), 0.001f * real(rng)));
      }
      total += c.size();
    }
    inputs.push_back(input);
  }
  return inputs;
}

TEST_F(TriangulateTest, DegenerateInputsTerminate) {
  for (const auto& input : DegenerateInputs()) {
    size_t total = 0;
    for (const Contour& c : input) total += c.size();
    const std::vector<Triangle> t = Triangulate(input);
    EXPECT_LE(t.size(), 9 * total + 128);
  }
  // No contours, or null arrays: nothing happens.
  TriangulatePolygons(0, nullptr, nullptr, [](float, float, float, float, float, float, float, float, float) {
    ADD_FAILURE();
  });
}

// A coordinate that is no finite number, in any axis and any contour, refuses the whole region: an
// infinite point used to make every ear's triangle take in the whole sweep list (quadratic time).
TEST_F(TriangulateTest, NonFinitePointsGiveNoTriangles) {
  const float values[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float bad : values) {
    for (int axis = 0; axis < 3; ++axis) {
      for (int contour = 0; contour < 2; ++contour) {
        std::vector<Contour> region = {{{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}},
                                       {{2, 2, 0}, {2, 6, 0}, {6, 6, 0}, {6, 2, 0}}};
        Vec3& p = region[static_cast<size_t>(contour)][1];
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = bad;
        EXPECT_TRUE(Triangulate(region).empty()) << bad << " axis " << axis << " contour " << contour;
      }
    }
  }
  // The largest finite numbers are still numbers.
  EXPECT_EQ(Triangulate({{{0, 0, 0}, {3e38f, 0, 0}, {3e38f, 1, 0}, {0, 1, 0}}}).size(), 2u);
}

TEST_F(TriangulateTest, SelfIntersectingAndOverlappingInputTerminates) {
  const std::vector<std::vector<Contour>> inputs = SelfIntersectingInputs();
  for (size_t i = 0; i < inputs.size(); ++i) {
    size_t total = 0;
    for (const Contour& c : inputs[i]) total += c.size();
    const std::vector<Triangle> t = Triangulate(inputs[i]);
    EXPECT_LE(t.size(), 9 * total + 128) << i;
  }
}

TEST_F(TriangulateTest, PointInProjectedTriangleEdgesAndCorners) {
  Triangulate({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});  // project onto x-y
  const Vec3 p(0, 0, 0), a(4, 0, 0), b(0, 4, 0);
  struct Case {
    Vec3 q;
    bool inside;
  } cases[] = {{{1, 1, 0}, true},     {{2, 0, 0}, true},  {{2, 2, 0}, true}, {{0, 0, 0}, false},
               {{4, 0.00005f, 0}, false}, {{5, 5, 0}, false}, {{-1, 1, 0}, false}};
  for (const Case& c : cases) EXPECT_EQ(PointInProjectedTriangle(p, a, b, c.q), c.inside) << c.q.x << "," << c.q.y;
}

// Count and FNV-1a hash of the corners' bits, in the order the triangles come: two runs give the same
// digest exactly when they give the same triangles with the same corners in the same order.
struct Digest {
  EarSearch search = EarSearch::kAutomatic;
  size_t triangles = 0;
  uint64_t hash = 14695981039346656037ull;

  void Add(const std::vector<Contour>& contours) {
    for (const Triangle& t : Triangulate(contours, search)) {
      ++triangles;
      for (const Vec3& p : t.p) {
        for (float f : {p.x, p.y, p.z}) {
          uint32_t bits;
          std::memcpy(&bits, &f, sizeof bits);
          for (int k = 0; k < 4; ++k) hash = (hash ^ ((bits >> (8 * k)) & 0xffu)) * 1099511628211ull;
        }
      }
    }
  }
};

std::vector<Contour> Embedded(const polygon_shapes::Region& region, int plane) {
  std::vector<Contour> contours;
  for (const Polygon2& p : region.contours) {
    Contour c;
    for (auto [u, v] : p) c.push_back(Embed(u, v, plane));
    contours.push_back(c);
  }
  return contours;
}

// Every point twice in a row.
polygon_shapes::Region Doubled(polygon_shapes::Region region) {
  for (Polygon2& p : region.contours) {
    Polygon2 twice;
    for (const auto& q : p) twice.insert(twice.end(), {q, q});
    p = twice;
  }
  return region;
}

// A point in the middle of every edge: straight corners everywhere.
polygon_shapes::Region Subdivided(polygon_shapes::Region region) {
  for (Polygon2& p : region.contours) {
    Polygon2 finer;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto a = p[i], b = p[(i + 1) % p.size()];
      finer.insert(finer.end(), {a, {0.5 * (a.first + b.first), 0.5 * (a.second + b.second)}});
    }
    p = finer;
  }
  return region;
}

// Square holes in a square whose corners touch their neighbours' corners.
polygon_shapes::Region TouchingHoles(int rows) {
  polygon_shapes::Region r{{Rectangle(0, 0, rows + 2.0, rows + 2.0)}};
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j)
      if ((i + j) % 2 == 0) r.contours.push_back(Reversed(Rectangle(1 + i, 1 + j, 2 + i, 2 + j)));
  return r;
}

// The triangles of these outlines as they were before the intruder search was indexed, in each way of
// searching: the faster search must find the same intruder for every ear, so caps, glyphs and slice
// meshes stay as they were.
TEST_F(TriangulateTest, TrianglesStayAsTheyWere) {
  namespace ps = polygon_shapes;
  struct Case {
    std::string name;
    std::function<void(Digest&)> add;
    size_t triangles;
    uint64_t hash;
  };
  auto one = [](const ps::Region& region, int plane) {
    return [region, plane](Digest& d) { d.Add(Embedded(region, plane)); };
  };
  const Case cases[] = {
      {"circle", one(ps::CircleRegion(2000), 0), 1998, 0x5365c9fa91327b7bull},
      {"ring band", one(ps::RingBandRegion(2000), 0), 2000, 0xb1b08812c1b93225ull},
      {"20 holes", one(ps::HolesRegion(4000), 0), 4038, 0x4347760b043bd9a9ull},
      {"star", one(ps::StarRegion(2000), 0), 1998, 0xb8b4e4f4abbad693ull},
      {"random", one(ps::RandomRegion(3000), 0), 2998, 0xbd29fe8088dd52c5ull},
      {"random x-z", one(ps::RandomRegion(1000, 7), 1), 998, 0x254f8ef4cb161454ull},
      {"comb", one(ps::CombRegion(2000), 0), 1998, 0x41501b06bbbd3920ull},
      {"star tilted", one(ps::StarRegion(1000), 3), 998, 0xdbd825f3144ec54bull},
      {"doubled points", one(Doubled(ps::HolesRegion(600)), 0), 1238, 0xfa4f549561de0023ull},
      {"collinear comb", one(Subdivided(ps::CombRegion(400)), 2), 798, 0x767680dc67e2b21ull},
      {"touching holes", one(TouchingHoles(12), 0), 314, 0x4192736f0cd99f35ull},
      {"generated regions",
       [](Digest& d) {
         for (const Region& region : GeneratedRegions())
           for (int plane = 0; plane < 4; ++plane)
             for (bool reverse : {false, true}) {
               ps::Region r{region.contours};
               if (reverse)
                 for (Polygon2& p : r.contours) p = Reversed(p);
               d.Add(Embedded(r, plane));
             }
       },
       83088, 0xe589a182a28b669bull},
      {"self-intersecting",
       [](Digest& d) {
         for (const auto& input : SelfIntersectingInputs()) d.Add(input);
       },
       15622, 0xbbc8e2153e879f90ull},
      {"degenerate",
       [](Digest& d) {
         for (const auto& input : DegenerateInputs()) d.Add(input);
       },
       // The two inputs with points that are no finite numbers give no triangles (3 before).
       14, 0x6e8aaacd34cae498ull},
  };
  for (const Case& c : cases) {
    for (EarSearch search : {EarSearch::kAutomatic, EarSearch::kScan, EarSearch::kIndexed}) {
      Digest d{search};
      c.add(d);
      const std::string what = c.name + " search " + std::to_string(static_cast<int>(search));
      EXPECT_EQ(d.triangles, c.triangles) << what;
      EXPECT_EQ(d.hash, c.hash) << what << " 0x" << std::hex << d.hash;
    }
  }
}

// The tree's search must find what the walk of the sweep list finds on any input, also where rounding
// decides: outlines snapped to grids (ties, repeated and collinear points, crossings), slivers along
// a nearly straight line, points far from the rest, and small features far from the origin.
TEST_F(TriangulateTest, IndexedSearchFindsWhatTheWalkFinds) {
  namespace ps = polygon_shapes;
  std::vector<std::pair<std::string, std::vector<Contour>>> inputs;
  auto add = [&](const std::string& name, const std::vector<Polygon2>& polygons, double scale,
                 double offset) {
    std::vector<Contour> contours;
    for (const Polygon2& p : polygons) {
      Contour c;
      for (auto [u, v] : p)
        c.emplace_back(static_cast<float>(offset + scale * u), static_cast<float>(offset + scale * v), 0.0f);
      contours.push_back(c);
    }
    inputs.emplace_back(name, contours);
  };
  for (int i = 0; i < 120; ++i) {
    Polygon2 outline = ps::RandomSimplePolygon(30 + 7 * i, 500 + i);
    const double grid = std::array<double, 4>{0.0, 0.5, 2.0, 5.0}[i % 4];
    if (grid > 0)
      for (auto& [u, v] : outline) u = grid * std::round(u / grid), v = grid * std::round(v / grid);
    std::vector<Polygon2> polygons = {outline};
    if (i % 3 == 0) polygons.push_back(Reversed(ps::Circle(12 + i % 20, 1.5, 0.5, -0.5)));
    const double scale = std::array<double, 3>{1.0, 1e-3, 1e4}[i % 3];
    const double offset = i % 5 == 4 ? 3e4 : 0.0;
    add("random " + std::to_string(i), polygons, scale, offset);
  }
  // Many points within rounding of one line, and one far above it: the ears are slivers.
  Polygon2 sliver;
  for (int k = 0; k <= 400; ++k) sliver.emplace_back(k, 1e-6 * std::sin(0.7 * k));
  sliver.emplace_back(200, 1e5);
  add("slivers", {sliver}, 1.0, 0.0);
  // A comb with one tooth reaching far out.
  Polygon2 comb = Comb(300, 10);
  comb[comb.size() - 2].second = 1e30;
  add("far tooth", {comb}, 1.0, 0.0);
  add("doubled comb", Doubled(ps::CombRegion(800)).contours, 1.0, 0.0);
  for (const auto& [name, contours] : inputs) {
    const std::vector<Triangle> walked = Triangulate(contours, EarSearch::kScan);
    const std::vector<Triangle> indexed = Triangulate(contours, EarSearch::kIndexed);
    ASSERT_EQ(walked.size(), indexed.size()) << name;
    for (size_t t = 0; t < walked.size(); ++t) {
      bool same = true;
      for (int k = 0; k < 3; ++k)
        same = same && std::memcmp(&walked[t].p[k], &indexed[t].p[k], sizeof(Vec3)) == 0;
      ASSERT_TRUE(same) << name << ": triangle " << t << " differs";
    }
  }
}

}  // namespace
