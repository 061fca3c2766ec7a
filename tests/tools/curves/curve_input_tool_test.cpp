// The curve input tools in a top view of the running program (ten pixels a unit, the origin at
// pixel (250, 250), snapping to 0.05): points from clicks, inserting beside a side, double points,
// deleting during a drag, Adjust with its undo step, the mirrored layouts, and the tool's flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/input/input_view_fixture.h"

namespace {

// The curves of the design that are shown or picked, in list order.
std::vector<CCurveObject*> Curves() {
  std::vector<CCurveObject*> curves;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve && o->state >= kStateShown) curves.push_back(static_cast<CCurveObject*>(o));
  return curves;
}

std::vector<Vec3> PointsOf(const CCurveObject* curve) {
  return std::vector<Vec3>(curve->points.begin(), curve->points.begin() + curve->pointCount());
}

void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << "point " << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << "point " << i;
  }
}

class CurveInputTest : public InputViewTest {
 protected:
  CPointInputTool* Tool() { return dynamic_cast<CPointInputTool*>(g_baseTool.get()); }
  // The curve being built, as its points.
  std::vector<Vec3> Building() { return Tool() && Tool()->curve ? PointsOf(Tool()->curve.get()) : std::vector<Vec3>{}; }
  // A line's two points clicked at x = -5 and 5, then the second point dragged to `to` with the
  // button still held.
  ViewDriver HoldSecondPointDraggedTo(Vec3 to) {
    Command(7000);
    Clicks({Vec3(-5, 0, 0), Vec3(5, 0, 0)});
    ViewDriver mouse = Mouse();
    mouse.Press(mouse.At(Vec3(5, 0, 0)));
    app->RunUntilIdle();
    mouse.Move(mouse.At(to));
    app->RunUntilIdle();
    return mouse;
  }
  void Clicks(const std::vector<Vec3>& points) {
    for (Vec3 p : points) Mouse().Click(p);
  }
};

TEST_F(CurveInputTest, ClicksGiveTheSnappedPointsAndTheCurveJoinsWhenTheToolEnds) {
  Command(7000);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->CommandId(), 7000);
  EXPECT_EQ(g_pointInputActive, 1);
  // A pixel off the grid: (1.02, 0.98) snaps to the nearest 0.05.
  Mouse().Click(Pixel{260, 240});
  Mouse().Click(Pixel{281, 239});  // (3.1, 1.1)
  Mouse().Click(Vec3(3, 4, 0));
  EXPECT_TRUE(Curves().empty());
  ExpectPoints(Building(), {Vec3(1, 1, 0), Vec3(3.1f, 1.1f, 0), Vec3(3, 4, 0)});
  Command(3600);  // Pick: the curve input tool leaves and commits
  EXPECT_EQ(g_pointInputActive, 0);
  std::vector<CCurveObject*> curves = Curves();
  ASSERT_EQ(curves.size(), 1u);
  ExpectPoints(PointsOf(curves[0]), {Vec3(1, 1, 0), Vec3(3.1f, 1.1f, 0), Vec3(3, 4, 0)});
  EXPECT_EQ(curves[0]->state, kStatePicked);
  EXPECT_EQ(curves[0]->closed, 0);
}

TEST_F(CurveInputTest, AClickBesideALongSideInsertsWithinTwentyFivePixelsElseAddsAtAnEnd) {
  struct Case {
    float offset;  // units beside the middle of the side (ten pixels a unit)
    std::vector<Vec3> want;
  };
  const Case cases[] = {
      {2.0f, {Vec3(-5, 0, 0), Vec3(0, 2, 0), Vec3(5, 0, 0)}},
      {3.0f, {Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(0, 3, 0)}},
  };
  for (const Case& c : cases) {
    Command(7000);
    Clicks({Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(0, c.offset, 0)});
    ExpectPoints(Building(), c.want);
    Command(3600);
  }
}

