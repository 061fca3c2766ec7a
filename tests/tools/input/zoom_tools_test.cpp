// The zoom box and Zoom All in a view of the running program: the box's sizes in the view's aspect,
// the zoom that puts the box's corners on the viewport's edges, a click that zooms nothing, the box
// over a running vector input, and Zoom All's box.
#include <gtest/gtest.h>

#include <cmath>

#include "input_view_fixture.h"
#include "model/tline_object.h"
#include "tools/input/zoom_tools.h"
#include "tools/kit/box_pick_tool.h"
#include "tools/kit/point_input.h"

namespace {

class ZoomToolsTest : public InputViewTest {
 protected:
  // Where the view now shows a model point, unrounded.
  Vec3 Shown(Vec3 model) {
    view->ApplyProjection();
    return TransformPoint(model, GetComposedMatrix());
  }
};

TEST_F(ZoomToolsTest, TheBoxKeepsTheViewsAspectAndItsCornersBecomeTheViewportsEdges) {
  SizeView(640, 480);  // aspect 0.75
  struct Case {
    const char* name;
    int dx, dy;
    int halfWidth, halfHeight;
  } cases[] = {
      {"vertical only: the width from the height", 0, 61, 81, 61},    // 61 / 0.75 = 81.3
      {"horizontal only: the height from the width", 101, 0, 101, 76},  // 101 x 0.75 = 75.75
      {"mostly across", 80, -30, 80, 60},
      {"mostly up", -20, -45, 60, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeView(640, 480);
    const Pixel centre{300, 250};
    StartZoomBox();
    ASSERT_EQ(g_overrideTool, &g_zoomBoxTool);
    ViewDriver mouse = Mouse();
    mouse.Press(centre);
    mouse.Move(Pixel{centre.x + c.dx, centre.y + c.dy});
    app->RunUntilIdle();
    EXPECT_EQ(g_zoomBoxTool.halfSize[0], c.halfWidth);
    EXPECT_EQ(g_zoomBoxTool.halfSize[1], c.halfHeight);
    EXPECT_EQ(g_drawContext.dragging, 1);
    // The box's corners in the model, before the zoom.
    const Vec3 low = ModelAt(centre.x - c.halfWidth, centre.y + c.halfHeight);
    const Vec3 high = ModelAt(centre.x + c.halfWidth, centre.y - c.halfHeight);
    mouse.Release(Pixel{centre.x + c.dx, centre.y + c.dy});
    app->RunUntilIdle();
    EXPECT_EQ(g_overrideTool, nullptr);
    EXPECT_EQ(g_drawContext.dragging, 0);
    // The box is given in whole pixels: one pixel of it, as the zoom enlarges it, is the tolerance.
    const float pixel = 320.0f / static_cast<float>(c.halfWidth);
    const Vec3 a = Shown(low), b = Shown(high);
    EXPECT_NEAR(a.x, 0.0f, pixel);
    EXPECT_NEAR(b.x, 640.0f, pixel);
    EXPECT_NEAR(a.y, 480.0f, pixel);
    EXPECT_NEAR(b.y, 0.0f, pixel);
  }
}

TEST_F(ZoomToolsTest, AClickOrABoxTooThinZoomsNothingAndGivesTheSlotBack) {
  const Matrix4 before = view->worldToView;
  for (int dx : {0, 1}) {
    StartZoomBox();
    Mouse().Drag({Pixel{200, 200}, Pixel{200 + dx, 200}});
    EXPECT_EQ(g_overrideTool, nullptr) << dx;
    EXPECT_EQ(view->zoomScale, 1.0f) << dx;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view->worldToView[i], before[i]) << dx;
  }
}

TEST_F(ZoomToolsTest, OverAVectorInputTheBoxHandsBackAndTheInputsDragStillWritesItsVector) {
  Vec3 vector(9, 9, 9);
  StartVectorInput(&vector, 4711, 1);
  StartZoomBox();
  StartZoomBox();  // a second start keeps the first tool it displaced
  EXPECT_EQ(g_zoomBoxTool.previousOverride, &g_vectorInputTool);
  Mouse().Drag({Pixel{250, 250}, Pixel{350, 300}});
  EXPECT_EQ(g_overrideTool, &g_vectorInputTool);
  EXPECT_NEAR(view->zoomScale, 2.5f, 0.01f);  // half width 100 of 250
  EXPECT_TRUE(shell->postedCommands.empty());

  ViewDriver mouse = Mouse();
  mouse.Drag({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)});
  EXPECT_EQ(g_overrideTool, nullptr);
  ASSERT_FALSE(shell->postedCommands.empty());
  EXPECT_EQ(shell->postedCommands.back(), 4711);
  EXPECT_NEAR(vector.x, 2.0f, 0.01f);
  EXPECT_NEAR(vector.y, 0.0f, 0.01f);
}

