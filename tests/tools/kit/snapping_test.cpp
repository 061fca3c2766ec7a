// Snapping a mouse position to the grid, the axis memory of constrained drags, and the two static
// input tools that hand a vector or a point to a waiting command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/kit/point_input.h"
#include "tools/kit/snapping.h"
#include "tools/tool_support.h"
#include "view/depth_buffer.h"
#include "view/orva_view.h"

namespace {

// A 501 x 501 front view (X to the right, Z up) at zoom 1: 10 pixels per unit, grid step 0.5, the
// origin at pixel (250, 250).
class SnappingTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    camera.SetAxes(0, 2, 1, 1, 1, -1);
    camera.Resize(501, 501);
    camera.zoomScale = 1.0f;
    camera.gridStep = GridStep(1.0f);
    ShowModel(camera, model);
    PrepareCurrentView();
  }
  void UseBackView() {
    camera.SetAxes(0, 2, 1, -1, 1, 1);
    PrepareCurrentView();
  }
  CSceneModel model;
  CViewCamera camera;
};

TEST_F(SnappingTest, TheViewIsAsDescribed) {
  EXPECT_FLOAT_EQ(camera.gridStep, 0.5f);
  const Vec3 p = TransformPoint(Vec3(1, 0, 1), GetComposedMatrix());
  EXPECT_FLOAT_EQ(p.x, 260.0f);
  EXPECT_FLOAT_EQ(p.y, 240.0f);
}

TEST_F(SnappingTest, PointsSnapToTheFineOrCoarseStep) {
  // The rounding itself, at a grid step of 1 (zoom 0.2).
  camera.zoomScale = 0.2f;
  camera.gridStep = GridStep(0.2f);
  ASSERT_FLOAT_EQ(camera.gridStep, 1.0f);
  struct Case {
    float value;
    bool fine;
    float expected;
  } cases[] = {{0.26f, true, 0.3f}, {0.26f, false, 0.0f}, {-0.26f, true, -0.3f}, {0.5f, false, 1.0f},
               {-0.5f, false, 0.0f}, {0.24f, true, 0.2f}};
  for (const Case& c : cases) {
    g_snapFactor = c.fine ? 0.1f : 1.0f;
    const Vec3 p = SnapToGrid(Vec3(c.value, 0, 0), SnapStep(1));
    EXPECT_NEAR(p.x, c.expected, 1e-6) << c.value << (c.fine ? " fine" : " coarse");
  }

  // Through the mouse at zoom 1: 3 pixels right is 0.3, which is a fine step but half a coarse one.
  camera.zoomScale = 1.0f;
  camera.gridStep = 0.5f;
  PrepareCurrentView();
  g_snapFactor = 0.1f;
  Vec3 p(0, 7.0f, 0);
  SnapViewPoint(p, 253, 232);
  EXPECT_NEAR(p.x, 0.3f, 1e-5);
  EXPECT_NEAR(p.z, 1.8f, 1e-5);
  EXPECT_FLOAT_EQ(p.y, 7.0f);  // the depth stays
  EXPECT_EQ(shell->statusTexts.back(), "    X      0.3    Y        7    Z      1.8");
  ToggleFineSnap();
  EXPECT_FALSE(IsFineSnap());
  EXPECT_EQ(shell->statusTexts.back(), "Coarse snapping");
  SnapViewPoint(p, 253, 232);
  EXPECT_NEAR(p.x, 0.5f, 1e-5);
  EXPECT_NEAR(p.z, 2.0f, 1e-5);
  ToggleFineSnap();
  EXPECT_TRUE(IsFineSnap());
  EXPECT_EQ(shell->statusTexts.back(), "Fine snapping");
}

