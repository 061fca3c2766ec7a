// What a user relies on while a modelling tool drags, in a top view of the running program: an
// override tool started mid-drag ends the drag as its release would, and Escape takes a running
// drag back or ends the tool as Space does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/ui_strings.h"
#include "model/tline_object.h"
#include "tools/deform/deform_tool.h"
#include "tools/drag_row.h"
#include "tools/input/input_view_fixture.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/transforms/transform_tool.h"
#include "view/draw_context.h"

namespace {

constexpr int kMove = 5000, kBend = 6000, kTwist = 6008, kTLine = 9041, kMeasure = 9300;
constexpr int kZoomBox = 3412, kUndo = 57643;

using dragrow::MostMoved;
using dragrow::PointsOf;

int ShownTLineCount() {
  int n = 0;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeTLine && o->state >= kStateShown) ++n;
  return n;
}

// The distance of Measure's report in the status line; -1 when the line holds none.
float MeasuredDistance(const std::string& status) {
  float dx = 0, dy = 0, dz = 0, distance = -1;
  if (std::sscanf(status.c_str(), "    DX %g    DY %g    DZ %g     Distance = %g", &dx, &dy, &dz, &distance) != 4)
    return -1.0f;
  return distance;
}

class ToolDragRulesTest : public InputViewTest {
 protected:
  // The drag tests' row, picked.
  CCurveObject* AddRow() {
    CCurveObject* made = AddNewObject(dragrow::MakeRow());
    BeginUndoStep();
    RedrawAllViews();
    app->RunUntilIdle();
    return made;
  }
  // A drag with the left button through the model points, one move each, left held at the end.
  void PressAndMove(const std::vector<Vec3>& path) {
    ViewDriver mouse = Mouse();
    mouse.Press(mouse.At(path.front()));
    app->RunUntilIdle();
    for (size_t i = 1; i < path.size(); ++i) {
      mouse.Move(mouse.At(path[i]));
      app->RunUntilIdle();
    }
  }
  void ReleaseAt(Vec3 p) {
    ViewDriver mouse = Mouse();
    mouse.Release(mouse.At(p));
    app->RunUntilIdle();
  }
  void Escape() {
    Mouse().KeyDown(kVkEscape);
    Mouse().KeyUp(kVkEscape);
    app->RunUntilIdle();
  }
  CDeformTool* Deform() { return dynamic_cast<CDeformTool*>(g_baseTool.get()); }
};

// --- An override tool started mid-drag

