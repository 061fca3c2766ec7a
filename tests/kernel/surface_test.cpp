/*
 * Follows a control net through the surface code: padding it to a grid, turning the grid into
 * patch coefficients, evaluating points and frames from those, and tessellating the grid into a
 * lattice. Most expectations come from flat nets, where the surface can be written down by hand.
 * One test uses a bumpy net instead and compares the lattice with point-by-point evaluation, so
 * the two routes check each other. The order matters: padding decides the grid size, and
 * coefficients and lattice both take that grid. Kernel state is reset around the fixture's tests.
 */
#include "kernel/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/bspline.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The net (r, c) -> (r, c, 0).
std::vector<Vec3> FlatNet(int rows, int cols) {
  // Row-major, with the column running fastest. A uniform cubic B-spline reproduces linear data,
  // so on this net the surface point is simply (1 + u, 1 + v, 0), with u and v counted in patches.
  std::vector<Vec3> net;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) net.emplace_back(static_cast<float>(r), static_cast<float>(c), 0.0f);
  return net;
}

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKernelState(); }
  void TearDown() override { ResetKernelState(); }
};

TEST_F(SurfaceTest, GridSizes) {
  struct Case {
    // In these cases an end flag of 0 adds one padding row or column and 1 adds none, while a
    // closed direction adds three: 4 rows become 6 with both flags 0, 4 with both flags 1, and 7
    // when closed.
    int rows, cols, uStart, uEnd, uClosed, vStart, vEnd, vClosed, nR, nC;
  } cases[] = {
      {4, 4, 1, 1, 0, 1, 1, 0, 4, 4}, {4, 4, 0, 0, 0, 0, 0, 0, 6, 6}, {4, 4, 0, 0, 1, 0, 0, 0, 7, 6},
      {3, 10, 1, 1, 0, 1, 1, 0, 3, 10}, {1, 1, 0, 0, 0, 0, 0, 1, 3, 4}, {0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> net = FlatNet(c.rows, c.cols);
    std::unique_ptr<Vec3[]> grid;
    // Starting at -1 shows that the empty net does write its sizes, as 0 by 0.
    int32_t nR = -1, nC = -1;
    BuildSurfaceGrid(net.data(), c.rows, c.cols, c.uStart, c.uEnd, c.uClosed, c.vStart, c.vEnd, c.vClosed,
                     grid, nR, nC);
    EXPECT_EQ(nR, c.nR) << c.rows << "x" << c.cols;
    EXPECT_EQ(nC, c.nC) << c.rows << "x" << c.cols;
  }
}

TEST_F(SurfaceTest, AnchoredCornerComesFromPaddedColumns) {
  std::vector<Vec3> net = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {0, 1, 2}, {1, 1, 0}, {2, 1, 5}};
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(net.data(), 2, 3, 0, 0, 0, 0, 0, 0, grid, nR, nC);
  ASSERT_EQ(nR, 4);
  ASSERT_EQ(nC, 5);
  auto P = [&](int r, int c) { return net[r * 3 + c]; };
  // Padding mirrors the neighbour through the border point, 2 * P0 - P1, first along the columns
  // and then along the rows. Here the padded column gives (-1, 0, -1) and (-1, 1, 4), so the
  // corner is 2 * (-1, 0, -1) - (-1, 1, 4) = (-1, -1, -6).
  Vec3 expected = SubtractVec3(Vec3TimesScalar(SubtractVec3(Vec3TimesScalar(P(0, 0), 2), P(0, 1)), 2),
                               SubtractVec3(Vec3TimesScalar(P(1, 0), 2), P(1, 1)));
  ExpectNear(grid[0], expected);
}

TEST_F(SurfaceTest, CoefficientsAndOffsetPointOfFlatNet) {
  std::vector<Vec3> net = FlatNet(4, 4);
  PatchCoefficients coefficients;
  ComputePatchCoefficients(BsplineBasis, BsplineBasis, coefficients, net.data(), 4, 4);
  ASSERT_EQ(coefficients.patchRows, 1);
  // Entry a * 4 + b belongs to u^a v^b. The flat patch is (1 + u, 1 + v, 0), which leaves three
  // nonzero entries: the constant, u and v.
  const Vec3* c = coefficients.Patch(0, 0);
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      Vec3 expected;
      if (a == 0 && b == 0) expected = Vec3(1, 1, 0);
      if (a == 1 && b == 0) expected = Vec3(1, 0, 0);
      if (a == 0 && b == 1) expected = Vec3(0, 1, 0);
      if (expected.x == 0 && expected.y == 0) {
        EXPECT_EQ(c[a * 4 + b].x, 0.0f);  // snapped to exactly zero
        EXPECT_EQ(c[a * 4 + b].y, 0.0f);
        EXPECT_EQ(c[a * 4 + b].z, 0.0f);
      } else {
        ExpectNear(c[a * 4 + b], expected);
      }
    }
  }
  // The middle of the patch is (1.5, 1.5, 0), and the offset of 1 moves it along the normal (0, 0,
  // 1).
  ExpectNear(EvalPatchOffsetPoint(coefficients, 1, 1, 0.5, 0.5, 1.0, 0, 0), Vec3(1.5f, 1.5f, 1));
}

