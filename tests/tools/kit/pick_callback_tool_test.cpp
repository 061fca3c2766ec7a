// The pick-callback tool in a view of the running program: the static tool over the running tool
// (a child of a Boolean object picked through it, an object of another type left alone), the
// highlight, and base tools of commands that stay for more picks or go after one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/block_object.h"
#include "model/group_object.h"
#include "model/surface_object.h"
#include "tools/input/input_view_fixture.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/pick_callback_tool.h"

namespace {

std::vector<CSceneObject*> g_handed;

void Record(CSceneObject* picked) { g_handed.push_back(picked); }

// A command that has what it wanted and returns to the Pick tool from its callback.
void RecordAndReturn(CSceneObject* picked) {
  g_handed.push_back(picked);
  ReturnToPickTool();
}

class PickCallbackTest : public InputViewTest {
 protected:
  void SetUp() override {
    InputViewTest::SetUp();
    g_handed.clear();
  }
  void Show() {
    RedrawAllViews();
    app->RunUntilIdle();
  }
};

TEST_F(PickCallbackTest, AChildOfTheSecondTypeIsPickedThroughItsBooleanObject) {
  auto* group = new CGroupObject();
  CSurfaceObject* patch = MakePatch(-4, -1.5f);  // its right edge runs along x = -1
  CCurveObject* rod = MakeLine(Vec3(2, -2, 0), Vec3(2, 2, 0));
  group->AppendChild(patch);
  group->AppendChild(rod);
  LinkObject(group);
  Show();
  CInteractiveTool* base = g_baseTool.get();
  StartPickCallback(&Record, kTypeCurve, kTypeSurface);

  // The curve child is not of the second type: nothing is handed over and the tool waits.
  Mouse().Click(Vec3(2, 0, 0));
  EXPECT_TRUE(g_handed.empty());
  EXPECT_EQ(g_pickedThroughGroup, nullptr);
  EXPECT_EQ(g_overrideTool, &g_pickCallbackTool);

  Mouse().Click(Vec3(-1, 0, 0));
  ASSERT_EQ(g_handed.size(), 1u);
  EXPECT_EQ(g_handed[0], patch);
  EXPECT_EQ(g_pickedThroughGroup, group);
  // The static tool goes after its one pick; the tool under it runs on.
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(g_baseTool.get(), base);
  EXPECT_TRUE(std::find(shell->postedCommands.begin(), shell->postedCommands.end(), 3600) ==
              shell->postedCommands.end());
}

TEST_F(PickCallbackTest, AnObjectOfAThirdTypeKeepsTheToolWaiting) {
  LinkObject(MakeBlock(-5, -1));
  CCurveObject* line = static_cast<CCurveObject*>(LinkObject(MakeLine(Vec3(2, -2, 0), Vec3(2, 2, 0))));
  Show();
  StartPickCallback(&Record, kTypeSurface, kTypeCurve);
  Mouse().Click(Vec3(-5, 0, 0));  // the block's left wall
  EXPECT_TRUE(g_handed.empty());
  EXPECT_EQ(g_overrideTool, &g_pickCallbackTool);
  Mouse().Click(Vec3(0, 4, 0));  // nothing there
  EXPECT_TRUE(g_handed.empty());
  EXPECT_EQ(g_overrideTool, &g_pickCallbackTool);
  Mouse().Click(Vec3(2, 1, 0));
  EXPECT_EQ(g_handed, std::vector<CSceneObject*>{line});
  EXPECT_EQ(g_overrideTool, nullptr);
}

TEST_F(PickCallbackTest, TheObjectFoundIsDrawnAgainInRedAtThePress) {
  LinkObject(MakeLine(Vec3(-3, 0, 0), Vec3(3, 0, 0)));
  Show();
  StartPickCallback(&Record, kTypeCurve, 0);
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  Mouse().Press(Mouse().At(Vec3(1, 0, 0)));
  app->RunUntilIdle();
  SetPrimitiveRecorder(nullptr);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().penColour, 255u);
  EXPECT_EQ(g_pickCallbackTool.picked, g_objectListHead);
  EXPECT_TRUE(g_handed.empty());  // handed over at the release
  Mouse().Release(Mouse().At(Vec3(1, 0, 0)));
  app->RunUntilIdle();
  EXPECT_EQ(g_handed.size(), 1u);
}

// A command's own pick-callback tool that stays, and whose callback ends it: the tool is freed only
// once the loop is idle, and nothing of it is touched after the callback (the sanitizer build).
TEST_F(PickCallbackTest, AStayingBaseToolWhoseCallbackReturnsToThePickToolEndsCleanly) {
  CSceneObject* line = LinkObject(MakeLine(Vec3(-3, 0, 0), Vec3(3, 0, 0)));
  Show();
  auto* tool = MakeTool<CPickCallbackTool>();
  tool->type1 = kTypeCurve;
  tool->stay = 1;
  tool->callback = &RecordAndReturn;
  InstallBaseTool(tool);
  ASSERT_EQ(g_baseTool.get(), tool);
  Mouse().Click(Vec3(1, 0, 0));
  EXPECT_EQ(g_handed, std::vector<CSceneObject*>{line});
  EXPECT_NE(dynamic_cast<CPickTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(RetiredToolCount(), 0);
}

// A base tool that goes after one pick posts Pick; a double click's four messages, queued at once,
// still give one pick: the posted Pick runs before the queued input, and the rest goes to the Pick
// tool.
TEST_F(PickCallbackTest, ABaseToolThatGoesAfterOnePickCallsBackOnceForADoubleClick) {
  recording.reset();  // posted commands go to the program's own queue
  CSceneObject* line = LinkObject(MakeLine(Vec3(-3, 0, 0), Vec3(3, 0, 0)));
  Show();
  auto* tool = MakeTool<CPickCallbackTool>();
  tool->type1 = kTypeCurve;
  tool->callback = &Record;
  InstallBaseTool(tool);
  Mouse().DoubleClick(Vec3(1, 0, 0));
  EXPECT_EQ(g_handed, std::vector<CSceneObject*>{line});
  EXPECT_NE(dynamic_cast<CPickTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(line->state, kStateShown);  // the Pick tool's double click picks nothing
}

using PickCallbackStateTest = ToolTest;

TEST_F(PickCallbackStateTest, TheStaticToolAndThePickedGroupGoBackWithTheProgramsReset) {
  CGroupObject group;
  StartPickCallback(&Record, kTypeCurve, kTypeSurface);
  g_pickedThroughGroup = &group;
  ResetProgramState();
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_EQ(g_pickedThroughGroup, nullptr);
  EXPECT_EQ(g_pickCallbackTool.callback, nullptr);
  EXPECT_EQ(g_pickCallbackTool.type1, 0);
  EXPECT_EQ(g_pickCallbackTool.type2, 0);
  EXPECT_EQ(g_pickCallbackTool.picked, nullptr);
}

}  // namespace
