/*
 * Checks the curve kernel against points worked out by hand from uniform cubic B-spline weights.
 * Most tests first pad control points into a control polygon with BuildCurveControlPolygon, then
 * pass it to ComputeCurvePoints, which samples it at a subdivision level. From level 1 up, a
 * polygon of n points has n - 3 spans and gives (n - 3) * level + 1 samples. The subdivision
 * matrices are cached between calls, so further tests cover when that cache is rebuilt, how
 * threads keep it apart and what a refused level does to it. The last test holds the vector forms
 * to the array forms' results.
 */
#include "kernel/bspline.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The tolerance leaves room for expected values written to six decimals, such as 1.333333 for 4/3.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The subdivision cache outlives a single call, so it is reset around each test to keep one test's
// level from reaching the next.
class BsplineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernelState(); }
  void TearDown() override { ResetKernelState(); }
  // Point k is (k, k * k, 0), which keeps the expected values easy to work out by hand.
  const std::vector<Vec3> parabola_ = {{0, 0, 0}, {1, 1, 0}, {2, 4, 0}, {3, 9, 0}};
};

TEST_F(BsplineTest, ControlPolygonCountsAndPadding) {
  // An anchored end adds one phantom point and a free end adds none, so four points give 6, 5 or
  // 4. Closing adds three points whatever the free flags say, giving 7. A single open point or an
  // empty closed curve gives no polygon.
  struct Case {
    int32_t n, startFree, endFree, closed, expected;
  } cases[] = {{1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {2, 0, 0, 0, 4}, {4, 0, 0, 0, 6},
               {4, 1, 0, 0, 5}, {4, 1, 1, 0, 4}, {4, 0, 0, 1, 7}, {4, 1, 1, 1, 7}};
  for (const Case& c : cases) {
    std::unique_ptr<Vec3[]> polygon;
    // Starting at -1 makes a call that leaves the count unwritten fail even where 0 is expected.
    int32_t count = -1;
    BuildCurveControlPolygon(c.n, parabola_.data(), c.startFree, c.endFree, c.closed, count, polygon);
    EXPECT_EQ(count, c.expected) << c.n << " " << c.startFree << c.endFree << c.closed;
    EXPECT_EQ(polygon != nullptr, c.expected > 0);
  }
  std::unique_ptr<Vec3[]> polygon;
  int32_t count = 0;
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 0, count, polygon);
  // The phantom points mirror the neighbour through the end point: 2 * P0 - P1 = (-1, -1, 0), and
  // 2 * P3 - P2 = (6 - 2, 18 - 4, 0) = (4, 14, 0).
  ExpectNear(polygon[0], Vec3(-1, -1, 0));
  ExpectNear(polygon[5], Vec3(4, 14, 0));
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 1, count, polygon);
  // A closed polygon wraps around instead: P3, P0, P1, P2, P3, P0, P1.
  ExpectNear(polygon[0], parabola_[3]);
  ExpectNear(polygon[5], parabola_[0]);
  ExpectNear(polygon[6], parabola_[1]);
}

TEST_F(BsplineTest, StrideWalksAColumn) {
  // Stride 2 should take entries 0, 2 and 4; the nines are the other column and would show up at
  // once if they were read. Both ends are free, so the count stays at 3.
  const Vec3 net[6] = {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {9, 9, 9}, {2, 0, 0}, {9, 9, 9}};
  std::unique_ptr<Vec3[]> polygon;
  int32_t count = 0;
  BuildCurveControlPolygon(3, net, 1, 1, 0, count, polygon, 2);
  ASSERT_EQ(count, 3);
  ExpectNear(polygon[2], Vec3(2, 0, 0));
}