TEST_F(SnappingTest, TheAxisMemoryFollowsTheFirstAxisTheDragMovedAlong) {
  // Two grid steps are 1 unit, 10 pixels.
  struct Step {
    int x, y;
    int expected;
    float px, pz;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"short moves keep re-deciding",
       {{259, 250, -1 - 0, 0.9f, 0.0f}, {259, 245, -1 - 0, 0.9f, 0.0f}, {252, 241, -1 - 2, 0.0f, 0.9f},
        {259, 238, 2, 0.0f, 1.2f}, {290, 238, 2, 0.0f, 1.2f}}},
      {"two grid steps lock for good", {{260, 250, 0, 1.0f, 0.0f}, {250, 200, 0, 0.0f, 0.0f}, {240, 300, 0, -1.0f, 0.0f}}},
      {"a diagonal goes horizontal", {{265, 235, 0, 1.5f, 0.0f}, {265, 200, 0, 1.5f, 0.0f}}},
      {"a diagonal under two steps stays open", {{255, 245, -1 - 0, 0.5f, 0.0f}}},
  };
  for (const Case& c : cases) {
    Vec3 p(0, 3.0f, 0);
    EXPECT_EQ(SnapConstrainedPoint(p, 250, 250, 1), -1) << c.name;
    for (const Step& s : c.steps) {
      Vec3 q(0, 3.0f, 0);
      EXPECT_EQ(SnapConstrainedPoint(q, s.x, s.y, 0), s.expected) << c.name << " at " << s.x << "," << s.y;
      EXPECT_NEAR(q.x, s.px, 1e-5) << c.name << " at " << s.x << "," << s.y;
      EXPECT_NEAR(q.z, s.pz, 1e-5) << c.name << " at " << s.x << "," << s.y;
      EXPECT_FLOAT_EQ(q.y, 0.0f) << c.name;  // the plane through the origin
    }
  }
}

TEST_F(SnappingTest, ADepthBufferMissGivesThePointInTheViewPlane) {
  // No drawing view, so no depth buffer: the pixel shows no surface.
  Vec3 p(9, 9, 9);
  SnapProjectedPoint(p, 260, 240);
  EXPECT_NEAR(p.x, 1.0f, 1e-5);
  EXPECT_NEAR(p.z, 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  // A surface frame over the empty background gets depth 0.
  Matrix4 frame;
  SurfaceFrameAtScreenPoint(frame, 260, 240);
  EXPECT_FLOAT_EQ(frame[13], 0.0f);
  EXPECT_FLOAT_EQ(frame[15], 1.0f);
}

TEST_F(SnappingTest, PointsAndFramesOnTheShadedSurfaceComeFromTheDepthBuffer) {
  // A view whose depth buffer holds the plane y = -2.5 (in front of the origin), one pixel empty.
  COrvaView view;
  view.SetAxes(0, 2, 1, 1, 1, -1);
  view.Resize(501, 501);
  view.model = &model;
  SetCurrentCamera(&view);
  SetDrawView(&view);
  PrepareCurrentView();
  ResizeDepthBuffer(view.depthBuffer, 501, 501);
  const float depth = TransformPoint(Vec3(0, -2.5f, 0), GetComposedMatrix()).z;
  std::fill(view.depthBuffer->data, view.depthBuffer->data + 501 * 501, depth);
  view.depthBuffer->data[100 * 501 + 100] = kNoSurfaceDepth;

  Vec3 p;
  SnapProjectedPoint(p, 263, 232);
  EXPECT_NEAR(p.x, 1.3f, 1e-4);
  EXPECT_NEAR(p.y, -2.5f, 1e-4);
  EXPECT_NEAR(p.z, 1.8f, 1e-4);
  SnapProjectedPoint(p, 100, 100);  // no surface there: the view plane, not the far plane
  EXPECT_NEAR(p.x, -15.0f, 1e-4);
  EXPECT_FLOAT_EQ(p.y, 0.0f);
  EXPECT_NEAR(p.z, 15.0f, 1e-4);

  Matrix4 frame;
  SurfaceFrameAtScreenPoint(frame, 260, 240);
  const float expected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, -2.5f, 1, 1};  // the normal faces the viewer
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(frame[k], expected[k], 1e-4) << k;
  SetDrawView(nullptr);
  SetCurrentCamera(nullptr);
}

