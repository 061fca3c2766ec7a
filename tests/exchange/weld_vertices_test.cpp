// Welding of imported corners: the cases of the rule itself, and agreement with the plain reference
// on random clouds with near misses, far outliers and numbers that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "exchange/weld_reference.h"
#include "exchange/weld_vertices.h"

namespace {

std::vector<int32_t> Renumbering(const WeldedPoints& w, size_t n) {
  return std::vector<int32_t>(w.renumbering.get(), w.renumbering.get() + n);
}

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectAgreesWithReference(const std::vector<Vec3>& points) {
  WeldedPoints fast;
  ASSERT_TRUE(WeldVertices(points.data(), static_cast<int32_t>(points.size()), fast));
  const ReferenceWeld slow = ReferenceWeldVertices(points.data(), static_cast<int32_t>(points.size()));
  ASSERT_EQ(fast.count, static_cast<int32_t>(slow.points.size()));
  EXPECT_EQ(Renumbering(fast, points.size()), slow.renumbering);
  for (int32_t i = 0; i < fast.count; ++i) EXPECT_TRUE(SameBits(fast.points[i], slow.points[static_cast<size_t>(i)])) << i;
}

TEST(WeldVertices, MergesCornersCloserThanTheToleranceIntoTheirFirstPoint) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    std::vector<int32_t> renumbering;
  };
  const float tolerance = 0.0001f;
  const std::vector<Case> cases = {
      {"two triangles sharing an edge",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {0, 1, 2, 1, 3, 2}},
      {"closer than 0.0001 on every axis", {{0, 0, 0}, {4, 4, 4}, {0.00009f, -0.00009f, 0.00005f}}, {0, 1, 0}},
      {"exactly the tolerance apart", {{0, 0, 0}, {4, 4, 4}, {tolerance, 0, 0}}, {0, 1, 2}},
      // The third point matches both earlier ones; the newest wins.
      {"newest match", {{0, 0, 0}, {0.00015f, 0, 0}, {0.00008f, 0, 0}, {4, 4, 4}}, {0, 1, 1, 2}},
      // Box 0..32: the first boundary of x is at 1; the pair straddles it.
      {"pair on two sides of a cell boundary", {{0, 0, 0}, {32, 32, 32}, {0.99996f, 0, 0}, {1.00003f, 0, 0}}, {0, 1, 2, 3}},
      {"single point", {{5, 6, 7}}, {0}},
  };
  for (const Case& c : cases) {
    WeldedPoints w;
    ASSERT_TRUE(WeldVertices(c.points.data(), static_cast<int32_t>(c.points.size()), w)) << c.what;
    EXPECT_EQ(Renumbering(w, c.points.size()), c.renumbering) << c.what;
    for (size_t i = 0; i < c.points.size(); ++i) {
      // A unique point is its founding point: the first input point that took its number.
      const int32_t u = c.renumbering[i];
      if (std::find(c.renumbering.begin(), c.renumbering.end(), u) - c.renumbering.begin() == static_cast<long>(i)) {
        EXPECT_TRUE(SameBits(w.points[u], c.points[i])) << c.what << " point " << i;
      }
    }
    ExpectAgreesWithReference(c.points);
  }
  WeldedPoints none;
  EXPECT_TRUE(WeldVertices(nullptr, 0, none));
  EXPECT_EQ(none.count, 0);
}

TEST(WeldVertices, PointsThatAreNotFiniteStayApartAndLeaveTheOthersAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Vec3> points = {{0, 0, 0},      {nan, 0, 0},     {0.00001f, 0, 0}, {inf, 1, 1}, {inf, 1, 1},
                                    {nan, nan, nan}, {-inf, 0, 0},   {3e38f, -3e38f, 0}, {3e38f, -3e38f, 0},
                                    {0, 0, 0.00002f}, {1e-30f, 0, 0}};
  WeldedPoints w;
  ASSERT_TRUE(WeldVertices(points.data(), static_cast<int32_t>(points.size()), w));
  EXPECT_EQ(Renumbering(w, points.size()), (std::vector<int32_t>{0, 1, 0, 2, 3, 4, 5, 6, 6, 0, 0}));
  ExpectAgreesWithReference(points);
}

// Clusters of corners jittered by up to 0.00009, so that many pairs are near misses across bucket
// and cell boundaries; optionally with far outliers and with large exact coordinates.
std::vector<Vec3> RandomCloud(std::mt19937& random, int count, bool outlier, bool large) {
  std::uniform_int_distribution<int> lattice(0, 12);
  std::uniform_real_distribution<float> jitter(-0.00009f, 0.00009f);
  std::uniform_int_distribution<int> choice(0, 9);
  std::vector<Vec3> points;
  for (int i = 0; i < count; ++i) {
    const float scale = large ? 4096.0f : 0.0003f;
    Vec3 p(lattice(random) * scale, lattice(random) * scale, lattice(random) * scale);
    if (choice(random) < 7) p = Vec3(p.x + jitter(random), p.y + jitter(random), p.z + jitter(random));
    if (!points.empty() && choice(random) == 0) p = points[static_cast<size_t>(random() % points.size())];
    points.push_back(p);
  }
  if (outlier) {
    points.insert(points.begin() + count / 2, Vec3(1e6f, -1e6f, 1e6f));
    points.push_back(Vec3(-3e38f, 0, 3e38f));
  }
  return points;
}

TEST(WeldVertices, AgreesWithThePlainRuleOnRandomClouds) {
  std::mt19937 random(20261219);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    ExpectAgreesWithReference(RandomCloud(random, 400 + 150 * round, round % 2 == 1, round % 3 == 2));
  }
}

// Corners on a lattice of the candidate buckets' own width (and of half and a tenth of it), jittered
// by up to just under the matching distance: pairs that match across a bucket's side, and near misses.
TEST(WeldVertices, AgreesWithThePlainRuleAcrossTheSidesOfCandidateBuckets) {
  std::mt19937 random(20261224);
  for (const float spacing : {0.001f, 0.0005f, 0.0001f, 0.00105f}) {
    SCOPED_TRACE(spacing);
    std::uniform_int_distribution<int> lattice(-6, 6);
    std::uniform_real_distribution<float> jitter(-0.000099f, 0.000099f);
    std::vector<Vec3> points;
    for (int i = 0; i < 3000; ++i) {
      Vec3 p(lattice(random) * spacing, lattice(random) * spacing, 1.0f + lattice(random) * spacing);
      if (i % 3 != 0) p = Vec3(p.x + jitter(random), p.y + jitter(random), p.z + jitter(random));
      points.push_back(p);
    }
    ExpectAgreesWithReference(points);
  }
}

TEST(WeldVertices, OneFarOutlierDoesNotMakeEveryPointMeetEveryOther) {
  // A scan of 40,000 distinct points and one stray point far away: the stray point puts all the others
  // into one cell, where comparing with every earlier point would take 800 million comparisons.
  std::vector<Vec3> points;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j) points.emplace_back(i * 0.01f, j * 0.01f, 0.001f * ((i * j) % 7));
  points.emplace_back(5000.0f, 5000.0f, 5000.0f);
  WeldedPoints w;
  ASSERT_TRUE(WeldVertices(points.data(), static_cast<int32_t>(points.size()), w));
  EXPECT_EQ(w.count, static_cast<int32_t>(points.size()));
  EXPECT_LT(g_weldComparisons, 4 * static_cast<int64_t>(points.size()));
}

}  // namespace