TEST_F(BsplineTest, WorkedExampleLevelsOneAndTwo) {
  std::unique_ptr<Vec3[]> polygon;
  int32_t n = 0;
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 0, n, polygon);

  std::unique_ptr<Vec3[]> refined;
  int32_t refinedCount = 0;
  SubdivideCurve(polygon.get(), n, refined, refinedCount, 2);
  // Midpoints of neighbouring polygon points alternate with vertex points weighted (1, 6, 1) / 8.
  // Entry 3 comes from P0, P1 and P2: y = (0 + 6 * 1 + 4) / 8 = 1.25.
  const Vec3 expectedRefined[9] = {{-0.5f, -0.5f, 0}, {0, 0, 0},     {0.5f, 0.5f, 0},
                                   {1, 1.25f, 0},     {1.5f, 2.5f, 0}, {2, 4.25f, 0},
                                   {2.5f, 6.5f, 0},   {3, 9, 0},       {3.5f, 11.5f, 0}};
  ASSERT_EQ(refinedCount, 9);
  for (int i = 0; i < 9; ++i) ExpectNear(refined[i], expectedRefined[i]);

  std::unique_ptr<Vec3[]> points;
  int32_t count = 0;
  ComputeCurvePoints(polygon.get(), n, points, count, 1);
  // At level 1 only the span ends are sampled, with weights (1, 4, 1) / 6. For P1 that gives y =
  // (0 + 4 + 4) / 6 = 1.333333. The phantom points make the curve start exactly on P0 and end
  // exactly on P3.
  const Vec3 nodes[4] = {{0, 0, 0}, {1, 1.333333f, 0}, {2, 4.333333f, 0}, {3, 9, 0}};
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) ExpectNear(points[i], nodes[i]);

  ComputeCurvePoints(polygon.get(), n, points, count, 2);
  ASSERT_EQ(count, 7);
  // Halfway along the first span the weights are (1, 23, 23, 1) / 48, so y = (-1 + 0 + 23 + 4) /
  // 48 = 0.541667.
  ExpectNear(points[1], Vec3(0.5f, 0.541667f, 0));
  ExpectNear(points[6], Vec3(3, 9, 0));
}

TEST_F(BsplineTest, CurvePointCounts) {
  struct Case {
    int32_t n, startFree, endFree, closed, level, expected;
  } cases[] = {
      {4, 1, 1, 0, 8, 9},   // free ends: one span
      {4, 0, 0, 0, 8, 25},  // anchored: three spans
      {4, 0, 0, 1, 8, 33},  // closed: n * level + 1
      {4, 0, 0, 1, 0, 5},   // level 0: control polygon closed back to P0
      {4, 0, 0, 0, 0, 4},   // level 0: the control points
      {4, 0, 0, 0, -1, 0},  // negative level: nothing
      {3, 1, 1, 0, 8, 0},   // too few points for a span
      {2, 0, 0, 0, 4, 5},   // two anchored points: a straight segment
  };
  for (const Case& c : cases) {
    std::unique_ptr<Vec3[]> polygon, points;
    int32_t n = 0, count = -1;
    BuildCurveControlPolygon(c.n, parabola_.data(), c.startFree, c.endFree, c.closed, n, polygon);
    ComputeCurvePoints(polygon.get(), n, points, count, c.level);
    EXPECT_EQ(count, c.expected) << c.n << " level " << c.level;
    EXPECT_EQ(points != nullptr, c.expected > 0);
  }
}

// Level 0 shows the control polygon: the padded polygon without its first and last point, so the
// phantom end points never appear and a closed curve runs back to P0.
TEST_F(BsplineTest, LevelZeroIsTheControlPolygon) {
  // With both ends free there are no phantom points to drop, so the trimming takes P0 and P3
  // themselves and leaves {1, 2}. The last case shows that closure overrides the free flags.
  struct Case {
    int32_t startFree, endFree, closed;
    std::vector<int> expected;  // indices into the control points
  } cases[] = {
      {0, 0, 0, {0, 1, 2, 3}}, {1, 1, 0, {1, 2}}, {1, 0, 0, {1, 2, 3}},
      {0, 1, 0, {0, 1, 2}},    {0, 0, 1, {0, 1, 2, 3, 0}}, {1, 1, 1, {0, 1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Vec3[]> polygon, points;
    int32_t n = 0, count = -1;
    BuildCurveControlPolygon(4, parabola_.data(), c.startFree, c.endFree, c.closed, n, polygon);
    ComputeCurvePoints(polygon.get(), n, points, count, 0);
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size())) << c.startFree << c.endFree << c.closed;
    for (int32_t i = 0; i < count; ++i) ExpectNear(points[i], parabola_[c.expected[i]]);
  }
}

