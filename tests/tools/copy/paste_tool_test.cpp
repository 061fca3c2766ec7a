// Cut & Paste in a top view of the running program (ten pixels per unit, the origin at pixel (250,
// 250), grid step 0.5, fine snap step 0.05): the lift, drops, the Shift size and turn of the last
// drop, undo, and every way a drag can end early.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "app/hotkeys.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "platform/messages.h"
#include "platform/program_state.h"
#include "tools/copy/paste_tool.h"
#include "tools/input/input_view_fixture.h"
#include "view/draw_context.h"
#include "view/opengl_shading.h"

namespace {

constexpr int kUndo = 57643;

class PasteToolTest : public InputViewTest {
 protected:
  CCutPasteTool* Tool() { return dynamic_cast<CCutPasteTool*>(g_baseTool.get()); }
  // The objects of the list from `first` on.
  std::vector<CCurveObject*> From(CSceneObject* first) {
    std::vector<CCurveObject*> out;
    for (CSceneObject* o = first; o; o = o->next) out.push_back(static_cast<CCurveObject*>(o));
    return out;
  }
  int CountInState(int state) {
    int n = 0;
    for (CSceneObject* o = ObjectListHead(); o; o = o->next) n += o->state == state ? 1 : 0;
    return n;
  }
  Pixel P(float x, float y) { return Mouse().At(Vec3(x, y, 0)); }
  // One line (0, 0)-(2, 0) lifted and dropped at (10, 0): its copy runs (10, 0)-(12, 0).
  CCurveObject* OneDrop() {
    AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
    Command(4000);
    Mouse().Drag({P(0, 0), P(10, 0)});
    return Tool() ? static_cast<CCurveObject*>(Tool()->lastPaste) : nullptr;
  }
  // Every way out leaves the drop picked and nothing of the drag behind.
  void ExpectDragOver(const CCurveObject* drop) {
    EXPECT_EQ(drop->state, kStatePicked);
    EXPECT_EQ(g_drawContext.dragList, nullptr);
    EXPECT_EQ(g_drawContext.dragging, 0);
    if (Tool()) {
      EXPECT_EQ(Tool()->dragMode, 0);
    }
  }
};

TEST_F(PasteToolTest, LiftDropUndoThenSizeAndTurnTheFirstDrop) {
  CCurveObject* a = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  CCurveObject* b = AddLine(Vec3(0, 2, 0), Vec3(2, 2, 0));
  Command(4000);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(a->state, -1);
  EXPECT_EQ(b->state, -1);
  EXPECT_EQ(Status(), "Copying...");
  EXPECT_EQ(g_depthReadback, 1);

  Mouse().Drag({P(0, 0), P(5, 0), P(10, 0)});
  CSceneObject* first = Tool()->lastPaste;
  ASSERT_NE(first, nullptr);
  Mouse().Drag({P(0, 0), P(0, 10)});
  EXPECT_EQ(CountInState(kStatePicked), 4);
  std::vector<CCurveObject*> drops = From(first);
  ASSERT_EQ(drops.size(), 4u);
  ExpectPoint(drops[0]->points[2], 12, 0, 0);
  ExpectPoint(drops[1]->points[0], 10, 2, 0);
  ExpectPoint(drops[2]->points[0], 0, 10, 0);
  ExpectPoint(drops[3]->points[2], 2, 12, 0);

  Command(kUndo);
  EXPECT_LT(drops[2]->state, 0);
  EXPECT_LT(drops[3]->state, 0);
  EXPECT_EQ(Tool()->lastPaste, first);
  ExpectPoint(Vec3(Tool()->pasteMatrix[12], Tool()->pasteMatrix[13], 0), 10, 0, 0);

  // Away from the drop: one grid step to the right sizes the first drop about (10, 0).
  Mouse().Drag({P(5, 5), P(5.5f, 5)}, kMkShift);
  EXPECT_EQ(Status(), "Sizing... 1.05");
  ExpectPoint(drops[0]->points[2], 12.1, 0, 0);
  ExpectPoint(drops[1]->points[0], 10, 2.1, 0);
  EXPECT_EQ(drops[0]->state, kStatePicked);
  Mouse().Drag({P(5, 5), P(4.5f, 5)}, kMkShift);
  EXPECT_EQ(Status(), "Sizing... 0.95");
  ExpectPoint(drops[0]->points[2], 10 + 2.1 * 0.95, 0, 0);

  // Two grid steps with the right button: one degree about z through the base point.
  const Vec3 before = drops[1]->points[2];
  Mouse().Drag({P(5, 5), P(6, 5)}, kMkShift, Button::kRight);
  EXPECT_EQ(Status(), "Rolling... 1");
  const double t = std::numbers::pi / 180.0, dx = before.x - 10.0, dy = before.y;
  ExpectPoint(drops[1]->points[2], 10 + dx * std::cos(t) - dy * std::sin(t), dx * std::sin(t) + dy * std::cos(t), 0);
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(PasteToolTest, RedoBringsTheLastDropBackAsTheOneTheShiftDragsActOn) {
  AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(4000);
  Mouse().Drag({P(0, 0), P(10, 0)});
  CSceneObject* first = Tool()->lastPaste;
  Mouse().Drag({P(0, 0), P(0, 10)});
  CSceneObject* second = Tool()->lastPaste;
  ASSERT_NE(second, first);
  Command(kUndo);
  EXPECT_EQ(Tool()->lastPaste, first);
  Command(57644);
  EXPECT_EQ(Tool()->lastPaste, second);
  EXPECT_EQ(second->state, kStatePicked);
  ExpectPoint(Vec3(Tool()->pasteMatrix[12], Tool()->pasteMatrix[13], 0), 0, 10, 0);
}

// The only drop, undone and redone: it is the last drop again, and a Shift drag sizes it.
TEST_F(PasteToolTest, RedoOfTheOnlyDropMakesItTheOneTheShiftDragsActOnAgain) {
  CCurveObject* drop = OneDrop();
  ASSERT_NE(drop, nullptr);
  Command(kUndo);
  EXPECT_LT(drop->state, 0);
  EXPECT_EQ(Tool()->lastPaste, nullptr);
  Command(57644);
  EXPECT_EQ(drop->state, kStatePicked);
  EXPECT_EQ(Tool()->lastPaste, drop);
  ExpectPoint(Vec3(Tool()->pasteMatrix[12], Tool()->pasteMatrix[13], 0), 10, 0, 0);
  Mouse().Drag({P(5, 5), P(5.5f, 5)}, kMkShift);
  EXPECT_EQ(Status(), "Sizing... 1.05");
  ExpectPoint(drop->points[2], 12.1, 0, 0);
}

TEST_F(PasteToolTest, ShiftDragsBeforeTheFirstDropDoNothing) {
  AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(4000);
  const int undoIndex = CurrentUndoModel()->undoIndex;
  Mouse().Drag({P(5, 5), P(6, 5)}, kMkShift);
  Mouse().Drag({P(5, 5), P(6, 5)}, kMkShift, Button::kRight);
  EXPECT_EQ(CountInState(kStatePicked), 0);
  EXPECT_EQ(CurrentUndoModel()->undoIndex, undoIndex);
  EXPECT_EQ(Tool()->dragMode, 0);
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(PasteToolTest, AShiftSizeKeepsTheShapeAboutTheBasePoint) {
  auto* curve = MakeLine(Vec3(1, 1, 0), Vec3(3, 4, 0));
  curve->points[1] = Vec3(-2, 5, 0);
  AddNewObject(std::unique_ptr<CCurveObject>(curve));
  BeginUndoStep();
  Command(4000);
  Mouse().Drag({P(0, 0), P(-6, 3)});
  auto* drop = static_cast<CCurveObject*>(Tool()->lastPaste);
  const Vec3 base(-6, 3, 0);
  std::vector<Vec3> was(drop->points.begin(), drop->points.end());
  Mouse().Drag({P(8, 8), P(8.5f, 8)}, kMkShift);
  for (size_t i = 0; i < was.size(); ++i) {
    const Vec3 d0 = SubtractVec3(was[i], base), d1 = SubtractVec3(drop->points[static_cast<int64_t>(i)], base);
    EXPECT_NEAR(std::sqrt(DotVec3(d1, d1)), 1.05 * std::sqrt(DotVec3(d0, d0)), 1e-5) << i;
  }
}

TEST_F(PasteToolTest, NothingPickedTakesTheAgeingBackAndSaysSo) {
  CCurveObject* gone = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(2000);  // Delete: state -1
  ASSERT_EQ(gone->state, -1);
  AddLine(Vec3(0, 2, 0), Vec3(2, 2, 0))->state = kStateShown;
  Command(4000);
  EXPECT_EQ(Tool(), nullptr);
  EXPECT_EQ(gone->state, -1);
  ASSERT_FALSE(shell->messages.empty());
  EXPECT_EQ(shell->messages.back(), "No object to copy!!!");
}

TEST_F(PasteToolTest, OneUndoTakesTheLiftBack) {
  CCurveObject* a = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  CCurveObject* older = AddLine(Vec3(0, 4, 0), Vec3(2, 4, 0));
  older->state = -1;
  Command(4000);
  EXPECT_EQ(older->state, -2);
  Command(kUndo);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(older->state, -1);
}

// In wire frame the views draw the templates through the drag list while the drag runs, redrawn at
// every move, and the list stands only for those redraws.
TEST_F(PasteToolTest, TheTemplatesShowWhereTheDragIsInWireFrame) {
  AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(4000);
  const Pixel on = P(11.1f, 3.3f);  // off the grid's lines
  const uint32_t background = view->GetCanvas()->Pixel(on.x, on.y);
  ViewDriver mouse = Mouse();
  mouse.Press(P(0, 0));
  app->RunUntilIdle();
  mouse.Move(P(10, 3.3f));
  app->RunUntilIdle();
  EXPECT_NE(view->GetCanvas()->Pixel(on.x, on.y), background);
  EXPECT_EQ(g_drawContext.dragList, nullptr);
  EXPECT_EQ(g_drawContext.dragging, 1);
  mouse.Move(P(10, 6));
  app->RunUntilIdle();
  EXPECT_EQ(view->GetCanvas()->Pixel(on.x, on.y), background);
  mouse.Release(P(10, 6));
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 0);
}

// A Shift press on the drop picks it up: it waits in the working state while the drag runs.
TEST_F(PasteToolTest, AShiftPressOnTheDropMovesIt) {
  CCurveObject* drop = OneDrop();
  ASSERT_NE(drop, nullptr);
  ViewDriver mouse = Mouse();
  mouse.Press(P(11, 0), kMkShift);
  app->RunUntilIdle();
  EXPECT_EQ(drop->state, kStateDragged);
  EXPECT_EQ(Tool()->dragMode, 1);
  mouse.Move(P(11, 3), kMkShift);
  app->RunUntilIdle();
  // The list stands only for the redraws of the drag.
  EXPECT_EQ(g_drawContext.dragList, nullptr);
  mouse.Release(P(11, 3), kMkShift);
  app->RunUntilIdle();
  ExpectPoint(drop->points[0], 10, 3, 0);
  ExpectDragOver(drop);
  Command(kUndo);
  ExpectPoint(drop->points[0], 10, 0, 0);
  EXPECT_EQ(drop->state, kStatePicked);
}

enum class WayOut { kRightPress, kPlainLeftDuringTurn, kUndoKey, kSpaceForPick };

struct WayOutCase {
  const char* name;
  WayOut way;
};

void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.name; }

class PasteWayOutTest : public PasteToolTest, public ::testing::WithParamInterface<WayOutCase> {};

TEST_P(PasteWayOutTest, PutsTheDropBackFirst) {
  const WayOutCase& c = GetParam();
  // Two of the default bindings: Ctrl+Z is Undo, Space is Pick.
  SetActiveHotkeys(
      {HotkeyEntry{9, KeyIndexFromCode(9, 'Z'), 57643}, HotkeyEntry{1, KeyIndexFromCode(1, kVkSpace), 3600}});
  {
    CCurveObject* drop = OneDrop();
    ASSERT_NE(drop, nullptr);
    ViewDriver mouse = Mouse();
    if (c.way == WayOut::kPlainLeftDuringTurn) {
      mouse.Press(P(5, 5), kMkShift,
                  Button::kRight);  // not on the drop: it turns
    } else {
      mouse.Press(P(11, 0), kMkShift);  // on the drop: it moves
    }
    app->RunUntilIdle();
    mouse.Move(P(11, 3), kMkShift, c.way == WayOut::kPlainLeftDuringTurn ? Button::kRight : Button::kLeft);
    app->RunUntilIdle();
    ASSERT_EQ(drop->state, kStateDragged);
    switch (c.way) {
      case WayOut::kRightPress:
        mouse.Press(P(11, 3), 0, Button::kRight);
        app->RunUntilIdle();
        ExpectDragOver(drop);
        ExpectPoint(drop->points[0], 10, 0, 0);  // a cancel moves nothing
        mouse.Release(P(11, 3), 0, Button::kRight);
        mouse.Release(P(11, 3));
        break;
      case WayOut::kPlainLeftDuringTurn:
        mouse.Press(P(0, 8));
        app->RunUntilIdle();
        EXPECT_EQ(drop->state, kStatePicked);
        EXPECT_EQ(Tool()->lastPaste, nullptr);  // a new drop begins
        mouse.Release(P(0, 8));
        mouse.Release(P(0, 8), 0, Button::kRight);
        app->RunUntilIdle();
        ExpectDragOver(drop);
        EXPECT_NE(Tool()->lastPaste, nullptr);
        EXPECT_NE(Tool()->lastPaste, drop);
        break;
      case WayOut::kUndoKey:
        app->PostKeyDown(app->frame(), 'Z', kModControl);
        app->RunUntilIdle();
        ExpectDragOver(drop);
        ExpectPoint(drop->points[0], 10, 0,
                    0);  // the move, ended first, is what Undo took back
        mouse.Release(P(11, 3));
        break;
      case WayOut::kSpaceForPick:
        app->PostKeyDown(app->frame(), kVkSpace);
        app->RunUntilIdle();  // the tool leaves at once and is freed at idle
        EXPECT_EQ(Tool(), nullptr);
        EXPECT_EQ(RetiredToolCount(), 0);
        EXPECT_EQ(g_depthReadback, 0);
        ExpectDragOver(drop);
        mouse.Release(P(11, 3));
        app->RunUntilIdle();
        view->Redraw();  // every view painted after the free walks no freed
                         // template
        app->RunUntilIdle();
        break;
    }
    app->RunUntilIdle();
    ExpectDragOver(drop);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOutOfADrag, PasteWayOutTest,
                         ::testing::Values(WayOutCase{"RightPressWithoutShift", WayOut::kRightPress},
                                           WayOutCase{"PlainLeftPressDuringAShiftRightDrag",
                                                      WayOut::kPlainLeftDuringTurn},
                                           WayOutCase{"CtrlZDuringTheDrag", WayOut::kUndoKey},
                                           WayOutCase{"SpaceReplacesTheTool", WayOut::kSpaceForPick}),
                         [](const ::testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

TEST_F(PasteToolTest, AReplacedToolFreedAtIdleLeavesTheNextToolsDepthReadBack) {
  OneDrop();
  Command(4000);  // the drop lifted again by a new tool; the old one goes at idle
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(RetiredToolCount(), 0);
  EXPECT_EQ(g_depthReadback, 1);
  ReturnToPickTool();
  app->RunUntilIdle();
  EXPECT_EQ(g_depthReadback, 0);
}

class PasteStateTest : public ToolTest {};

TEST_F(PasteStateTest, TheStateObjectIsNeverWrittenAndCarriesItsDropThroughUndo) {
  EXPECT_EQ(g_pasteState.TypeCode(), 0);
  EXPECT_EQ(g_pasteState.Kind(), kKindPlaced);
  CSceneObject marker;
  g_pasteState.lastPaste = &marker;
  g_pasteState.placement[0] = 2.0f;
  std::unique_ptr<CSceneObject> copy(g_pasteState.Clone());
  auto* saved = dynamic_cast<CPasteStateObject*>(copy.get());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->lastPaste, &marker);
  EXPECT_EQ(saved->placement[0], 2.0f);
  saved->lastPaste = nullptr;
  saved->placement[0] = 1.0f;
  g_pasteState.SwapContents(saved);
  EXPECT_EQ(g_pasteState.lastPaste, nullptr);
  EXPECT_EQ(g_pasteState.placement[0], 1.0f);
  EXPECT_EQ(saved->lastPaste, &marker);
  ResetProgramState();
  EXPECT_EQ(g_pasteState.lastPaste, nullptr);
}

}  // namespace
