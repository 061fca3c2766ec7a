#include "model/surface_nets.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/curve_object.h"
#include "model/surface_object.h"

namespace {

// The unit square at height 0 and the same square moved by `height` along z: a 2-row net closed in v.
std::vector<Vec3> ExtrudedSquare(bool clockwise, Vec3 shift, float height) {
  std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  if (clockwise) std::swap(square[1], square[3]);
  std::vector<Vec3> net;
  for (int row = 0; row < 2; ++row)
    for (Vec3 p : square) net.push_back(Vec3(p.x + shift.x, p.y + shift.y, p.z + shift.z + row * height));
  return net;
}

TEST(NetSignedVolume, ExtrusionsAndDegenerateNets) {
  struct Case {
    const char* name;
    bool clockwise;
    Vec3 shift;
    float height;
    double volume;
  };
  const Case cases[] = {
      {"anticlockwise up", false, {0, 0, 0}, 1, -1},
      {"clockwise up", true, {0, 0, 0}, 1, 1},
      {"anticlockwise moved", false, {5, -3, 2}, 1, -1},
      {"clockwise moved", true, {-7, 4, 9}, 1, 1},
      {"anticlockwise down", false, {0, 0, 0}, -1, 1},
  };
  for (const Case& c : cases) {
    std::vector<Vec3> net = ExtrudedSquare(c.clockwise, c.shift, c.height);
    EXPECT_NEAR(NetSignedVolume(net.data(), 2, 4, 0, 1), c.volume, 1e-5) << c.name;
  }
  std::vector<Vec3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(NetSignedVolume(flat.data(), 2, 2, 0, 0), 0.0);
  // No rows or no columns, whatever the closed flags: nothing is read.
  EXPECT_EQ(NetSignedVolume(flat.data(), 4, 0, 1, 0), 0.0);
  EXPECT_EQ(NetSignedVolume(flat.data(), 0, 4, 0, 1), 0.0);
  EXPECT_EQ(NetSignedVolume(nullptr, 2, 2, 1, 1), 0.0);
}

TEST(NetSignedVolume, ClosedInOneDirectionEitherWay) {
  // The same extruded square with rows and columns exchanged: closed in u, capped at the columns.
  std::vector<Vec3> net = ExtrudedSquare(false, {0, 0, 0}, 1);
  std::vector<Vec3> transposed(8);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) transposed[j * 2 + i] = net[i * 4 + j];
  EXPECT_NEAR(NetSignedVolume(transposed.data(), 4, 2, 1, 0), 1.0, 1e-5);
}

TEST(PolygonAreaVector, TwiceTheAreaAlongTheNormal) {
  std::vector<Vec3> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  Vec3 area = PolygonAreaVector(4, square.data());
  EXPECT_FLOAT_EQ(area.z, 8.0f);
  EXPECT_FLOAT_EQ(area.x, 0.0f);
  EXPECT_FLOAT_EQ(PolygonAreaVector(0, square.data()).z, 0.0f);
}

TEST(SetupNet, CopiesTheSidesFromTheCurves) {
  CCurveObject u;
  u.SetPoints(3);
  u.closed = 1;
  u.startFree = 1;
  u.level = 4;
  CCurveObject v;
  v.SetPoints(5);
  v.endFree = 1;
  v.level = 2;
  CSurfaceObject surface;
  ASSERT_TRUE(SetupNetFromCurves(u, v, surface));
  EXPECT_EQ(surface.rows, 3);
  EXPECT_EQ(surface.cols, 5);
  EXPECT_EQ(surface.pointCount(), 15);
  EXPECT_EQ(surface.uClosed, 1);
  EXPECT_EQ(surface.uStartFree, 1);
  EXPECT_EQ(surface.uLevel, 4);
  EXPECT_EQ(surface.vEndFree, 1);
  EXPECT_EQ(surface.vLevel, 2);

  CSurfaceObject swept;
  ASSERT_TRUE(SetupNetFromCurve(v, swept, 6));
  EXPECT_EQ(swept.rows, 6);
  EXPECT_EQ(swept.cols, 5);
  EXPECT_EQ(swept.uLevel, 8);
  EXPECT_EQ(swept.vEndFree, 1);
  // A net past what a point list may hold is refused and leaves nothing.
  CCurveObject big;
  big.SetPoints(10000);
  EXPECT_FALSE(SetupNetFromCurve(big, swept, 10000));
  EXPECT_EQ(swept.pointCount(), 0);
  EXPECT_EQ(swept.rows, 0);
}

}  // namespace