TEST_F(BsplineTest, EndConditionsAndClosure) {
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(4, parabola_.data(), 1, 1, 0, n, polygon);
  ComputeCurvePoints(polygon.get(), n, points, count, 8);
  ASSERT_EQ(count, 9);
  ExpectNear(points[0], Vec3(1, 1.333333f, 0));  // (P0 + 4 P1 + P2) / 6
  ExpectNear(points[8], Vec3(2, 4.333333f, 0));  // (P1 + 4 P2 + P3) / 6

  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 1, n, polygon);
  ComputeCurvePoints(polygon.get(), n, points, count, 8);
  ASSERT_EQ(count, 33);
  // Four spans of 8 steps bring sample 32 back to the start of the curve.
  ExpectNear(points[0], points[32]);

  // The phantom points are (-4, -2, 0) and (8, 4, 0), so all four polygon points are evenly spaced
  // on one line. The samples are then evenly spaced too, each step being (1, 0.5, 0).
  const Vec3 segment[2] = {{0, 0, 0}, {4, 2, 0}};
  BuildCurveControlPolygon(2, segment, 0, 0, 0, n, polygon);
  ComputeCurvePoints(polygon.get(), n, points, count, 4);
  ASSERT_EQ(count, 5);
  for (int i = 0; i < 5; ++i) ExpectNear(points[i], Vec3(static_cast<float>(i), i * 0.5f, 0));
}

TEST_F(BsplineTest, CacheFollowsTheLevel) {
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 0, n, polygon);
  ComputeCurvePoints(polygon.get(), n, points, count, 8);
  EXPECT_EQ(g_subdivisionLevel, 8);
  ComputeCurvePoints(polygon.get(), n, points, count, 3);
  EXPECT_EQ(g_subdivisionLevel, 3);
  const Matrix4* cached = g_subdivisionMatrices.get();
  ComputeCurvePoints(polygon.get(), n, points, count, 3);
  // The same pointer shows that a repeated level reuses the matrices rather than allocating them
  // again.
  EXPECT_EQ(g_subdivisionMatrices.get(), cached);
  EXPECT_EQ(count, 10);
}

TEST_F(BsplineTest, ThreadsKeepTheirOwnCache) {
  std::unique_ptr<Vec3[]> polygon;
  int32_t n = 0;
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 0, n, polygon);
  // Both threads only read the shared polygon, and each counts into its own variable. The sample
  // at index level is the end of the first span, so its y is 1.333333 at either level, while the
  // total is 10 or 22.
  auto evaluate = [&](int32_t level, int32_t& failures) {
    for (int round = 0; round < 200; ++round) {
      std::unique_ptr<Vec3[]> points;
      int32_t count = 0;
      ComputeCurvePoints(polygon.get(), n, points, count, level);
      if (count != 3 * level + 1 || std::fabs(points[level].y - 1.333333f) > 1e-4f) ++failures;
    }
  };
  int32_t failures3 = 0, failures7 = 0;
  std::thread other([&] { evaluate(7, failures7); });
  evaluate(3, failures3);
  // The join must come before failures7 is read, since the other thread writes it until then.
  other.join();
  EXPECT_EQ(failures3, 0);
  EXPECT_EQ(failures7, 0);
  // This thread still sees its own level 3, although the other one worked at level 7.
  EXPECT_EQ(g_subdivisionLevel, 3);
}

