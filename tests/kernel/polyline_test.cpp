/*
 * Checks four parts of the kernel with small inputs worked out by hand: arc-length resampling,
 * frames along a polyline, a section swept along rails, and the tolerance for telling points
 * apart. The frame tests depend on the global reference frame, so their fixture installs a known
 * one before the test body and resets the kernel state before and after it. Frames and rail sweeps
 * are observed from outside: local origin and unit points go in as a net, the driver overwrites
 * them in place, and the differences of the images give the applied axes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/bspline.h"
#include "kernel/polyline_frames.h"
#include "kernel/rail_sweep.h"
#include "kernel/resample.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class KernelStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKernelState();
    Matrix4 reference;  // R0 = (1, 0, 0), R2 = (0, 0, 1)
    reference[0] = 1;
    // Indices 0 and 10 are the x of row 0 and the z of row 2, since a matrix row takes four
    // entries.
    reference[10] = 1;
    g_referenceFrame = reference;
  }
  // The reference frame is a global, so without this reset it would leak into whatever test runs
  // next in the same process.
  void TearDown() override { ResetKernelState(); }
};

using Resample = KernelStateTest;

TEST_F(Resample, WorkedExamples) {
  const std::vector<Vec3> line = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  // Total length 3 over three intervals gives steps of 1, so the output at x = 2 is interpolated
  // halfway along the longer second segment rather than copied from a source point.
  Vec3 out[4];
  ResampleByArcLength(line.data(), out, 3, 4);
  for (int i = 0; i < 4; ++i) ExpectNear(out[i], Vec3(static_cast<float>(i), 0, 0));

  const Vec3 segment[2] = {{0, 0, 0}, {0, 4, 8}};
  Vec3 five[5];
  ResampleByArcLength(segment, five, 2, 5);
  for (int i = 0; i < 5; ++i) ExpectNear(five[i], Vec3(0, static_cast<float>(i), 2.0f * i));
}

TEST_F(Resample, CountsAndDegenerateSources) {
  // This value occurs in none of the sources, so a slot that still holds it was not written.
  const Vec3 sentinel(7, 7, 7);
  const Vec3 same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  const Vec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 broken[3] = {{0, 0, 0}, {nan, 0, 0}, {2, 0, 0}};
  struct Case {
    const Vec3* source;
    int32_t nSrc, nDst;
    Vec3 first, interior, last;  // expected destination[0], [1], [nDst - 1] (sentinel: untouched)
  } cases[] = {
      {line, 3, 0, sentinel, sentinel, sentinel},     // nothing written before the array
      {line, 3, -1, sentinel, sentinel, sentinel},    // the 2m - 1 = -1 case
      {line, 0, 4, sentinel, sentinel, sentinel},     // no source: destination untouched
      {line, -5, 4, sentinel, sentinel, sentinel},
      {line, 3, 1, {2, 0, 0}, sentinel, {2, 0, 0}},   // one point: the last source point
      {line, 1, 3, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // one source point
      {same, 3, 5, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},  // zero total length: ends kept, no loop
      {broken, 3, 4, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    // Slot 0 is a guard before the destination, which starts at slot 1. The largest count is 5 and
    // fills slots 1 to 5, so the guard after the end is checked just for counts below 5.
    Vec3 out[6] = {sentinel, sentinel, sentinel, sentinel, sentinel, sentinel};
    ResampleByArcLength(c.source, out + 1, c.nSrc, c.nDst);
    ExpectNear(out[0], sentinel);  // never before the array
    ExpectNear(out[1], c.first);
    // With a count of 2, destination[1] would be the last point, so the interior value is compared
    // from 3 points on.
    if (c.nDst > 2) ExpectNear(out[2], c.interior);
    if (c.nDst >= 1) ExpectNear(out[c.nDst], c.last);
    if (c.nDst >= 1 && c.nDst < 5) ExpectNear(out[c.nDst + 1], sentinel);
  }
}

struct FrameRows {
  Vec3 x, y, z;
};

// The frame a driver applied to one row, read back from the images of the local unit points.
std::vector<FrameRows> AppliedFrames(void (*driver)(int32_t, int32_t, int32_t, Vec3*, const Vec3*),
                                     const std::vector<Vec3>& path, int32_t closed) {
  const int32_t rows = static_cast<int32_t>(path.size());
  std::vector<Vec3> net;
  for (int32_t r = 0; r < rows; ++r) {
    // Four columns per row: the local origin, then the tips of the local x, y and z axes. Their
    // order is what the index offsets 1, 2 and 3 below rely on.
    net.push_back(Vec3(0, 0, 0));
    net.push_back(Vec3(1, 0, 0));
    net.push_back(Vec3(0, 1, 0));
    net.push_back(Vec3(0, 0, 1));
  }
  driver(4, rows, closed, net.data(), path.data());
  std::vector<FrameRows> frames;
  for (int32_t r = 0; r < rows; ++r) {
    // Subtracting the image of the origin removes the translation and leaves the axis with its
    // scale, so a miter shows up as a length other than 1.
    const Vec3 o = net[4 * r];
    frames.push_back({SubtractVec3(net[4 * r + 1], o), SubtractVec3(net[4 * r + 2], o),
                      SubtractVec3(net[4 * r + 3], o)});
    ExpectNear(o, path[r]);
  }
  return frames;
}

using Frames = KernelStateTest;

// The local z follows the path, x is the reference row R2, and y = z × x: (1, 0, 0) × (0, 0, 1) =
// (0, -1, 0).
TEST_F(Frames, StraightPathAlongX) {
  for (const FrameRows& f : AppliedFrames(PolylineFrames, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0)) {
    ExpectNear(f.x, Vec3(0, 0, 1));
    ExpectNear(f.y, Vec3(0, -1, 0));
    ExpectNear(f.z, Vec3(1, 0, 0));
  }
}

TEST_F(Frames, WorkedExamples) {
  const float h = 0.70710678f;
  // At the corner the directions (1, 0, 0) and (0, 1, 0) average to the bisector (h, h, 0), and y
  // = z × x gives (h, -h, 0) at unit length, without a miter.
  std::vector<FrameRows> f = AppliedFrames(PolylineFrames, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 0);
  ExpectNear(f[1].z, Vec3(h, h, 0));
  ExpectNear(f[1].y, Vec3(h, -h, 0));
  f = AppliedFrames(PolylineFrames, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 0);
  ExpectNear(f[1].y, Vec3(1, -1, 0));  // miter 1.4142 on both rows of the corner
  ExpectNear(f[2].y, Vec3(1, -1, 0));
  // Closed path: row 0 takes the last point as its predecessor. It arrives along (0, -1, 0) and
  // leaves along (1, 0, 0), so the bisector is (h, -h, 0).
  f = AppliedFrames(PolylineFrames, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1);
  ExpectNear(f[0].z, Vec3(h, -h, 0));
  // The path runs along R2 itself, so R2 cannot serve as the section's x axis; the expected x is
  // -R0 instead.
  f = AppliedFrames(PolylineFrames, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0);
  for (const FrameRows& r : f) {
    ExpectNear(r.x, Vec3(-1, 0, 0));
    ExpectNear(r.y, Vec3(0, -1, 0));
    ExpectNear(r.z, Vec3(0, 0, 1));
  }
  // Segments of unequal length separate the two drivers. The planar one weights by length: (2,
  // 0.5) / 2.0616 = (0.9701, 0.2425). The offset one averages unit directions and gets (h, h).
  f = AppliedFrames(PlanarPolylineFrames, {{0, 0, 0}, {2, 0, 0}, {2, 0.5f, 0}}, 0);
  ExpectNear(f[1].z, Vec3(0.9701f, 0.2425f, 0));
  f = AppliedFrames(OffsetPolylineFrames, {{0, 0, 0}, {2, 0, 0}, {2, 0.5f, 0}}, 0);
  ExpectNear(f[1].z, Vec3(h, h, 0));
}

// A pipe along a path in the reference plane keeps x = R2 at every vertex, whatever the size of the
// path: short segments (a tenth of a millimetre and below) must not tip the section over or collapse it.
TEST_F(Frames, PlanarPathKeepsTheReferenceNormalAtAnyScale) {
  const Vec3 shape[] = {{0, 0, 0}, {1, 0, 0}, {1.2f, 0.9f, 0}, {0.3f, 1.4f, 0}, {-0.5f, 0.8f, 0}, {-0.4f, 0.1f, 0}};
  // The shortest edge is about 0.707 long, so at the smallest scale it measures about 0.0002, and
  // products of two edges fall to around 1e-7.
  for (float scale : {10.0f, 1.0f, 0.1f, 0.01f, 0.003f, 0.001f, 0.0003f}) {
    std::vector<Vec3> path;
    for (const Vec3& p : shape) path.push_back(Vec3TimesScalar(p, scale));
    const std::vector<FrameRows> frames = AppliedFrames(PolylineFrames, path, 0);
    for (size_t r = 0; r < frames.size(); ++r) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " row " + std::to_string(r));
      ExpectNear(frames[r].x, Vec3(0, 0, 1));
      EXPECT_NEAR(DotVec3(frames[r].y, frames[r].y), 1.0f, 1e-4f);
      EXPECT_NEAR(frames[r].z.z, 0.0f, 1e-5f);
    }
  }
}

TEST_F(Frames, OffsetScales) {
  const float d = 0.25f, h = 0.70710678f;
  std::vector<Vec3> path = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}};
  std::vector<Vec3> net(path.size(), Vec3(0, d, 0));
  OffsetPolylineFrames(1, 4, 0, net.data(), path.data());
  // The right-angle corner stretches the offset by 1.5 along y = (h, -h, 0). Row 2 lies on a
  // straight run and keeps the plain distance d.
  ExpectNear(SubtractVec3(net[1], path[1]), Vec3(d * 1.5f * h, -d * 1.5f * h, 0));
  ExpectNear(SubtractVec3(net[2], path[2]), Vec3(d, 0, 0));

  // A near reversal: a plain miter, one over the cosine of half the turn, would be about 20 here,
  // while the expected stretch is 2.6455.
  path = {{0, 0, 0}, {1, 0, 0}, {0, 0.1f, 0}};
  net.assign(3, Vec3(0, 1, 0));
  OffsetPolylineFrames(1, 3, 0, net.data(), path.data());
  const Vec3 moved = SubtractVec3(net[1], path[1]);
  EXPECT_NEAR(std::sqrt(DotVec3(moved, moved)), 2.6455f, 1e-3f);

  // OffsetPolyline installs the frame and offsets within its plane.
  Matrix4 frame = kIdentityMatrix;
  const Vec3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  std::unique_ptr<Vec3[]> out = OffsetPolyline(square, 4, 0, 0.5f, frame);
  ASSERT_NE(out, nullptr);
  ExpectNear(out[0], Vec3(0, -0.5f, 0));
  EXPECT_EQ(g_referenceFrame[0], 1.0f);
  EXPECT_EQ(OffsetPolyline(square, 0, 0, 0.5f, frame), nullptr);
}

TEST_F(Frames, DegeneratePathsTerminate) {
  struct Case {
    std::vector<Vec3> path;
    int32_t closed;
  } cases[] = {
      {{{1, 2, 3}}, 0},                         // one point
      {{{1, 2, 3}}, 1},                         // closed path of one point
      {{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 0},   // equal points
      {{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, 1},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 0},   // exact reversal: the bisector vanishes
      {{{0, 0, 0}, {0, 0, 1}, {0, 0, 0}}, 0},   // reversal along the reference normal
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, 1},
      {{{0, 0, 0}, {2, 0, 0}}, 1},
  };
  for (auto driver : {PolylineFrames, PlanarPolylineFrames, OffsetPolylineFrames}) {
    for (const Case& c : cases) {
      const int32_t rows = static_cast<int32_t>(c.path.size());
      // The local point has a share in x, y and z, so a non-finite value in whichever axis reaches
      // the result.
      std::vector<Vec3> net(static_cast<size_t>(rows) * 2, Vec3(0.5f, 0.5f, 0.5f));
      driver(2, rows, c.closed, net.data(), c.path.data());
      for (const Vec3& p : net) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
  }
  // Equal points: zero axes, the rows collapse onto the point.
  std::vector<Vec3> path(3, Vec3(1, 2, 3));
  std::vector<Vec3> net(6, Vec3(0.5f, 0.5f, 0.5f));
  PolylineFrames(2, 3, 0, net.data(), path.data());
  for (const Vec3& p : net) ExpectNear(p, Vec3(1, 2, 3));
  // At a reversal the pipe keeps a section across the path instead of a point.
  path = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  // A local x point shows the section's x axis directly: row 1 becomes (1, 0, 0) + R2 = (1, 0, 1).
  net.assign(3, Vec3(1, 0, 0));
  PolylineFrames(1, 3, 0, net.data(), path.data());
  ExpectNear(net[1], Vec3(1, 0, 1));
  // rows below 1: nothing happens.
  PolylineFrames(2, 0, 0, net.data(), path.data());
  // The null arrays require the row count to be tested before either pointer is read.
  PolylineFrames(2, -4, 1, nullptr, nullptr);
}

using Rails = KernelStateTest;

struct RailCase {
  const char* name;
  bool withC, withD, thirdRailNormal;
  int32_t variant;
  float divisor;
  Vec3 expected[4];  // images of (0,0,0), (1,0,0), (0,1,0), (0,0,1) in row 1
};

TEST_F(Rails, WorkedExamples) {
  // At row 1 the rails A and B are 2 apart in y, C is 3 above their plane and D is 1 below. So x
  // spans 2 from A to B, and with C and D the height is 3 - (-1) = 4.
  const Vec3 A[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const Vec3 B[3] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}};
  const Vec3 C[3] = {{0, 1, 3}, {1, 1, 3}, {2, 1, 3}};
  const Vec3 D[3] = {{0, 1, -1}, {1, 1, -1}, {2, 1, -1}};
  const RailCase cases[] = {
      {"no C", false, false, false, 0, 1, {{1, 0, 0}, {1, 2, 0}, {1, 0, -1}, {-1, 0, 0}}},
      {"no C scaled", false, false, false, 1, 1, {{1, 0, 0}, {1, 2, 0}, {1, 0, -2}, {-1, 0, 0}}},
      {"rigid", false, false, false, -1, 1, {{1, 0, 0}, {1, 1, 0}, {1, 0, -1}, {0, 0, 0}}},
      {"C", true, false, false, 0, 1, {{1, 0, 0}, {1, 2, 0}, {1, 0, 3}, {-1, 0, 0}}},
      {"C normal", true, false, true, 0, 1, {{1, 0, 0}, {1, 2, 0}, {1, 0, 3}, {3, 0, 0}}},
      {"C and D", true, true, false, 0, 1, {{1, 0, -1}, {1, 2, -1}, {1, 0, 3}, {-1, 0, -1}}},
      {"divisor 2", false, false, false, 0, 2, {{1, 1, 0}, {1, 2, 0}, {1, 1, -1}, {0, 1, 0}}},
  };
  for (const RailCase& c : cases) {
    std::vector<Vec3> net;
    for (int r = 0; r < 3; ++r) {
      net.insert(net.end(), {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)});
    }
    // Rows come before columns here, the reverse of the frame drivers above.
    SweepSectionAlongRail(net.data(), 3, 4, 0, A, B, c.withC ? C : nullptr, c.withD ? D : nullptr, c.divisor,
                          c.variant, c.thirdRailNormal ? 1 : 0);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(c.name);
      // Offset 4 skips row 0. Row 1 has a neighbour on both sides, so no end handling enters these
      // values.
      ExpectNear(net[4 + k], c.expected[k]);
    }
  }
  // At an open end the clamped neighbour is used twice.
  ExpectNear(RailNodeNormal(A, B, 0, 3, 0), Vec3(0, 0, -1));
  ExpectNear(RailNodeNormal(A, A, 1, 3, 0), Vec3(0, 0, 0));  // coinciding rails: no normal
}

TEST(PointsDifferTest, Tolerance) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(PointsDiffer(0, 0, 0, 0.00009f, 0, 0));
  // The limit itself already counts as different, and a NaN coordinate makes points differ instead
  // of comparing as equal.
  EXPECT_TRUE(PointsDiffer(0, 0, 0, 0, 0, 0.0001f));
  EXPECT_TRUE(PointsDiffer(0, nan, 0, 0, 0, 0));
}

}  // namespace