TEST_F(CurveInputTest, ADoublePointDragsTogetherAndARightPressInTheDragDeletesOneOfIt) {
  Command(7000);
  Clicks({Vec3(-5, 0, 0), Vec3(5, 0, 0)});
  Mouse().DoubleClick(Vec3(0, 5, 0));
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(0, 5, 0), Vec3(0, 5, 0)});
  EXPECT_EQ(Tool()->pickedIndex, -1);

  // A press on the pair and a drag move both.
  ViewDriver mouse = Mouse();
  mouse.Press(mouse.At(Vec3(0, 5, 0)));
  app->RunUntilIdle();
  EXPECT_EQ(Tool()->coincidentCount, 2);
  mouse.Move(mouse.At(Vec3(1, 6, 0)));
  app->RunUntilIdle();
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(1, 6, 0), Vec3(1, 6, 0)});
  // The right press deletes one; the other stays picked and follows the mouse on.
  mouse.Press(mouse.At(Vec3(1, 6, 0)), kMkLButton, Button::kRight);
  app->RunUntilIdle();
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(1, 6, 0)});
  EXPECT_EQ(Tool()->pickedIndex, 2);
  mouse.Release(mouse.At(Vec3(1, 6, 0)), kMkLButton, Button::kRight);
  app->RunUntilIdle();
  mouse.Move(mouse.At(Vec3(2, 6, 0)));
  app->RunUntilIdle();
  mouse.Release(mouse.At(Vec3(2, 6, 0)));
  app->RunUntilIdle();
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0), Vec3(2, 6, 0)});
  EXPECT_EQ(Tool()->pickedIndex, -1);
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(CurveInputTest, AnAdjustEditIsOneUndoStep) {
  Command(7000);
  Clicks({Vec3(-5, 0, 0), Vec3(0, 5, 0), Vec3(5, 0, 0)});
  Command(3600);
  ASSERT_EQ(Curves().size(), 1u);

  Command(7030);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->editMode, 1);
  EXPECT_EQ(shell->statusTexts.back(), "Pick a curve to edit...");
  Mouse().Click(Vec3(0, 5, 0));  // picks the curve at its line, places nothing
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(0, 5, 0), Vec3(5, 0, 0)});
  EXPECT_TRUE(Curves().empty());  // the design's curve is replaced by the one being edited
  Mouse().Drag({Vec3(0, 5, 0), Vec3(0, 3, 0)});
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(0, 3, 0), Vec3(5, 0, 0)});
  Command(3600);
  ASSERT_EQ(Curves().size(), 1u);
  ExpectPoints(PointsOf(Curves()[0]), {Vec3(-5, 0, 0), Vec3(0, 3, 0), Vec3(5, 0, 0)});

  Command(57643);  // Undo
  ASSERT_EQ(Curves().size(), 1u);
  ExpectPoints(PointsOf(Curves()[0]), {Vec3(-5, 0, 0), Vec3(0, 5, 0), Vec3(5, 0, 0)});
}