TEST_F(BsplineTest, HugeLevelsAreRefusedWithoutOverflow) {
  std::unique_ptr<Vec3[]> polygon, points;
  int32_t n = 0, count = -1;
  BuildCurveControlPolygon(4, parabola_.data(), 0, 0, 0, n, polygon);
  // With three spans, level 1 << 30 would need 3221225473 samples, more than an int32_t holds.
  // Level 1 << 27 needs 402653185, which does fit, and must be refused all the same.
  for (int32_t level : {int32_t{1} << 30, INT32_MAX, int32_t{1} << 27}) {
    ComputeCurvePoints(polygon.get(), n, points, count, level);
    EXPECT_EQ(count, 0) << level;
    EXPECT_EQ(points, nullptr);
  }
  // A refused level leaves the cache usable.
  ComputeCurvePoints(polygon.get(), n, points, count, 2);
  EXPECT_EQ(count, 7);
}

// The vector forms give the array forms' points bit for bit, appended after what the vectors held
// and with buffers reused from a longer curve before: every end condition, closure and stride, levels
// from none to many, and a huge level refused alike.
TEST_F(BsplineTest, TheVectorFormsGiveTheArrayFormsPoints) {
  std::vector<Vec3> net;
  // The longest walk, 20 points at stride 2, reaches index 38, so 40 points are enough.
  for (int k = 0; k < 40; ++k)
    net.emplace_back(0.37f * k, std::sin(0.9f * k), std::cos(1.7f * k) * 3.1f + 0.01f * k * k);
  // Declared outside the loops so that every round starts with the contents and capacity left by
  // the one before.
  std::vector<Vec3> polygonVector, out, scratch;
  for (int32_t n : {1, 2, 3, 4, 7, 20}) {
    for (int32_t stride : {1, 2}) {
      for (int conditions = 0; conditions < 8; ++conditions) {
        // The three bits of conditions cover all eight combinations; 5, for example, is a free
        // start, an anchored end and a closed curve.
        const int32_t startFree = conditions & 1, endFree = (conditions >> 1) & 1, closed = conditions >> 2;
        std::unique_ptr<Vec3[]> polygon;
        int32_t count = -1;
        BuildCurveControlPolygon(n, net.data(), startFree, endFree, closed, count, polygon, stride);
        BuildCurveControlPolygon(n, net.data(), startFree, endFree, closed, polygonVector, stride);
        ASSERT_EQ(polygonVector.size(), static_cast<size_t>(count)) << n << " " << stride << " " << conditions;
        for (int32_t k = 0; k < count; ++k)
          ASSERT_EQ(std::memcmp(&polygon[k], &polygonVector[static_cast<size_t>(k)], sizeof(Vec3)), 0);
        for (int32_t level : {-1, 0, 1, 3, 8, int32_t{1} << 30}) {
          std::unique_ptr<Vec3[]> points;
          int32_t samples = -1;
          ComputeCurvePoints(polygon.get(), count, points, samples, level);
          // Five marker points stand in for earlier output. The new samples must start at index 5,
          // and the check on out[4] shows that the last marker was not overwritten.
          out.assign(5, Vec3(9, 9, 9));
          AppendCurvePoints(polygonVector.data(), count, level, out, scratch);
          ASSERT_EQ(out.size(), 5 + static_cast<size_t>(samples)) << n << " " << conditions << " " << level;
          // With no samples the array form may hold a null pointer, which must not be passed to
          // memcmp.
          if (samples > 0) {
            EXPECT_EQ(std::memcmp(points.get(), out.data() + 5, sizeof(Vec3) * static_cast<size_t>(samples)), 0)
                << n << " " << stride << " " << conditions << " " << level;
          }
          EXPECT_EQ(out[4].x, 9.0f);
        }
      }
    }
  }
  // The vector still holds the last polygon from the loops, so an empty curve has to clear it
  // rather than leave it alone.
  BuildCurveControlPolygon(0, net.data(), 0, 0, 0, polygonVector);
  EXPECT_TRUE(polygonVector.empty());
}

}  // namespace