// The zoom box (with its default hotkey) or a pick callback started while the button is still held:
// the tool's drag ends first as its release would, and the tool takes the next drag afresh.
TEST_F(ToolDragRulesTest, AnOverrideToolStartedMidDragEndsTheDragAsItsReleaseWould) {
  struct Case {
    const char* name;
    int command;
    // What the drag's release has left, and what a second drag adds.
    std::function<void(CCurveObject*)> afterFirst, afterSecond;
  };
  const Case cases[] = {
      {"Move", kMove,
       [](CCurveObject* row) { ExpectPoint(row->points[0], -2, 2, 0); },
       [this](CCurveObject* row) {
         ExpectPoint(row->points[0], 1, 2, 0);
         Command(kUndo);  // the second drag's step only
         ExpectPoint(row->points[0], -2, 2, 0);
       }},
      {"Bend", kBend,
       [this](CCurveObject*) { EXPECT_NE(Deform()->amount, 0.0f); },
       [this](CCurveObject*) { EXPECT_NE(Deform()->amount, Deform()->startAmount); }},
      {"T-Line", kTLine, [](CCurveObject*) { EXPECT_EQ(ShownTLineCount(), 1); },
       [](CCurveObject*) { EXPECT_EQ(ShownTLineCount(), 2); }},
      {"Measure", kMeasure,
       [this](CCurveObject*) { EXPECT_FLOAT_EQ(MeasuredDistance(Status()), 3.0f); },
       // The next segment starts where the first one was closed.
       [this](CCurveObject*) { EXPECT_FLOAT_EQ(MeasuredDistance(Status()), 3.0f); }},
  };
  struct Starter {
    const char* name;
    std::function<void()> start;
  };
  const Starter starters[] = {
      {"zoom box", [this] { Command(kZoomBox); }},
      {"pick callback", [] { StartPickCallback([](CSceneObject*) {}, kTypeCurve, 0); }},
  };
  for (const Case& c : cases) {
    for (const Starter& s : starters) {
      SCOPED_TRACE(std::string(c.name) + " under the " + s.name);
      TearDown();
      SetUp();
      CCurveObject* row = AddRow();
      Command(c.command);
      CInteractiveTool* tool = g_baseTool.get();
      PressAndMove({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
      ASSERT_NE(tool->runningDrag, nullptr);
      s.start();
      EXPECT_EQ(tool->runningDrag, nullptr);
      EXPECT_EQ(g_drawContext.dragging, 0);
      c.afterFirst(row);
      ReleaseAt(Vec3(3, 0, 0));  // the override tool's: it ran no drag
      EndOverrideTool();
      ASSERT_EQ(g_baseTool.get(), tool);
      Mouse().Drag({Vec3(3, 0, 0), Vec3(4, 0, 0), Vec3(5, 0, 0), Vec3(6, 0, 0)});
      EXPECT_EQ(g_drawContext.dragging, 0);
      c.afterSecond(row);
    }
  }
}

// --- Escape

// Escape during a drag puts the objects back as they were at the press and leaves the tool running;
// what the drag did cannot be redone, and the tool takes the next drag afresh.
TEST_F(ToolDragRulesTest, EscapeDuringADragPutsTheObjectsBackAndKeepsTheTool) {
  for (int command : {kMove, kBend, kTwist}) {
    SCOPED_TRACE(command);
    TearDown();
    SetUp();
    CCurveObject* row = AddRow();
    const std::vector<Vec3> before = PointsOf(*row);
    Command(command);
    CInteractiveTool* tool = g_baseTool.get();
    PressAndMove({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
    ASSERT_GT(MostMoved(PointsOf(*row), before), 1e-3f);
    Escape();
    EXPECT_LT(MostMoved(PointsOf(*row), before), 1e-5f);
    EXPECT_EQ(g_baseTool.get(), tool);
    EXPECT_EQ(tool->runningDrag, nullptr);
    EXPECT_EQ(g_drawContext.dragging, 0);
    if (command == kMove) {
      EXPECT_EQ(Status().rfind("<World Origin> Moving...   X 0   Y 0   Z 0", 0), 0u) << Status();
    }
    Mouse().Move(Mouse().At(Vec3(5, 0, 0)), kMkLButton);  // the button is still held
    app->RunUntilIdle();
    ReleaseAt(Vec3(5, 0, 0));
    EXPECT_LT(MostMoved(PointsOf(*row), before), 1e-5f);

    // The next drag is the tool's as ever, and takes one Undo.
    Mouse().Drag({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
    const std::vector<Vec3> dragged = PointsOf(*row);
    EXPECT_GT(MostMoved(dragged, before), 1e-3f);
    if (command == kMove) {
      EXPECT_EQ(Status().rfind("<World Origin> Moving...   X 3   Y 0   Z 0", 0), 0u) << Status();
      ExpectPoint(row->points[0], -2, 2, 0);
      Command(kUndo);
      ExpectPoint(row->points[0], -5, 2, 0);
      Command(kUndo);  // the row's creation: the taken-back drag left no step
      EXPECT_LT(row->state, 0);
    } else {
      Command(kUndo);  // the deformation's own
      EXPECT_LT(MostMoved(PointsOf(*row), before), 1e-5f);
    }
  }
}

TEST_F(ToolDragRulesTest, EscapeTakesBackATLineBeingPlacedAndARubberBandPick) {
  CCurveObject* row = AddRow();
  row->state = kStateShown;
  Command(kTLine);
  PressAndMove({Vec3(0, 0, 0), Vec3(1.5f, 0, 0), Vec3(3, 0, 0)});
  Escape();
  ReleaseAt(Vec3(3, 0, 0));
  EXPECT_EQ(ShownTLineCount(), 0);
  ASSERT_NE(g_baseTool, nullptr);
  EXPECT_EQ(g_baseTool->CommandId(), kTLine);

  Command(3600);
  PressAndMove({Vec3(-6, 1, 0), Vec3(0, 2, 0), Vec3(6, 3, 0)});
  Escape();
  ReleaseAt(Vec3(6, 3, 0));
  EXPECT_EQ(row->state, kStateShown);  // the band picked nothing
  EXPECT_EQ(g_drawContext.dragging, 0);
  Mouse().Drag({Vec3(-6, 1, 0), Vec3(0, 2, 0), Vec3(6, 3, 0)});
  EXPECT_EQ(row->state, kStatePicked);  // and the next band picks as ever
}

// With no drag running Escape ends the tool as Space does, and the status line says so.
TEST_F(ToolDragRulesTest, EscapeWithNoDragRunningEndsTheToolAsSpaceDoes) {
  AddRow();
  for (int command : {kMove, kBend, kTLine}) {
    SCOPED_TRACE(command);
    Command(command);
    ASSERT_EQ(g_baseTool->CommandId(), command);
    shell->postedCommands.clear();
    Escape();
    ASSERT_EQ(shell->postedCommands, std::vector<int>{3600});  // Pick, Space's command
    Command(3600);
    EXPECT_NE(dynamic_cast<CPickTool*>(g_baseTool.get()), nullptr);
    EXPECT_EQ(Status(), GetUIString(10040));
  }
}

// --- Hidden control points

// An unpicked curve with a picked control point that Hide CV has hidden: what the user cannot see
// as picked does not move, with Move as with the deformations. Shown, the same point moves.
TEST_F(ToolDragRulesTest, APickedControlPointThatIsHiddenStaysForMoveAndTheDeformations) {
  for (int command : {kMove, kBend, kTwist}) {
    for (int hidden : {1, 0}) {
      SCOPED_TRACE(std::to_string(command) + (hidden ? " hidden" : " shown"));
      TearDown();
      SetUp();
      CCurveObject* row = AddRow();
      row->state = kStateShown;
      row->pickFlags.begin()[8] = 1;
      row->cvsHidden = hidden;
      const std::vector<Vec3> before = PointsOf(*row);
      Command(command);
      Mouse().Drag({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
      if (command != kMove) Command(3600);  // the deformation commits
      if (hidden) EXPECT_LT(MostMoved(PointsOf(*row), before), 1e-6f);
      else EXPECT_GT(MostMoved(PointsOf(*row), before), 1e-3f);
    }
  }
}

}  // namespace