// A mirrored curve of input a b c (curve a b c c' b' a', the mirror across the view's horizontal
// axis): where a click lands decides which input point it makes.
TEST_F(CurveInputTest, MirroredInputTakesEveryEditBackIntoTheFirstCopy) {
  const Vec3 a(1, 1, 0), b(2, 3, 0), c(4, 4, 0);
  auto mirror = [](Vec3 p) { return Vec3(-p.x, p.y, p.z); };
  struct Case {
    const char* name;
    bool doubleClick;
    Vec3 click;
    std::vector<Vec3> input;
  };
  const Case cases[] = {
      {"double-click on b'", true, mirror(b), {a, b, b, c}},
      {"click nearest c", false, Vec3(5, 5, 0), {a, b, c, Vec3(5, 5, 0)}},
      {"click nearest a'", false, Vec3(-1, 0, 0), {Vec3(1, 0, 0), a, b, c}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Command(7001);
    ASSERT_NE(dynamic_cast<CMirrorCurveTool*>(Tool()), nullptr);
    Clicks({a, b, c});
    ExpectPoints(Building(), {a, b, c, mirror(c), mirror(b), mirror(a)});
    if (k.doubleClick)
      Mouse().DoubleClick(k.click);
    else
      Mouse().Click(k.click);
    std::vector<Vec3> want = k.input;
    for (size_t j = k.input.size(); j-- > 0;) want.push_back(mirror(k.input[j]));
    ExpectPoints(Building(), want);
    Command(3600);
  }
}

TEST_F(CurveInputTest, TheCycleToolBuildsFourMirroredQuartersClosed) {
  Command(7004);
  Clicks({Vec3(1, 2, 0), Vec3(3, 1, 0)});
  ExpectPoints(Building(), {Vec3(1, 2, 0), Vec3(3, 1, 0), Vec3(3, -1, 0), Vec3(1, -2, 0), Vec3(-1, -2, 0),
                            Vec3(-3, -1, 0), Vec3(-3, 1, 0), Vec3(-1, 2, 0)});
  Command(3600);
  ASSERT_EQ(Curves().size(), 1u);
  EXPECT_EQ(Curves()[0]->closed, 1);
}

// The flag the Close and Open commands read belongs to the tool in the slot: a displaced tool's late
// free at idle must not clear it under its successor.
TEST_F(CurveInputTest, PointInputStaysActiveAfterCycleReplacedSimpleAndTheLoopWentIdle) {
  Command(7000);
  Clicks({Vec3(1, 1, 0)});
  Command(7004);
  app->RunUntilIdle();
  EXPECT_EQ(RetiredToolCount(), 0);
  EXPECT_EQ(g_pointInputActive, 1);
  EXPECT_EQ(Curves().size(), 1u);  // the simple curve was finished as its tool left
  Command(3600);
  EXPECT_EQ(g_pointInputActive, 0);
}

TEST_F(CurveInputTest, CtrlClickFinishesTheCurveAndBeginsAnother) {
  Command(7000);
  Clicks({Vec3(1, 1, 0), Vec3(2, 1, 0)});
  Mouse().Click(Vec3(5, 5, 0), kMkControl);
  ASSERT_EQ(Curves().size(), 1u);
  ExpectPoints(Building(), {Vec3(5, 5, 0)});
}

// The tool's view closes while a curve is being built: the curve joins the design through its other
// view when the tool ends (under the sanitizer build: nothing reaches the closed view's memory).
TEST_F(CurveInputTest, TheCurveFinishesInAnotherViewAfterItsViewClosed) {
  Command(7000);
  Clicks({Vec3(1, 1, 0), Vec3(2, 1, 0)});
  COrvaView* first = view;
  Command(kCmdWindowNew);
  COrvaView* second = ActiveView();
  ASSERT_NE(second, first);
  Close(first);
  EXPECT_EQ(Tool()->boundCamera, second);
  Command(3600);
  EXPECT_EQ(g_pointInputActive, 0);
  ASSERT_EQ(Curves().size(), 1u);
  ExpectPoints(PointsOf(Curves()[0]), {Vec3(1, 1, 0), Vec3(2, 1, 0)});
}

}  // namespace

namespace {

// Curve > Transform through the curve transform dialog (Move 1 to the right, 3 copies): each click
// places a point in the first copy and the two others follow one unit apart.
TEST_F(CurveInputTest, TransformCurvesRepeatTheInputUnderTheDialogsStep) {
  app->dialogs.Expect(257).SetText(1301, "3").Ok();
  Command(7010);
  auto* tool = dynamic_cast<CExtendCurveTool*>(Tool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->CommandId(), 7010);
  EXPECT_EQ(tool->copyCount, 3);
  EXPECT_EQ(shell->statusTexts.back(), "Making a tranform curve...");
  Clicks({Vec3(0, 0, 0), Vec3(0, 2, 0)});
  ExpectPoints(Building(), {Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(1, 0, 0), Vec3(1, 2, 0), Vec3(2, 0, 0), Vec3(2, 2, 0)});
  // A drag of a point in the last copy moves the input point it comes from.
  Mouse().Drag({Vec3(2, 2, 0), Vec3(2, 3, 0)});
  ExpectPoints(Building(), {Vec3(0, 0, 0), Vec3(0, 3, 0), Vec3(1, 0, 0), Vec3(1, 3, 0), Vec3(2, 0, 0), Vec3(2, 3, 0)});
  Command(3600);
  ASSERT_EQ(Curves().size(), 1u);

  // Adjust > Transform edits it: its first third is the input.
  app->dialogs.Expect(257).SetText(1301, "3").Ok();
  Command(7040);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->editMode, 1);
  Mouse().Click(Vec3(0, 1.5f, 0));
  EXPECT_EQ(Tool()->inputCount, 2);
  EXPECT_EQ(Building().size(), 6u);
}

}  // namespace

