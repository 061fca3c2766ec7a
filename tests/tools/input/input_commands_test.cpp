// The commands of the input tools as the view's command map runs them (a command message to the
// frame, the handler of its row): the tools they leave, their prompts and cursors, and the box-corner
// pick tool's right button and grab tolerance.
#include <gtest/gtest.h>

#include "input_view_fixture.h"
#include "tools/input/measure_tool.h"
#include "tools/input/tline_tool.h"
#include "tools/input/zoom_tools.h"
#include "tools/kit/box_pick_tool.h"

namespace {

using InputCommandsTest = InputViewTest;

TEST_F(InputCommandsTest, MeasureAndTLineBecomeTheBaseToolWithTheirCursors) {
  for (int id : {3412, 3413, 9041, 9300}) EXPECT_TRUE(app->frame()->UpdateCommand(id).Enabled()) << id;
  Command(9300);
  EXPECT_NE(dynamic_cast<CMeasureTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(g_statusText, "Measuring distance...");
  ASSERT_FALSE(shell->cursorIds.empty());
  EXPECT_EQ(shell->cursorIds.back(), 9300);
  Command(9041);
  EXPECT_NE(dynamic_cast<CTLineTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(shell->cursorIds.back(), 9041);
}

TEST_F(InputCommandsTest, ZoomBoxAndZoomAllChangeNoToolAndSetNoCursor) {
  Command(9300);
  CInteractiveTool* base = g_baseTool.get();
  const size_t cursors = shell->cursorIds.size();
  Command(3412);
  EXPECT_EQ(g_overrideTool, &g_zoomBoxTool);
  EXPECT_EQ(g_baseTool.get(), base);
  EXPECT_EQ(shell->cursorIds.size(), cursors);
  LinkObject(MakeLine(Vec3(-1, -1, 0), Vec3(1, 1, 0)));
  Command(3413);
  EXPECT_FLOAT_EQ(view->zoomScale, 25.0f);  // the line's half size 1 fills the view's 25 units
  EXPECT_EQ(g_overrideTool, &g_zoomBoxTool);
  EXPECT_EQ(g_baseTool.get(), base);
  EXPECT_EQ(shell->cursorIds.size(), cursors);
}

using BoxPickInViewTest = InputViewTest;

// The grab tolerance is the grid step (0.5 here): a press within it of an edge drags the edge.
TEST_F(BoxPickInViewTest, APressWithinAGridStepOfAnEdgeDragsItAndFartherOffNothing) {
  struct Case {
    float offset;
    bool grabbed;
  } cases[] = {{0.4f, true}, {-0.4f, true}, {0.6f, false}, {-0.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Vec3 a(-2, -2, -1), b(2, 2, 1);
    StartBoxPickTool(&a, &b, 9120, 0);
    auto* tool = dynamic_cast<CBoxPickTool*>(g_baseTool.get());
    ASSERT_NE(tool, nullptr);
    Mouse().Drag({Vec3(2 + c.offset, 0, 0), Vec3(3 + c.offset, 0, 0)});
    EXPECT_FLOAT_EQ(tool->cornerB.x, c.grabbed ? 3 + c.offset : 2.0f);
    EXPECT_FLOAT_EQ(tool->cornerA.x, -2.0f);
    EXPECT_EQ(g_drawContext.dragging, 0);
  }
}

TEST_F(BoxPickInViewTest, TheRightButtonPostsPickAndThenTheCommandInThatOrder) {
  Vec3 a(-2, -2, -1), b(2, 2, 1);
  StartBoxPickTool(&a, &b, 9120, 0);
  shell->postedCommands.clear();
  Mouse().RightClick(Vec3(5, 5, 0));
  EXPECT_EQ(shell->postedCommands, (std::vector<int>{3600, 9120}));
  EXPECT_FLOAT_EQ(a.x, -2.0f);
  EXPECT_FLOAT_EQ(b.z, 1.0f);
}

}  // namespace