TEST_F(ZoomToolsTest, ZoomAllFitsTheVisibleObjectsAndTheBaseToolsBoxButNoTLine) {
  // An empty design: the base tool's empty box, and the zoom stays finite.
  ZoomAllCommand();
  EXPECT_TRUE(std::isfinite(view->zoomScale));
  EXPECT_GT(view->zoomScale, 0.0f);

  LinkObject(MakeLine(Vec3(1, 1, 0), Vec3(3, 2, 0)));
  auto* tline = new CTLineObject();
  tline->axis = 1;  // the line y = 0, endless along x
  LinkObject(tline);
  LinkObject(MakeLine(Vec3(-40, -40, 0), Vec3(40, 40, 0)), 0, kStateHidden);
  g_layerTable[4].visible = 0;
  LinkObject(MakeLine(Vec3(-30, 30, 0), Vec3(30, 30, 0)), 4);
  Vec3 a(-6, -5, 0), b(-4, -3, 0);
  StartBoxPickTool(&a, &b, 9120, 0);
  ZoomAllCommand();
  // The box from (-6, -5) to (3, 2) fills the view: its widest half (4.5) reaches the edges.
  const Vec3 low = Shown(Vec3(-6, -5, 0)), high = Shown(Vec3(3, 2, 0));
  const float centre = (low.x + high.x) / 2;
  EXPECT_NEAR(centre, 250.0f, 1.0f);
  EXPECT_GT(high.x - low.x, 250.0f);
  EXPECT_GE(low.x, -1.0f);
  EXPECT_LE(high.x, 501.0f);
  EXPECT_GE(high.y, -1.0f);
  EXPECT_LE(low.y, 501.0f);
}

// The static zoom box has no OnLeave: the new base tool that clears the override slot ends its drag.
TEST_F(ZoomToolsTest, ABoxDroppedMidDragByANewBaseToolLeavesNothingSet) {
  StartZoomBox();
  ViewDriver mouse = Mouse();
  mouse.Press(Pixel{200, 200});
  mouse.Move(Pixel{260, 240});
  app->RunUntilIdle();
  ASSERT_EQ(g_drawContext.dragging, 1);
  Command(3600);
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_FALSE(g_zoomBoxTool.drag.Running());
  mouse.Release(Pixel{260, 240});
  app->RunUntilIdle();
  EXPECT_EQ(view->zoomScale, 1.0f);
  // Started again, it takes its next drag as ever.
  StartZoomBox();
  mouse.Drag({Pixel{250, 250}, Pixel{300, 250}});
  EXPECT_NEAR(view->zoomScale, 5.0f, 0.01f);
}

using ZoomStateTest = ToolTest;

TEST_F(ZoomStateTest, TheZoomBoxGoesBackWithTheProgramsReset) {
  Vec3 vector;
  StartVectorInput(&vector, 4711, 1);
  StartZoomBox();
  g_zoomBoxTool.drag.Begin(1, 10, 10);
  g_zoomBoxTool.halfSize[0] = 7;
  ResetProgramState();
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(g_zoomBoxTool.previousOverride, nullptr);
  EXPECT_FALSE(g_zoomBoxTool.drag.Running());
  EXPECT_EQ(g_zoomBoxTool.runningDrag, nullptr);
  EXPECT_EQ(g_zoomBoxTool.halfSize[0], 0);
}

TEST_F(ZoomStateTest, TheInputToolsGoBackWithTheProgramsReset) {
  Vec3 vector, point;
  StartVectorInput(&vector, 4711, 1);
  StartCrossHairInput(&point, 4712);
  // Both as if a drag had been cut off by a test's end.
  g_vectorInputTool.drag.Begin(2, 10, 10);
  g_vectorInputTool.drag.kind = 2;
  g_crossHairTool.drag.Begin(1, 10, 10);
  g_crossHairTool.point = Vec3(1, 2, 3);
  ResetProgramState();
  for (CInteractiveTool* tool : {static_cast<CInteractiveTool*>(&g_vectorInputTool),
                                 static_cast<CInteractiveTool*>(&g_crossHairTool)})
    EXPECT_EQ(tool->runningDrag, nullptr);
  EXPECT_FALSE(g_vectorInputTool.drag.Running());
  EXPECT_EQ(g_vectorInputTool.command, 0);
  EXPECT_EQ(g_vectorInputTool.mode, 0);
  EXPECT_EQ(g_vectorInputTool.output, nullptr);
  EXPECT_EQ(g_vectorInputTool.drag.kind, 0);
  EXPECT_FALSE(g_crossHairTool.drag.Running());
  EXPECT_EQ(g_crossHairTool.command, 0);
  EXPECT_EQ(g_crossHairTool.output, nullptr);
  EXPECT_FALSE(PointsDiffer(g_crossHairTool.point, Vec3()));
}

}  // namespace