TEST_F(SnappingTest, VectorInputWritesTheDraggedVectorAndPostsItsCommand) {
  Vec3 out(9, 9, 9);
  EXPECT_EQ(StartVectorInput(&out, 9001, 1), 9001);
  EXPECT_EQ(GetTool(0), &g_vectorInputTool);
  camera.OnLButtonDown(1, 250, 250);
  camera.OnMouseMove(0, 270, 252);
  camera.OnMouseMove(0, 281, 254);
  EXPECT_EQ(shell->statusTexts.back(), "    X      3.1    Y        0    Z        0");
  camera.OnLButtonUp(0, 281, 254);
  EXPECT_NEAR(out.x, 3.1f, 1e-5);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{9001}));
  EXPECT_EQ(g_overrideTool, nullptr);

  // Mode 0 in a back view: the pair along the screen's axes, with their signs (a right drag is free).
  UseBackView();
  StartVectorInput(&out, 9002, 0);
  camera.OnRButtonDown(2, 250, 250);
  camera.OnMouseMove(0, 281, 226);
  camera.OnRButtonUp(0, 281, 226);
  EXPECT_NEAR(out.x, 3.1f, 1e-5);
  EXPECT_NEAR(out.y, 2.4f, 1e-5);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_NEAR(g_vectorInputTool.drag.vector.x, -3.1f, 1e-5);  // the model vector points the other way

  // No movement: a zero vector, and the command still runs again.
  shell->postedCommands.clear();
  StartVectorInput(&out, 9003, 1);
  camera.OnLButtonDown(1, 100, 100);
  camera.OnLButtonUp(0, 100, 100);
  EXPECT_FLOAT_EQ(out.x, 0.0f);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{9003}));

  // The slot cleared meanwhile: Pick follows.
  shell->postedCommands.clear();
  StartVectorInput(&out, 9004, 1);
  camera.OnLButtonDown(1, 100, 100);
  g_overrideTool = nullptr;
  g_vectorInputTool.OnLButtonUp(0, 100, 100);
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{9004, 3600}));
}

TEST_F(SnappingTest, VectorInputFeedbackShowsTheVectorAndTheLinesAcrossIt) {
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  Vec3 out;
  StartVectorInput(&out, 9001, 0);
  g_vectorInputTool.drag.start = Vec3(1, 0, 0);
  g_vectorInputTool.drag.vector = Vec3(1, 0, 0);
  g_vectorInputTool.DrawFeedback(1);
  SetPrimitiveRecorder(nullptr);
  ASSERT_EQ(drawn.size(), 5u);  // two markers, the vector, two lines across
  EXPECT_EQ(drawn[2].vertices[1].x, 2.0f);
  EXPECT_FLOAT_EQ(drawn[3].vertices[0].z, -100.0f);
  EXPECT_FLOAT_EQ(drawn[3].vertices[1].z, 100.0f);
  EXPECT_FLOAT_EQ(drawn[4].vertices[0].x, 2.0f);
  g_vectorInputTool.DrawFeedback(0);  // at rest nothing
}

TEST_F(SnappingTest, CrossHairInputWritesTheClickedPointAndPostsItsCommand) {
  UseBackView();
  Vec3 out(9, 9, 9);
  StartCrossHairInput(&out, 9100);
  EXPECT_EQ(ActiveToolCommandId(), 0);
  camera.OnLButtonDown(1, 240, 250);
  camera.OnMouseMove(0, 230, 230);
  camera.OnLButtonUp(0, 230, 230);
  // 2 units left of the centre in a back view is +2 on X; the pair keeps the model's own signs.
  EXPECT_NEAR(g_crossHairTool.point.x, 2.0f, 1e-5);
  EXPECT_NEAR(out.x, 2.0f, 1e-5);
  EXPECT_NEAR(out.y, 2.0f, 1e-5);
  EXPECT_FLOAT_EQ(out.z, 0.0f);
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{9100}));
  EXPECT_EQ(g_overrideTool, nullptr);
}

}  // namespace