TEST_F(SurfaceTest, ParameterWrapping) {
  // Three patches in u (closed), one in v; x of the flat net runs with u.
  std::vector<Vec3> net = FlatNet(6, 4);
  PatchCoefficients coefficients;
  ComputePatchCoefficients(BsplineBasis, BsplineBasis, coefficients, net.data(), 6, 4);
  ASSERT_EQ(coefficients.patchRows, 3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double u;
    int closed;
    float x;  // expected x (1 + patch + fraction on this net), NaN when the point is not finite
  } cases[] = {
      {-0.5, 0, 0.5f},  {1.5, 0, 2.5f},  {3.5, 0, 4.5f},  // open: extrapolate the end patches
      {-0.5, 1, 3.5f},                                    // closed: patch 2, fraction 0.5
      {3.25, 1, 1.25f}, {-3.5, 1, 3.5f}, {7.0, 1, 2.0f},  // closed: whole multiples of 3
      {-1e18, 1, 3.0f},  // huge: -1e18 = 2 (mod 3), wrapped without a loop
      {nan, 1, std::numeric_limits<float>::quiet_NaN()}, {inf, 1, std::numeric_limits<float>::quiet_NaN()},
      {nan, 0, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const Case& c : cases) {
    Vec3 p = EvalPatchOffsetPoint(coefficients, 3, 1, c.u, 0.5, 0.0, c.closed, 0);
    // A parameter that is not finite must come out as a point that is not finite, even on the
    // closed surface where it would otherwise have to be wrapped to a patch index.
    if (std::isnan(c.x)) {
      EXPECT_FALSE(std::isfinite(p.x)) << c.u;
    } else {
      EXPECT_NEAR(p.x, c.x, 1e-4f) << c.u << " closed " << c.closed;
    }
  }
  // At these sizes doubles are too coarse to carry a fraction, so just the range is checked:
  // patches 0 to 2 with a fraction from 0 to 1 keep x between 1 and 4.
  for (double huge : {1e300, -1e300, 9.007199254740993e15}) {
    Vec3 p = EvalPatchOffsetPoint(coefficients, 3, 1, huge, 0.5, 0.0, 1, 0);
    EXPECT_GE(p.x, 1.0f) << huge;
    EXPECT_LE(p.x, 4.0f) << huge;
  }
}

TEST_F(SurfaceTest, FrameOfFlatPatch) {
  // u along +x with Su = (1, 0, 0); v along +y, sheared so that Sv = (0.3, 2, 0).
  std::vector<Vec3> net;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) net.emplace_back(r + 0.3f * c, 2.0f * c, 0.0f);
  PatchCoefficients coefficients;
  ComputePatchCoefficients(BsplineBasis, BsplineBasis, coefficients, net.data(), 4, 4);
  // The fifth evaluation argument picks the tangent that is kept exactly. With 0, x follows Su and
  // y is squared up to (0, 1, 0). With 1, y follows Sv: (0.3, 2) / 2.0224 = (0.1483, 0.9889), and
  // x turns to stay perpendicular.
  Matrix4 f0 = EvalPatchFrame(coefficients, 1, 1, 0.5, 0.5, 0, 0, 0);
  Matrix4 f1 = EvalPatchFrame(coefficients, 1, 1, 0.5, 0.5, 1, 0, 0);
  const float e0[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const float e1[12] = {0.9889f, -0.1483f, 0, 0, 0.1483f, 0.9889f, 0, 0, 0, 0, 1, 0};
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(f0[k], e0[k], 1e-4f) << k;
    EXPECT_NEAR(f1[k], e1[k], 1e-4f) << k;
  }
  // Entries 12 onwards hold the position; the shear adds 0.3 per column, giving x = 1.5 + 0.45 =
  // 1.95.
  EXPECT_NEAR(f0[12], 1.5f + 0.3f * 1.5f, 1e-4f);
  EXPECT_EQ(f0[15], 1.0f);
}

struct Tessellation {
  std::unique_ptr<Vec3[]> points, su, sv;
  // -7 is a size no call produces, which separates outputs left untouched (-7) from a request that
  // was refused with 0.
  int32_t rows = -7, cols = -7;
};

