// Measure distance in a view of the running program: distance, direction and turning angle read
// from the status bar, points on the shown surface of a fast-shaded view, and the depth read-back
// switch that the tool holds for the views while it is the base tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "input_view_fixture.h"
#include "model/facet_object.h"
#include "tools/input/measure_tool.h"
#include "tools/input/pick_tools.h"
#include "view/opengl_shading.h"

namespace {

struct Measured {
  float dx = 0, dy = 0, dz = 0, distance = 0, angle = 0, turn = 0;
};

// The numbers of the last Measure report in the status bar.
bool ParseReport(const std::string& text, Measured& m) {
  return std::sscanf(text.c_str(), "    DX %g    DY %g    DZ %g     Distance = %g    Angle = %g    DA = %g", &m.dx,
                     &m.dy, &m.dz, &m.distance, &m.angle, &m.turn) == 6;
}

// A sphere of radius 1 about the origin as a fine facet mesh (its faces lie within 0.003 of the
// sphere).
CFacetObject* MakeUnitSphere() {
  constexpr int kAround = 64, kUp = 32;
  std::vector<Vec3> points;
  for (int i = 0; i <= kUp; ++i) {
    const double lat = -std::numbers::pi / 2 + std::numbers::pi * i / kUp;
    for (int j = 0; j < kAround; ++j) {
      const double lon = 2 * std::numbers::pi * j / kAround;
      points.emplace_back(static_cast<float>(std::cos(lat) * std::cos(lon)),
                          static_cast<float>(std::cos(lat) * std::sin(lon)), static_cast<float>(std::sin(lat)));
    }
  }
  std::vector<int32_t> indices;
  for (int i = 0; i < kUp; ++i)
    for (int j = 0; j < kAround; ++j) {
      const int a = i * kAround + j, b = i * kAround + (j + 1) % kAround;
      indices.insert(indices.end(), {a, b, b + kAround, a, b + kAround, a + kAround});
    }
  auto* mesh = new CFacetObject();
  mesh->SetPoints(static_cast<int64_t>(points.size()), points.data());
  const int faces = static_cast<int>(indices.size() / 3);
  auto* sizes = new int32_t[faces];
  std::fill(sizes, sizes + faces, 3);
  auto* copy = new int32_t[indices.size()];
  std::copy(indices.begin(), indices.end(), copy);
  mesh->SetFaces(faces, sizes, copy);
  return mesh;
}

class MeasureToolTest : public InputViewTest {
 protected:
  CMeasureTool* Tool() { return dynamic_cast<CMeasureTool*>(g_baseTool.get()); }
  Measured Last() {
    Measured m;
    EXPECT_FALSE(shell->statusTexts.empty());
    if (!shell->statusTexts.empty()) {
      EXPECT_TRUE(ParseReport(shell->statusTexts.back(), m)) << shell->statusTexts.back();
    }
    return m;
  }
};

TEST_F(MeasureToolTest, ClicksGiveTheDistanceTheDirectionAndTheTurnAgainstTheSegmentBefore) {
  Command(9300);
  ASSERT_NE(Tool(), nullptr);
  ViewDriver mouse = Mouse();
  mouse.Click(Vec3(0, 0, 0));
  mouse.Click(Vec3(3, 4, 0));
  Measured m = Last();
  EXPECT_FLOAT_EQ(m.distance, 5.0f);
  EXPECT_NEAR(m.angle, std::atan2(4.0, 3.0) * 180.0 / std::numbers::pi, 1e-4);
  EXPECT_FLOAT_EQ(m.dx, 3.0f);
  EXPECT_FLOAT_EQ(m.dy, 4.0f);
  EXPECT_FLOAT_EQ(m.dz, 0.0f);

  struct Case {
    const char* name;
    Vec3 next;
    float turn;
  } cases[] = {
      {"a right turn", Vec3(7, 1, 0), 90.0f},
      {"a left turn", Vec3(10, 5, 0), -90.0f},
      {"straight on", Vec3(13, 9, 0), 180.0f},
  };
  for (const Case& c : cases) {
    mouse.Click(c.next);
    m = Last();
    EXPECT_NEAR(m.turn, c.turn, 1e-3) << c.name;
    EXPECT_FLOAT_EQ(m.distance, 5.0f) << c.name;
  }

  // A drag reports as the mouse goes, and its release ends the segment where the mouse left it.
  mouse.Drag({Vec3(13, 9, 0), Vec3(13, 12, 0), Vec3(13, 15, 0)});
  m = Last();
  EXPECT_FLOAT_EQ(m.dy, 6.0f);
  EXPECT_FLOAT_EQ(Tool()->start.y, 15.0f);
  EXPECT_EQ(g_drawContext.dragging, 0);
}

// In a fast-shaded view the end point lies on the surface shown under the mouse, beside it in the
// view's plane; the depth buffer the point is read from is filled once the tool is installed.
TEST_F(MeasureToolTest, InAFastShadedViewThePointLiesOnTheShownSurface) {
  LinkObject(MakeUnitSphere());
  view->renderMode = 100;
  view->zoomScale = 10.0f;  // 100 pixels per unit
  view->Redraw();
  app->RunUntilIdle();
  Command(9300);
  ASSERT_NE(Tool(), nullptr);
  ViewDriver mouse = Mouse();
  mouse.Press(mouse.At(Vec3(0.3f, 0.4f, 0)));
  app->RunUntilIdle();
  const Vec3 on = Tool()->end;
  EXPECT_NEAR(std::sqrt(on.x * on.x + on.y * on.y + on.z * on.z), 1.0f, 0.01f);
  EXPECT_NEAR(on.x, 0.3f, 0.01f);
  EXPECT_NEAR(on.y, 0.4f, 0.01f);
  EXPECT_GT(on.z, 0.8f);  // the side the top view looks at
  mouse.Move(mouse.At(Vec3(2, 0.5f, 0)));
  app->RunUntilIdle();
  const Vec3 beside = Tool()->end;
  EXPECT_NEAR(beside.x, 2.0f, 0.01f);
  EXPECT_NEAR(beside.y, 0.5f, 0.01f);
  EXPECT_EQ(beside.z, 0.0f);
  mouse.Release(mouse.At(Vec3(2, 0.5f, 0)));
  app->RunUntilIdle();
}

// The switch is the tool's while it is the base tool: a second Measure keeps it on (the first one is
// freed later, at idle), any other tool finds it off.
TEST_F(MeasureToolTest, TheDepthReadBackStaysOnFromMeasureToMeasureAndGoesWithTheLast) {
  Command(9300);
  EXPECT_EQ(g_depthReadback, 1);
  Command(9300);
  app->RunUntilIdle();
  EXPECT_EQ(g_depthReadback, 1);
  Command(3600);
  app->RunUntilIdle();
  EXPECT_EQ(g_depthReadback, 0);
  EXPECT_NE(dynamic_cast<CPickTool*>(g_baseTool.get()), nullptr);
}

}  // namespace
