// The wire-frame forms that evaluate curves and surfaces.
#include <gtest/gtest.h>

#include "model/curve_object.h"
#include "model/surface_object.h"
#include "model_test_support.h"

namespace {

class KernelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDrawContext();
    g_drawContext.viewportMatrix = kIdentityMatrix;
    SetModelMatrix(kIdentityMatrix);
    SetPrimitiveRecorder(&drawn);
  }
  void TearDown() override {
    SetPrimitiveRecorder(nullptr);
    ResetDrawContext();
  }
  // Open polylines drawn, by their vertex counts.
  std::vector<size_t> Polylines() const {
    std::vector<size_t> out;
    for (const RecordedPrimitive& p : drawn) {
      if (p.mode == 1) out.push_back(p.vertices.size());
    }
    return out;
  }
  std::vector<RecordedPrimitive> drawn;
};

TEST_F(KernelDrawTest, CurveLevels) {
  CCurveObject curve;
  curve.SetPoints(4, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) curve.points[i] = Vec3(static_cast<float>(i), static_cast<float>(i % 2), 0);
  struct Case {
    int level, mode;
    size_t vertices;
  } cases[] = {
      {1, 0, 4},    // the control polygon
      {8, 0, 25},   // (4 + 2 - 3) x 8 + 1
      {8, 10, 13},  // quick mode at half the level
      {3, 10, 10},  // below 4 the level stays
      {1 << 30, 0, 16384},  // an absurd level from a file: at most 16384 samples (3 spans of 5461)
  };
  for (const Case& c : cases) {
    drawn.clear();
    curve.level = c.level;
    curve.Draw(c.mode);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].vertices.size(), c.vertices) << c.level << " " << c.mode;
  }
}

TEST_F(KernelDrawTest, SurfaceIsoCurvesFollowTheSizeOnScreen) {
  CSurfaceObject surface;
  surface.SetPoints(24, nullptr, nullptr);
  surface.rows = 4;
  surface.cols = 6;
  auto place = [&](float width, float height) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 6; ++j) surface.NetPoint(i, j) = Vec3(width * static_cast<float>(j) / 5, height * static_cast<float>(i) / 3, 0);
  };
  place(200, 100);
  surface.Draw(0);
  std::vector<size_t> lines = Polylines();
  ASSERT_EQ(lines.size(), 10u);  // 6 along u, then 4 along v
  for (int k = 0; k < 6; ++k) EXPECT_EQ(lines[static_cast<size_t>(k)], 13u);   // 4 rows at level 4
  for (int k = 6; k < 10; ++k) EXPECT_EQ(lines[static_cast<size_t>(k)], 21u);  // 6 columns at level 4

  drawn.clear();
  place(300, 10);
  surface.Draw(0);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], 7u);   // level 2
  EXPECT_EQ(lines[6], 11u);

  // Level 0 draws the control net itself.
  drawn.clear();
  surface.uLevel = surface.vLevel = 0;
  surface.Draw(0);
  lines = Polylines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], 4u);
  EXPECT_EQ(lines[6], 6u);
  EXPECT_EQ(drawn[0].vertices[1].y, surface.NetPoint(1, 0).y);

  // Quick mode: two curves through the middle; mesh mode: the tessellated rows and columns.
  drawn.clear();
  surface.uLevel = surface.vLevel = 8;
  surface.Draw(10);
  EXPECT_EQ(Polylines().size(), 2u);
  drawn.clear();
  surface.Draw(20);
  lines = Polylines();
  EXPECT_EQ(lines.size(), static_cast<size_t>(3 * 8 + 1 + 5 * 8 + 1));
  // Absurd levels: at most 512 samples per direction of the mesh.
  drawn.clear();
  surface.uLevel = 1 << 28;
  surface.vLevel = 1 << 28;
  surface.Draw(20);
  lines = Polylines();
  EXPECT_LE(lines.size(), 2u * 513u);
}

}  // namespace