Tessellation Tessellate(const std::vector<Vec3>& grid, int nR, int nC, int levelU, int levelV,
                        bool derivatives = false) {
  Tessellation t;
  TessellateSurface(BsplineBasis, grid.data(), nR, nC, t.points, t.su, t.sv, t.rows, t.cols, levelU,
                    levelV, derivatives);
  return t;
}

TEST_F(SurfaceTest, LatticeSizes) {
  struct Case {
    // Sizes follow (n - 3) * level + 1, with levels below 1 counted as 1: 6 grid rows at level 8
    // give 3 * 8 + 1 = 25, and at level 0 they give 4. The huge levels would push the row count or
    // the number of points past 32 bits, and both sizes come back as 0.
    int nR, nC, levelU, levelV, rows, cols;
  } cases[] = {
      {4, 4, 8, 8, 9, 9},    {6, 6, 8, 8, 25, 25}, {6, 6, 0, 0, 4, 4},  {7, 6, 0, 0, 5, 4},
      {6, 6, 0, 8, 4, 25},   {6, 6, 8, 0, 25, 4},  {6, 6, 1, 1, 4, 4},  {6, 6, -3, -3, 4, 4},
      {3, 10, 8, 8, -7, -7},  // too small: outputs untouched
      {4, 4, 1 << 30, 1 << 30, 0, 0}, {4, 4, INT32_MAX, 1, 0, 0}, {4, 4, 0, 1 << 30, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> grid = FlatNet(c.nR, c.nC);
    Tessellation t = Tessellate(grid, c.nR, c.nC, c.levelU, c.levelV, true);
    EXPECT_EQ(t.rows, c.rows) << c.nR << "x" << c.nC << " at " << c.levelU << "," << c.levelV;
    EXPECT_EQ(t.cols, c.cols) << c.nR << "x" << c.nC << " at " << c.levelU << "," << c.levelV;
    EXPECT_EQ(t.points != nullptr, c.rows > 0);
    EXPECT_EQ(t.su != nullptr, c.rows > 0);
  }
}

TEST_F(SurfaceTest, PatchPathSamplesAndCorners) {
  std::vector<Vec3> grid = FlatNet(6, 6);
  Tessellation t = Tessellate(grid, 6, 6, 8, 8, true);
  ASSERT_EQ(t.rows, 25);
  // Flat net: the surface point at lattice (i, j) is (1 + i / 8, 1 + j / 8, 0), derivatives (1,0,0), (0,1,0).
  for (int i = 0; i < 25; i += 4) {
    for (int j = 0; j < 25; j += 3) {
      ExpectNear(t.points[i * 25 + j], Vec3(1 + i / 8.0f, 1 + j / 8.0f, 0));
      ExpectNear(t.su[i * 25 + j], Vec3(1, 0, 0));
      ExpectNear(t.sv[i * 25 + j], Vec3(0, 1, 0));
    }
  }
  ExpectNear(t.points[24 * 25 + 24], Vec3(4, 4, 0));  // u = v = 1 of the last patch
  std::unique_ptr<Vec3[]> normals = LatticeNormals(t.su.get(), t.sv.get(), t.rows, t.cols);
  ASSERT_NE(normals, nullptr);
  ExpectNear(normals[300], Vec3(0, 0, 1));
  // Levels (1, 1) take the patch path: node points; levels (0, 1) show the control net. Both give
  // lattices of the same size.
  std::vector<Vec3> bumpy = FlatNet(4, 4);
  // Index 5 is the control point (1, 1), the one under the first lattice point.
  bumpy[5].z = 6;
  Tessellation nodes = Tessellate(bumpy, 4, 4, 1, 1);
  Tessellation net = Tessellate(bumpy, 4, 4, 0, 1);
  ASSERT_EQ(nodes.rows, 2);
  ASSERT_EQ(net.rows, 2);
  ASSERT_EQ(nodes.cols, net.cols);
  EXPECT_NEAR(nodes.points[0].z, 6.0f * 16.0f / 36.0f, 1e-5f);  // weight (4 / 6)², not the point
  EXPECT_EQ(net.points[0].z, 6.0f);                              // the control point (1, 1) itself
  // On the 2 by 2 lattice index 3 is (1, 1), which shows control point (2, 2), index 10 of the 4
  // by 4 net.
  ExpectNear(net.points[3], bumpy[10]);
}

TEST_F(SurfaceTest, LatticeMatchesPointEvaluation) {
  std::vector<Vec3> net;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 6; ++c) net.emplace_back(r + 0.1f * c * c, c - 0.2f * r, std::sin(r * 1.3f + c * 0.7f));
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  // Mixes the border kinds: u is padded at the start alone, v is closed. The grid is 6 by 9, so
  // levels 3 and 4 give 10 by 25 lattice points.
  BuildSurfaceGrid(net.data(), 5, 6, 0, 1, 0, 0, 0, 1, grid, nR, nC);
  std::vector<Vec3> g(grid.get(), grid.get() + nR * nC);
  Tessellation t = Tessellate(g, nR, nC, 3, 4, true);
  PatchCoefficients coefficients;
  ComputePatchCoefficients(BsplineBasis, BsplineBasis, coefficients, g.data(), nR, nC);
  ASSERT_EQ(t.rows, (nR - 3) * 3 + 1);
  for (int i = 0; i < t.rows; ++i) {
    for (int j = 0; j < t.cols; ++j) {
      // The far borders are reached too. At i = 9 the parameter is u = 3.0, the end of the last
      // open patch, while at j = 24 v = 6.0 wraps to 0, where the closed surface starts again.
      const Vec3 expected = EvalPatchOffsetPoint(coefficients, nR - 3, nC - 3, i / 3.0, j / 4.0, 0.0, 0, 1);
      ExpectNear(t.points[i * t.cols + j], expected, 1e-4f);
      const Matrix4 frame = EvalPatchFrame(coefficients, nR - 3, nC - 3, i / 3.0, j / 4.0, 0, 0, 1);
      // The lattice derivative keeps its length but the frame row is a unit vector, so it is
      // normalized before the comparison.
      const Vec3 su = t.su[i * t.cols + j].Normalized();
      ExpectNear(su, Vec3(frame[0], frame[1], frame[2]), 1e-3f);
    }
  }
}