namespace {

// Editing a mirrored curve takes the first half of its points as the input: an odd count rounds up.
TEST_F(CurveInputTest, AdjustingAMirroredCurveTakesItsFirstHalfAsInput) {
  struct Case {
    int points;
    int input;
    int rebuilt;
  };
  for (const Case& c : {Case{6, 3, 6}, Case{7, 4, 8}}) {
    SCOPED_TRACE(c.points);
    std::vector<Vec3> points;
    for (int i = 0; i < c.points; ++i) points.emplace_back(static_cast<float>(i) - 3.0f, 2.0f + (i % 2), 0.0f);
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(c.points, points.data());
    CCurveObject* added = AddNewObject(std::move(curve));
    ASSERT_NE(added, nullptr);
    added->state = kStateShown;
    Command(7031);
    Mouse().Click(Vec3(0, 2.5f, 0));
    ASSERT_NE(Tool(), nullptr);
    EXPECT_EQ(Tool()->inputCount, c.input);
    EXPECT_EQ(static_cast<int>(Building().size()), c.rebuilt);
    Command(3600);
    for (CCurveObject* k : Curves()) k->state = -1;
  }
}

// A tool dropped with no view (the design closing) adds nothing and records nothing.
TEST_F(CurveInputTest, TheToolDroppedWithoutAViewAddsNothing) {
  Command(7000);
  Clicks({Vec3(1, 1, 0), Vec3(2, 1, 0)});
  CPointInputTool* tool = Tool();
  ASSERT_NE(tool, nullptr);
  RetireTool(std::move(g_baseTool), false);
  EXPECT_EQ(tool->curve, nullptr);
  EXPECT_EQ(g_pointInputActive, 0);
  EXPECT_TRUE(Curves().empty());
  FreeRetiredTools();
}

}  // namespace

namespace {

// The design of the curve closes under the tool: the curve goes with it and the other design gets
// nothing (under the sanitizer build: nothing reaches the closed design's memory).
TEST_F(CurveInputTest, TheCurveGoesWithItsDesignWhenTheDesignCloses) {
  COrvaView* first = view;
  COrvaView* other = NewDesign();
  ASSERT_NE(other, first);
  app->frame()->MDIActivate(first->GetParentFrame());
  app->RunUntilIdle();
  Command(7000);
  Clicks({Vec3(1, 1, 0), Vec3(2, 1, 0)});
  ASSERT_EQ(Building().size(), 2u);
  app->backend.messageBoxAnswers = {kIdNo};  // "Save changes?": no
  Close(first);
  EXPECT_EQ(g_pointInputActive, 0);  // the tool left with its design, or stays unbound
  if (Tool()) {
    EXPECT_EQ(Tool()->boundCamera, nullptr);
  }
  Command(3600);
  EXPECT_EQ(g_pointInputActive, 0);
  EXPECT_TRUE(Curves().empty());  // the open design got nothing
  In(other).Click(Pixel{100, 100});
}

}  // namespace

namespace {

// Undo pressed mid-drag ends the drag as its release would: the point stays where the drag left it
// and the next press starts afresh.
TEST_F(CurveInputTest, UndoMidDragEndsTheDragAsItsReleaseWould) {
  ViewDriver mouse = HoldSecondPointDraggedTo(Vec3(5, 3, 0));
  EXPECT_EQ(g_drawContext.dragging, 1);
  Command(57643);  // Undo
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(Tool()->pickedIndex, -1);
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 3, 0)});
  mouse.Release(mouse.At(Vec3(5, 3, 0)));
  app->RunUntilIdle();
  Mouse().Click(Vec3(0, 5, 0));
  EXPECT_EQ(Building().size(), 3u);
}

// Escape while a point is dragged puts it back where it was at the press; the tool stays and the
// next press drags afresh.
TEST_F(CurveInputTest, EscapeMidDragPutsThePointBack) {
  ViewDriver mouse = HoldSecondPointDraggedTo(Vec3(5, 3, 0));
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 3, 0)});
  mouse.KeyDown(kVkEscape);
  mouse.KeyUp(kVkEscape);
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 0);
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0)});
  mouse.Move(mouse.At(Vec3(5, 4, 0)), kMkLButton);
  mouse.Release(mouse.At(Vec3(5, 4, 0)));
  app->RunUntilIdle();
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 0, 0)});
  Mouse().Drag({Vec3(5, 0, 0), Vec3(5, 2, 0)});
  ExpectPoints(Building(), {Vec3(-5, 0, 0), Vec3(5, 2, 0)});
}

}  // namespace
