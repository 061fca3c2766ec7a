// The T-Line tool in a view of the running program: the axis the drag first decides on, the right
// button cancelling, a release taken as navigation, and each T-line its own undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input_view_fixture.h"
#include "model/tline_object.h"
#include "tools/input/tline_tool.h"
#include "tools/transforms/quarter_turns.h"
#include "tools/transforms/transform_tool.h"

namespace {

// The T-lines of the design that are shown or picked.
std::vector<CTLineObject*> ShownTLines() {
  std::vector<CTLineObject*> lines;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeTLine && o->state >= kStateShown) lines.push_back(static_cast<CTLineObject*>(o));
  return lines;
}

class TLineToolTest : public InputViewTest {
 protected:
  void SetUp() override {
    InputViewTest::SetUp();
    Command(9041);
    ASSERT_NE(dynamic_cast<CTLineTool*>(g_baseTool.get()), nullptr);
  }
};

TEST_F(TLineToolTest, TheFirstAxisTheDragDecidesOnIsTheLinesEvenWhenTheDragTurns) {
  // A first step too short to decide (under two grid steps), then up along y, then away along x.
  Mouse().Drag({Vec3(0, 0, 0), Vec3(0.1f, 0.3f, 0), Vec3(0, 1.5f, 0), Vec3(3, 2, 0), Vec3(6, 2, 0)});
  const std::vector<CTLineObject*> lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 1);
  EXPECT_FLOAT_EQ(lines[0]->FixedValue(), 2.0f);
  EXPECT_EQ(lines[0]->state, kStateShown);
  EXPECT_EQ(lines[0]->layer, g_currentLayer);
  EXPECT_EQ(shell->statusTexts.back(), "    Y  2");
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(dynamic_cast<CTLineTool*>(g_baseTool.get())->placing, nullptr);

  // A drag that never moves far enough places nothing.
  Mouse().Drag({Vec3(0, 0, 0), Vec3(0.3f, 0, 0)});
  EXPECT_EQ(ShownTLines().size(), 1u);
}

TEST_F(TLineToolTest, TheRightButtonCancelsAndTheReleaseThenAddsNothing) {
  ViewDriver mouse = Mouse();
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(3, 0, 0)));
  app->RunUntilIdle();
  ASSERT_NE(dynamic_cast<CTLineTool*>(g_baseTool.get())->placing, nullptr);
  mouse.Press(mouse.At(Vec3(3, 0, 0)), kMkLButton, Button::kRight);
  app->RunUntilIdle();
  EXPECT_EQ(dynamic_cast<CTLineTool*>(g_baseTool.get())->placing, nullptr);
  mouse.Release(mouse.At(Vec3(3, 0, 0)), kMkLButton, Button::kRight);
  mouse.Release(mouse.At(Vec3(3, 0, 0)));
  app->RunUntilIdle();
  EXPECT_TRUE(ShownTLines().empty());
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(TLineToolTest, ADragReleasedWithTabHeldStillAddsItsLine) {
  ViewDriver mouse = Mouse();
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(4, 0, 0)));
  app->RunUntilIdle();
  mouse.KeyDown(kVkTab);
  app->RunUntilIdle();
  mouse.Release(mouse.At(Vec3(4, 0, 0)));
  mouse.KeyUp(kVkTab);
  app->RunUntilIdle();
  std::vector<CTLineObject*> lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 0);
  EXPECT_FLOAT_EQ(lines[0]->FixedValue(), 4.0f);
  // The tool takes the next drag as ever.
  mouse.Drag({Vec3(0, 0, 0), Vec3(0, -3, 0)});
  EXPECT_EQ(ShownTLines().size(), 2u);
}

TEST_F(TLineToolTest, EachLineIsItsOwnUndoStepAndUndoTakesBackOnlyTheLast) {
  Mouse().Drag({Vec3(0, 0, 0), Vec3(2, 0, 0)});
  Mouse().Drag({Vec3(0, 0, 0), Vec3(0, 3, 0)});
  ASSERT_EQ(ShownTLines().size(), 2u);
  Command(kCmdEditUndo);
  std::vector<CTLineObject*> lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 0);
  EXPECT_FLOAT_EQ(lines[0]->FixedValue(), 2.0f);
  Command(kCmdEditRedo);
  EXPECT_EQ(ShownTLines().size(), 2u);
  Command(kCmdEditRedo);
  ASSERT_FALSE(shell->messages.empty());
  EXPECT_EQ(shell->messages.back(), "No more redo!");
}

// A picked T-line x = 3 turned a quarter about the in/out axis of the top view (the Transform
// dialog's routine) becomes y = 3; Flip 90 across the horizontal axis makes it a z line; Undo
// brings back x = 3 (each of the three its own step, as their commands begin one).
TEST_F(TLineToolTest, AQuarterTurnOfAPickedTLineTurnsItsAxis) {
  Mouse().Drag({Vec3(0, 0, 0), Vec3(1.5f, 0, 0), Vec3(3, 0, 0)});
  std::vector<CTLineObject*> lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->axis, 0);
  ASSERT_FLOAT_EQ(lines[0]->FixedValue(), 3.0f);
  lines[0]->state = kStatePicked;
  Command(3600);

  BeginUndoStep();
  ApplyTransformToPicked(0, AxisRotationMatrix(3.14159265358979323846 / 2, 2), 0);
  lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 1);
  EXPECT_NEAR(lines[0]->FixedValue(), 3.0f, 1e-5);

  BeginUndoStep();
  FlipPicked90(0, 1);
  lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 1);  // turned across y itself: it stays
  EXPECT_NEAR(lines[0]->FixedValue(), 3.0f, 1e-5);
  BeginUndoStep();
  FlipPicked90(1, 1);
  lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 2);
  EXPECT_NEAR(std::fabs(lines[0]->FixedValue()), 3.0f, 1e-5);

  Command(57643);
  Command(57643);
  Command(57643);
  lines = ShownTLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->axis, 0);
  EXPECT_NEAR(lines[0]->FixedValue(), 3.0f, 1e-5);
}

}  // namespace