TEST_F(SurfaceTest, ControlNetPaths) {
  std::vector<Vec3> net = FlatNet(4, 4);
  // The twist z = x * y makes the slope depend on the row: dz/dv equals x, so a derivative taken
  // from the wrong row would show.
  for (auto& p : net) p.z = p.x * p.y;
  // Anchored ends: levels (0, 0) give back the control net itself.
  std::unique_ptr<Vec3[]> grid;
  int32_t nR = 0, nC = 0;
  BuildSurfaceGrid(net.data(), 4, 4, 0, 0, 0, 0, 0, 0, grid, nR, nC);
  // Copied out because the grid pointer is filled again by the later calls.
  std::vector<Vec3> g(grid.get(), grid.get() + nR * nC);
  Tessellation t = Tessellate(g, nR, nC, 0, 0, true);
  ASSERT_EQ(t.rows, 4);
  ASSERT_EQ(t.cols, 4);
  for (int k = 0; k < 16; ++k) ExpectNear(t.points[k], net[k]);
  ExpectNear(t.su[0], Vec3(1, 0, 0));  // border from the grid: (P(2) - P(0)) / 2
  // Index 5 is (1, 1): half the difference of (1, 2, 2) and (1, 0, 0) is (0, 1, 1).
  ExpectNear(t.sv[5], Vec3(0, 1, 1));  // central difference inside

  // Closed in u: 5 lattice rows, the last equal to the first.
  BuildSurfaceGrid(net.data(), 4, 4, 0, 0, 1, 0, 0, 0, grid, nR, nC);
  g.assign(grid.get(), grid.get() + nR * nC);
  t = Tessellate(g, nR, nC, 0, 0);
  ASSERT_EQ(t.rows, 5);
  for (int j = 0; j < t.cols; ++j) ExpectNear(t.points[4 * t.cols + j], t.points[j]);

  // Levels (0, 8): each lattice row is the level-8 curve of a control row.
  BuildSurfaceGrid(net.data(), 4, 4, 0, 0, 0, 0, 0, 0, grid, nR, nC);
  g.assign(grid.get(), grid.get() + nR * nC);
  t = Tessellate(g, nR, nC, 0, 8, true);
  ASSERT_EQ(t.rows, 4);
  ASSERT_EQ(t.cols, 25);
  std::unique_ptr<Vec3[]> curve;
  int32_t count = 0;
  // Grid row 0 is padding, so grid row 2 is net row 1, the row that lattice row 1 shows.
  ComputeCurvePoints(g.data() + 2 * nC, nC, curve, count, 8);
  ASSERT_EQ(count, 25);
  for (int j = 0; j < 25; ++j) ExpectNear(t.points[1 * 25 + j], curve[j]);
  for (int j = 0; j < 25; ++j) EXPECT_TRUE(std::isfinite(t.sv[j].y));
  // Derivative per unit of the span parameter: net row 1 has z = y, so dz/dv = 1 inside.
  EXPECT_NEAR(t.sv[1 * 25 + 12].z, 1.0f, 1e-3f);
}

}  // namespace
