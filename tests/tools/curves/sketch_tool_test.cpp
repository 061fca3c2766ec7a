// The Sketch tool in a top view of the running program (ten pixels a unit, the origin at pixel
// (250, 250)): strokes through the real mouse messages become curves.
#include <gtest/gtest.h>

#include <vector>

#include "model/curve_object.h"
#include "tools/curves/sketch_tool.h"
#include "tools/input/input_view_fixture.h"

namespace {

std::vector<CCurveObject*> Curves() {
  std::vector<CCurveObject*> curves;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state >= kStateShown) curves.push_back(static_cast<CCurveObject*>(o));
  return curves;
}

class SketchToolTest : public InputViewTest {
 protected:
  void SetUp() override {
    InputViewTest::SetUp();
    Command(7011);
    ASSERT_NE(dynamic_cast<CSketchTool*>(g_baseTool.get()), nullptr);
  }
};

TEST_F(SketchToolTest, ASlowStrokeTakesAPointEveryNineSamplesAndEndsAtItsEnd) {
  std::vector<Pixel> path;
  for (int x = 100; x <= 130; ++x) path.push_back(Pixel{x, 250});  // 31 samples, one pixel apart
  Mouse().Drag(path);
  ASSERT_EQ(Curves().size(), 1u);
  const CCurveObject* curve = Curves()[0];
  EXPECT_EQ(curve->closed, 0);
  // Samples 0, 9, 18, 27 and the last, 30.
  const float want[] = {-15.0f, -14.1f, -13.2f, -12.3f, -12.0f};
  ASSERT_EQ(curve->pointCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(curve->points.begin()[i].x, want[i], 1e-4) << i;
  EXPECT_EQ(curve->state, kStatePicked);
  EXPECT_EQ(dynamic_cast<CSketchTool*>(g_baseTool.get())->CommandId(), 7011);  // the tool stays
}

TEST_F(SketchToolTest, AStrokeBackWithinEightPixelsClosesAndAClosedJitterMakesNothing) {
  std::vector<Pixel> loop;
  for (int x = 200; x <= 300; x += 5) loop.push_back(Pixel{x, 200});
  for (int y = 200; y <= 300; y += 5) loop.push_back(Pixel{300, y});
  for (int x = 300; x >= 200; x -= 5) loop.push_back(Pixel{x, 300});
  for (int y = 300; y >= 205; y -= 5) loop.push_back(Pixel{200, y});
  Mouse().Drag(loop);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(Curves()[0]->closed, 1);

  // A click that jitters over five samples ends where it began: nothing is left of it.
  Mouse().Drag({Pixel{100, 100}, Pixel{101, 100}, Pixel{103, 101}, Pixel{101, 103}, Pixel{100, 101}});
  EXPECT_EQ(Curves().size(), 1u);
  // A click without a move makes nothing either.
  Mouse().Click(Pixel{120, 120});
  EXPECT_EQ(Curves().size(), 1u);
}

TEST_F(SketchToolTest, ALongStrokeGivesAtMost256PointsTheLastAtItsEnd) {
  std::vector<Pixel> path;
  for (int row = 0; row < 7; ++row) {
    const int y = 50 + 20 * row;
    for (int x = 10; x <= 490; ++x) path.push_back(Pixel{row % 2 ? 500 - x : x, y});
    for (int step = 1; step < 20 && row < 6; ++step) path.push_back(Pixel{row % 2 ? 10 : 490, y + step});
  }
  ASSERT_GT(path.size(), 3000u);
  Mouse().Drag(path);
  ASSERT_EQ(Curves().size(), 1u);
  const CCurveObject* curve = Curves()[0];
  EXPECT_EQ(curve->pointCount(), 256);
  const Vec3 end = curve->points.begin()[255];
  EXPECT_NEAR(end.x, ModelAt(path.back().x, path.back().y).x, 0.05);
  EXPECT_NEAR(end.y, ModelAt(path.back().x, path.back().y).y, 0.05);
}

}  // namespace
