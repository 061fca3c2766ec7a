// The box-corner pick tool in a front view of known projection: dragging edges and corners, Shift
// moving the whole box, the right button handing ordered corners back and posting the command.
#include <gtest/gtest.h>

#include "platform/messages.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/tool_support.h"

namespace {

// A 501 x 501 front view (X to the right, Z up): 10 pixels per unit, the origin at pixel (250, 250),
// grid step 0.5 (the drag tolerance).
class BoxPickToolTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    camera.SetAxes(0, 2, 1, 1, 1, -1);
    camera.Resize(501, 501);
    camera.zoomScale = 1.0f;
    camera.gridStep = 0.5f;
    ShowModel(camera, model);
    PrepareCurrentView();
  }
  CBoxPickTool* Start(int viewAxes = 0) {
    StartBoxPickTool(&a, &b, 9120, viewAxes);
    return dynamic_cast<CBoxPickTool*>(GetTool(0));
  }
  static int Px(float x) { return static_cast<int>(250 + 10 * x); }
  static int Pz(float z) { return static_cast<int>(250 - 10 * z); }
  CSceneModel model;
  CViewCamera camera;
  Vec3 a{-2, -3, -1}, b{2, 3, 1};
};

}  // namespace

TEST_F(BoxPickToolTest, DragsEdgesCornersAndTheWholeBox) {
  CBoxPickTool* tool = Start();
  ASSERT_NE(tool, nullptr);
  // Far from every edge: nothing is dragged.
  tool->OnLButtonDown(kMkLButton, Px(8), Pz(8));
  tool->OnMouseMove(kMkLButton, Px(9), Pz(9));
  tool->OnLButtonUp(0, Px(9), Pz(9));
  EXPECT_FLOAT_EQ(tool->cornerB.x, 2);
  // The right edge alone.
  tool->OnLButtonDown(kMkLButton, Px(2), Pz(0));
  tool->OnMouseMove(kMkLButton, Px(4), Pz(0));
  tool->OnLButtonUp(0, Px(4), Pz(0));
  EXPECT_FLOAT_EQ(tool->cornerB.x, 4);
  EXPECT_FLOAT_EQ(tool->cornerB.z, 1);
  EXPECT_EQ(shell->statusTexts.back(), "     X 4");
  // A corner: both of its edges.
  tool->OnLButtonDown(kMkLButton, Px(4), Pz(1));
  tool->OnMouseMove(kMkLButton, Px(5), Pz(2));
  tool->OnLButtonUp(0, Px(5), Pz(2));
  EXPECT_FLOAT_EQ(tool->cornerB.x, 5);
  EXPECT_FLOAT_EQ(tool->cornerB.z, 2);
  EXPECT_EQ(shell->statusTexts.back(), "        X 5    Z 2");
  // Shift: the left edge drags the whole box along X.
  tool->OnLButtonDown(kMkLButton | kMkShift, Px(-2), Pz(0));
  tool->OnMouseMove(kMkLButton | kMkShift, Px(-1), Pz(0));
  tool->OnLButtonUp(0, Px(-1), Pz(0));
  EXPECT_FLOAT_EQ(tool->cornerA.x, -1);
  EXPECT_FLOAT_EQ(tool->cornerB.x, 6);
  // Past the other corner, then finished: ordered corners, the command posted.
  tool->OnLButtonDown(kMkLButton, Px(6), Pz(0));
  tool->OnMouseMove(kMkLButton, Px(-4), Pz(0));
  tool->OnLButtonUp(0, Px(-4), Pz(0));
  Vec3 lo, hi;
  tool->GetExtents(lo, hi);
  EXPECT_FLOAT_EQ(lo.x, -4);
  EXPECT_FLOAT_EQ(hi.x, -1);
  tool->OnRButtonDown(kMkRButton, Px(0), Pz(0));
  EXPECT_FLOAT_EQ(a.x, -4);
  EXPECT_FLOAT_EQ(b.x, -1);
  EXPECT_FLOAT_EQ(a.z, -1);
  EXPECT_FLOAT_EQ(b.z, 2);
  EXPECT_FLOAT_EQ(a.y, -3);
  EXPECT_FALSE(shell->postedCommands.empty());
  EXPECT_EQ(shell->postedCommands.back(), 9120);
}

TEST_F(BoxPickToolTest, FeedbackIsTheTwelveEdgesAndViewSignedCornersStayLeftToRight) {
  CBoxPickTool* tool = Start();
  std::vector<RecordedPrimitive> drawn;
  std::vector<RecordedPrimitive>* before = SetPrimitiveRecorder(&drawn);
  tool->DrawFeedback(0);
  SetPrimitiveRecorder(before);
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[0].mode, 2);
  EXPECT_EQ(drawn[0].vertices.size(), 4u);
  EXPECT_EQ(drawn[5].mode, 1);
  // A back view: the horizontal axis points along -x.
  camera.SetAxes(0, 2, 1, -1, 1, 1);
  PrepareCurrentView();
  a = Vec3(-1, 0, 0);
  b = Vec3(3, 2, 0);
  tool = Start(1);
  ASSERT_NE(tool, nullptr);
  EXPECT_FLOAT_EQ(tool->cornerA.x, 1);
  EXPECT_FLOAT_EQ(tool->cornerB.x, -3);
  tool->OnRButtonDown(kMkRButton, 0, 0);
  EXPECT_FLOAT_EQ(a.x, -1);
  EXPECT_FLOAT_EQ(b.x, 3);
  EXPECT_FLOAT_EQ(a.y, 0);
  EXPECT_FLOAT_EQ(b.y, 2);
}
