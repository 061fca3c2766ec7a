// The curve editing commands in a top view of the running program: Close and Open during input and
// on picked curves, Reverse, Divide, Join, Split, Offset, In Between and Curve Length.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/hotkeys.h"
#include "kernel/bspline.h"
#include "model/block_object.h"
#include "model/curve_object.h"
#include "platform/headless/headless_backend.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "tools/curves/block_dialog.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/curves/curve_edit_dialogs.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/input/input_view_fixture.h"
#include "tools/kit/pick_callback_tool.h"
#include "tools/input/pick_tools.h"

namespace {

// Curves are added straight to the design, an editing command or its worker function runs on them,
// and the list is then read again. A command that replaces a curve leaves the old object in the
// list with a negative state, so old pointers can still be checked while Curves() shows what the
// user would see. Tool commands are fed with mouse clicks and end on kPick, which also commits a
// pending Join. Dialog commands need their script queued with Expect before the command is sent.
// kUndo then shows how much one step takes back.
constexpr int kPick = 3600, kUndo = 57643;

std::vector<Vec3> PointsOf(const CCurveObject* curve) {
  return std::vector<Vec3>(curve->points.begin(), curve->points.end());
}

class CurveEditTest : public InputViewTest {
 protected:
  // A picked curve of the design through the given points.
  CCurveObject* AddCurve(const std::vector<Vec3>& points, int closed = 0, int startFree = 0, int endFree = 0) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = closed;
    curve->startFree = startFree;
    curve->endFree = endFree;
    // The list takes ownership; the returned pointer stays usable in these tests even after a
    // command has replaced the curve.
    return AddNewObject(std::move(curve));
  }
  // The curves of the design that are shown or picked, in list order.
  std::vector<CCurveObject*> Curves() {
    std::vector<CCurveObject*> all;
    // Removed curves have a negative state and other special states lie outside this range, so
    // neither is counted.
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == 2 && o->state >= 0 && o->state <= kStatePicked) all.push_back(static_cast<CCurveObject*>(o));
    return all;
  }
  // n points along y = row, one unit apart from x = -n/2.
  static std::vector<Vec3> Row(int n, float row = 0.0f) {
    std::vector<Vec3> p;
    // x is 2i - n, so Row(4) gives -4, -2, 0, 2 and the first point lies at x = -n. The clicks in
    // the tests below rely on that.
    for (int i = 0; i < n; ++i) p.emplace_back(static_cast<float>(2 * i - n), row, 0.0f);
    return p;
  }
  void UnpickAll() {
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state == kStatePicked) o->state = kStateShown;
  }
};

void ExpectPoints(const std::vector<Vec3>& got, const std::vector<Vec3>& want) {
  // A failed size check leaves only this helper, which keeps the loop from reading past the
  // shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << i;
  }
}

TEST_F(CurveEditTest, CloseAndOpenDuringInputChangeTheToolsCurveWithoutUndo) {
  Command(7000);
  for (Vec3 p : {Vec3(-5, 0, 0), Vec3(0, 5, 0), Vec3(5, 0, 0)}) Mouse().Click(p);
  auto* tool = dynamic_cast<CPointInputTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->curve, nullptr);
  Command(7100);
  // The curve is still the tool's own, so the flag is read through the tool and not from the
  // design's list.
  EXPECT_EQ(tool->curve->closed, 1);
  EXPECT_EQ(g_baseTool.get(), tool);  // input goes on
  Command(7101);
  EXPECT_EQ(tool->curve->closed, 0);
}

TEST_F(CurveEditTest, CloseOnPickedCurvesIsOneUndoStep) {
  CCurveObject* a = AddCurve(Row(4));
  CCurveObject* b = AddCurve(Row(3, 5));
  Command(kPick);
  a->state = b->state = kStatePicked;
  Command(7100);
  // The list is read afresh after each command, so the checks hold whether the command changes a
  // curve in place or puts another in its place.
  ASSERT_EQ(Curves().size(), 2u);
  EXPECT_EQ(Curves()[0]->closed, 1);
  EXPECT_EQ(Curves()[1]->closed, 1);
  Command(kUndo);
  ASSERT_EQ(Curves().size(), 2u);
  EXPECT_EQ(Curves()[0]->closed, 0);
  EXPECT_EQ(Curves()[1]->closed, 0);
}

TEST_F(CurveEditTest, ReverseTwiceRestoresPointsAndEndConditions) {
  const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(3, 1, 0), Vec3(4, 4, 0)};
  CCurveObject* c = AddCurve(points, 0, 1, 0);
  Command(7102);
  // Reverse works in place: c is still the same object, with its points in the opposite order and
  // its two end flags exchanged.
  ExpectPoints(PointsOf(c), {points[3], points[2], points[1], points[0]});
  EXPECT_EQ(c->startFree, 0);
  EXPECT_EQ(c->endFree, 1);
  Command(7102);
  ExpectPoints(PointsOf(c), points);
  EXPECT_EQ(c->startFree, 1);
  EXPECT_EQ(c->endFree, 0);
}

// Divide's counts: the padded polygon refined and trimmed; curves that cannot be refined stay whole.
TEST_F(CurveEditTest, DivideGivesTheRefinedCounts) {
  struct Case {
    int n, closed, startFree, endFree, number, want;
    bool unchanged;
  };
  // An open curve is padded by one point at each end that is not free, p points in all; refining
  // gives (p - 3) d + 3, and the padded ends are dropped again. For n = 4 and d = 2 that is 6,
  // then 9, then 7. A closed curve gives n x d, here 5 x 3 = 15.
  const Case cases[] = {
      {4, 0, 0, 0, 2, 7, false},   // polygon 6, refined 9, both ends dropped
      {5, 1, 0, 0, 3, 15, false},  // closed: n x d
      {6, 0, 1, 1, 2, 9, false},   // both ends free: (n - 3) d + 3
      {1, 0, 0, 0, 2, 1, true},    // too few points for a refinement
      {2, 0, 1, 0, 2, 2, true},
      {4, 0, 0, 0, 0, 4, true},    // no refinement below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " closed " << c.closed << " free " << c.startFree
                                    << c.endFree << " by " << c.number);
    // DivideCurves works on the picked curves, and the result of the previous case is still
    // picked; left so, it would be divided again and upset the counts.
    UnpickAll();
    CCurveObject* curve = AddCurve(Row(c.n), c.closed, c.startFree, c.endFree);
    const size_t before = Curves().size();
    DivideCurves(c.number);
    app->RunUntilIdle();
    // The number is remembered even when no curve could be refined, 0 included.
    EXPECT_EQ(g_divideCount, c.number);
    if (c.unchanged) {
      EXPECT_EQ(curve->state, kStatePicked);  // no copy, the curve left as it was
      EXPECT_EQ(curve->pointCount(), c.n);
      EXPECT_EQ(Curves().size(), before);
    } else {
      EXPECT_EQ(curve->state, -1);
      // The curve counted in `before` is replaced by one refined curve at the end of the list, so
      // the total does not change.
      ASSERT_EQ(Curves().size(), before);
      EXPECT_EQ(Curves().back()->pointCount(), c.want);
      EXPECT_EQ(Curves().back()->state, kStatePicked);
    }
  }
}

TEST_F(CurveEditTest, SplitAtAnInnerPointGivesTwoOpenHalvesAndAtAnEndOnlyARedraw) {
  const std::vector<Vec3> points = Row(5);  // x = -5, -3, -1, 1, 3
  CCurveObject* c = AddCurve(points, 1);
  Command(kPick);
  Command(7105);
  // An end click splits nothing but leaves the tool running, so the next click can still split the
  // same curve.
  Mouse().Click(points[0]);  // an end
  EXPECT_EQ(c->state, kStatePicked);
  EXPECT_EQ(Curves().size(), 1u);
  Mouse().Click(points[2]);
  EXPECT_EQ(c->state, -1);
  const std::vector<CCurveObject*> halves = Curves();
  ASSERT_EQ(halves.size(), 2u);
  // The split point belongs to both halves, so five points become three and three.
  ExpectPoints(PointsOf(halves[0]), {points[0], points[1], points[2]});
  ExpectPoints(PointsOf(halves[1]), {points[2], points[3], points[4]});
  for (CCurveObject* h : halves) {
    // The source was closed; the halves are open, and the side from the last point back to the
    // first is gone.
    EXPECT_EQ(h->closed, 0);
    EXPECT_EQ(h->state, kStatePicked);
  }
}

TEST_F(CurveEditTest, JoinChainsPicksRemovesTheLastAndCommitsOnPick) {
  CCurveObject* a = AddCurve(Row(4, 0));
  CCurveObject* b = AddCurve(Row(3, 10));
  Command(kPick);
  // Both curves start unpicked, so the chain below comes from the clicks alone.
  UnpickAll();
  Command(7104);
  auto* tool = dynamic_cast<CJoinCurvesTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  // The clicks hit the first points of the two rows, x = -4 and x = -3.
  Mouse().Click(Vec3(-4, 0, 0));
  Mouse().Click(Vec3(-3, 10, 0));
  EXPECT_EQ(tool->joinedSourceCount, 2);
  EXPECT_EQ(tool->joinedCurve->pointCount(), 7);
  // While the chain is being built the joined curve keeps this state; it becomes a picked curve of
  // the design only when the tool commits.
  EXPECT_EQ(tool->joinedCurve->state, kStateConsumed);
  Mouse().RightClick(Vec3(20, 20, 0));
  // The right click lands away from both curves, yet takes back the last link: 7 points less the 3
  // of b.
  EXPECT_EQ(tool->joinedCurve->pointCount(), 4);
  Mouse().Click(Vec3(-3, 10, 0));
  // Fetched before kPick, because the tool that holds the pointer is replaced by that command.
  CCurveObject* joined = tool->joinedCurve;
  Command(kPick);  // commits
  EXPECT_EQ(joined->state, kStatePicked);
  EXPECT_EQ(joined->pointCount(), 7);
  EXPECT_EQ(a->state, -1);
  EXPECT_EQ(b->state, -1);
  Command(kUndo);
  const std::vector<CCurveObject*> back = Curves();
  // One Undo removes the joined curve and revives both sources, so the commit is a single step.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]->pointCount(), 4);
  EXPECT_EQ(back[1]->pointCount(), 3);
}

// A Join that chained nothing leaves nothing behind: no hidden curve in the design, and the next
// Undo takes back the user's own last step.
TEST_F(CurveEditTest, AnUnusedJoinLeavesNoCurveAndCostsNoUndo) {
  CCurveObject* a = AddCurve(Row(3));
  // Closes the step that holds the curve's creation, giving the Undo below something of the user's
  // own to take back.
  BeginUndoStep();
  auto listed = [] {
    int n = 0;
    // Counts objects in any state, since Curves() would overlook a hidden leftover.
    for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
    return n;
  };
  const int before = listed();
  Command(7104);
  ASSERT_NE(dynamic_cast<CJoinCurvesTool*>(g_baseTool.get()), nullptr);
  Mouse().Click(Vec3(20, 20, 0));  // a miss
  Command(kPick);
  EXPECT_EQ(listed(), before);
  Command(kUndo);
  EXPECT_LT(a->state, 0);  // the curve's own creation was the step taken back
}

TEST_F(CurveEditTest, JoinRefusesPicksBeyondItsRoom) {
  AddCurve(Row(2));
  Command(kPick);
  Command(7104);
  auto* tool = dynamic_cast<CJoinCurvesTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  for (int i = 0; i < CJoinCurvesTool::kMaxSources; ++i) tool->OnLButtonDown(kMkLButton, 0, 0);
  // Setting the count by hand reaches the limit without building that many curves.
  tool->joinedSourceCount = CJoinCurvesTool::kMaxSources;  // full, whatever the picks found
  const int before = tool->joinedCurve->pointCount();
  // This click hits the first point of a real curve, so it is the full chain and not a miss that
  // keeps the count unchanged.
  Mouse().Click(Vec3(-2, 0, 0));
  EXPECT_EQ(tool->joinedSourceCount, CJoinCurvesTool::kMaxSources);
  EXPECT_EQ(tool->joinedCurve->pointCount(), before);
}

TEST_F(CurveEditTest, OffsetBothSidesOfTwoCurvesAddsFour) {
  AddCurve(Row(3, 0));
  AddCurve(Row(3, 10));
  OffsetCurves(1.0f, 0);
  app->RunUntilIdle();
  const std::vector<CCurveObject*> all = Curves();
  // Side 0 means both sides: two sources and two copies of each make 6.
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 2; i < 6; ++i) {
    // The copies follow in source order, entries 2 and 3 from the row at y = 0, entries 4 and 5
    // from the row at y = 10.
    const float row = i < 4 ? 0.0f : 10.0f;
    // On a straight row the offset is square to it, so the inner point moves by the full distance
    // in y. The sign is left open here; the check after the loop makes sure that the first pair
    // lies on opposite sides.
    EXPECT_NEAR(std::fabs(all[i]->points[1].y - row), 1.0f, 1e-4) << i;
  }
  EXPECT_NE(all[2]->points[1].y, all[3]->points[1].y);
}

TEST_F(CurveEditTest, InBetweenMakesTheMidpointCurveOrAsksAgain) {
  AddCurve(Row(5, 0));
  AddCurve(Row(5, 10));
  AddCurve(Row(6, 20));
  Command(kPick);
  UnpickAll();
  Command(7107);
  Mouse().Click(Vec3(-5, 0, 0));
  // Six points against five: the pick is refused with a message, but the first curve stays chosen,
  // so the next click completes the pair.
  Mouse().Click(Vec3(-6, 20, 0));
  ASSERT_FALSE(shell->messages.empty());
  EXPECT_EQ(shell->messages.back(), "Please pick a curve of same number of CVs as first curve.");
  EXPECT_EQ(Curves().size(), 3u);
  Mouse().Click(Vec3(-5, 10, 0));
  ASSERT_EQ(Curves().size(), 4u);
  // Points are averaged pair by pair, so rows at y = 0 and 10 give a row at y = 5.
  ExpectPoints(PointsOf(Curves().back()), Row(5, 5));
  // The tool ends after a successful pair, unlike Curve Length, which stays for more picks.
  EXPECT_EQ(dynamic_cast<CPickCallbackTool*>(g_baseTool.get()), nullptr);
}

TEST_F(CurveEditTest, CurveLengthOfATwoPointLine) {
  AddCurve({Vec3(0, 0, 0), Vec3(2, 0, 0)});
  Command(kPick);
  Command(7108);
  Mouse().Click(Vec3(1, 0, 0));
  ASSERT_FALSE(shell->statusTexts.empty());
  EXPECT_EQ(shell->statusTexts.back(), "Pick a curve to measure its length...  Curve Length =    2.000");
  EXPECT_NE(dynamic_cast<CPickCallbackTool*>(g_baseTool.get()), nullptr);  // stays for more
}

TEST_F(CurveEditTest, CurveLengthOfADamagedLevelIsMeasuredAtABoundedLevel) {
  // A level as a damaged file may hold: measured at a million samples, not two billion, and the
  // length of the straight line is exact either way.
  CCurveObject* line = AddCurve({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
  line->level = 0x7FFFFFFF;
  EXPECT_NEAR(CurveLength(line), 3.0, 1e-4);
  // The cap keeps level times the second argument within the third: 1048576 / 5 gives 209715,
  // while 8 x 5 = 40 fits and passes unchanged.
  EXPECT_EQ(CappedLevel(0x7FFFFFFF, 5, 1 << 20), (1 << 20) / 5);
  EXPECT_EQ(CappedLevel(8, 5, 1 << 20), 8);
  EXPECT_EQ(CappedLevel(0, 5, 16), 0);
  // 16 / 64 would round down to 0, so a positive level is held at 1 at least; a level of 0 stays
  // 0.
  EXPECT_EQ(CappedLevel(100, 64, 16), 1);
}

TEST_F(CurveEditTest, DivideCurvesDialogTakesNinetyNineAndItsListDoubleClick) {
  CCurveObject* c = AddCurve(Row(4));
  app->dialogs.Expect(kDivideCurvesDialogId).SetText(kDivideNumberListId, "99").Ok();
  Command(7103);
  EXPECT_EQ(g_divideCount, 99);
  EXPECT_EQ(c->state, -1);
  ASSERT_EQ(Curves().size(), 1u);
  // Four points padded to 6 give (6 - 3) x 99 + 3 = 300, and dropping both ends leaves 298.
  EXPECT_EQ(Curves()[0]->pointCount(), 3 * 99 + 1);
  EXPECT_EQ(dynamic_cast<CJoinCurvesTool*>(g_baseTool.get()), nullptr);
  // The list's double-click on "3" is OK: one more division of the one picked curve.
  app->dialogs.Expect(kDivideCurvesDialogId).DoubleClick(kDivideNumberListId, 1);
  Command(7103);
  EXPECT_EQ(g_divideCount, 3);
  ASSERT_EQ(Curves().size(), 1u);
  // The 298 points of the first division are the input now: padded to 300, refined to 297 x 3 + 3
  // = 894, trimmed to 892.
  EXPECT_EQ(Curves()[0]->pointCount(), ((3 * 99 + 1 + 2) - 3) * 3 + 3 - 2);
}

TEST_F(CurveEditTest, DivideCurvesDialogRefusesNumbersBelowOneAndNonNumbers) {
  CCurveObject* c = AddCurve(Row(4));
  for (const char* text : {"0", "x", "-3"}) {
    // OK and the list's double-click both have to pass the same check on the number.
    for (bool byList : {false, true}) {
      SCOPED_TRACE(testing::Message() << text << (byList ? " list" : " button"));
      app->backend.messageBoxTexts.clear();
      bool stillOpen = false;
      auto& script = app->dialogs.Expect(kDivideCurvesDialogId).SetText(kDivideNumberListId, text);
      if (byList)
        script.DoubleClick(kDivideNumberListId);
      else
        script.Ok();
      // Runs after the refused entry: the probe notes that the dialog is still open, and Cancel
      // then closes it so that the command can return.
      script.Call([&](Dialog& d) { stillOpen = !d.Ended(); }).Cancel();
      // The refusal shows a message box, which needs an answer queued before the command starts.
      app->backend.messageBoxAnswers = {kIdOk};
      Command(7103);
      EXPECT_TRUE(stillOpen);
      ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
      EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 1 and 99.");
    }
  }
  // Cancel calls nothing.
  EXPECT_EQ(g_divideCount, 2);
  EXPECT_EQ(c->state, kStatePicked);
  EXPECT_EQ(c->pointCount(), 4);
}

TEST_F(CurveEditTest, OffsetDialogRunsItsWorkerOnceOnOkAndNoneOnCancel) {
  AddCurve(Row(3));
  app->dialogs.Expect(kOffsetDialogId).Cancel();
  Command(7106);
  EXPECT_EQ(Curves().size(), 1u);
  // The second radio button offsets to the outside only, so one curve yields one copy.
  app->dialogs.Expect(kOffsetDialogId).Check(kOffsetSideRadioId + 1, 1).SetText(kOffsetRadiusEditId, "0.5").Ok();
  Command(7106);
  ASSERT_EQ(Curves().size(), 2u);  // outside only: one copy
  EXPECT_NEAR(std::fabs(Curves()[1]->points[1].y), 0.5f, 1e-4);
  app->dialogs.Expect(kOffsetDialogId).Check(kOffsetSideRadioId, 1).Ok();
  Command(7106);
  // After the previous offset the source and its copy are both picked, and each gets a copy on
  // both sides: 2 + 4 = 6.
  EXPECT_EQ(Curves().size(), 2u + 2u * 2u);  // both picked curves, both sides
  EXPECT_EQ(OffsetSide(0), 0);
  EXPECT_EQ(OffsetSide(1), 1);
  // The third radio button stands for the other single side, which the worker takes as -1.
  EXPECT_EQ(OffsetSide(2), -1);
}

TEST_F(CurveEditTest, BlockDialogMakesOneBlockOnOkAndNothingOnCancel) {
  const std::vector<Vec3> square = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0), Vec3(0, 4, 0)};
  AddCurve(square, 1);
  auto blocks = [] {
    std::vector<CBlockObject*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (auto* b = dynamic_cast<CBlockObject*>(o); b && o->state >= 0) all.push_back(b);
    return all;
  };
  app->dialogs.Expect(kBlockDialogId).SetText(kBlockThicknessEditId, "1").Cancel();
  Command(9010);
  EXPECT_TRUE(blocks().empty());
  EXPECT_EQ(Curves().size(), 1u);
  // A radius that is no number is refused; left empty it is 0.
  app->backend.messageBoxTexts.clear();
  app->backend.messageBoxAnswers = {kIdOk};
  // The first OK is refused because of the radius, and the dialog keeps its other entries. The
  // script then empties the radius, and the second OK goes through with the thickness and back end
  // set before.
  app->dialogs.Expect(kBlockDialogId)
      .SetText(kBlockThicknessEditId, "1.5")
      .SetText(kBlockRadiusEditId, "x")
      .Check(kBlockBackRadioId + 2, 1)
      .Ok()
      .SetText(kBlockRadiusEditId, "")
      .Ok();
  Command(9010);
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter a number.");
  ASSERT_EQ(blocks().size(), 1u);
  EXPECT_FLOAT_EQ(blocks()[0]->thickness, 1.5f);
  EXPECT_EQ(blocks()[0]->contourCount, 1);
  EXPECT_TRUE(Curves().empty());  // the curves went into the block
  // The dialog's values can be read back after it has closed; the third back radio button comes
  // back as 2.
  const BlockDialogValues values = ReadBlockDialogValues();
  EXPECT_EQ(values.backEnd, 2);
  EXPECT_EQ(values.frontEnd, 0);
  EXPECT_FLOAT_EQ(values.radius, 0.0f);  // left empty
}

// Join Curves has its worker: a hotkey bound to it starts the Join tool.
TEST_F(CurveEditTest, AHotkeyBoundToJoinCurvesStartsTheJoinTool) {
  SetActiveHotkeys({{0, 9, 7104}});  // J
  // The key is posted to the frame window, so it takes the program's own hotkey route and is
  // handled during RunUntilIdle.
  app->PostKeyDown(app->frame(), 'J');
  app->RunUntilIdle();
  EXPECT_NE(dynamic_cast<CJoinCurvesTool*>(g_baseTool.get()), nullptr);
}

// Each change on picked curves is one undo step: one Undo brings the design back as it was.
TEST_F(CurveEditTest, OneUndoTakesBackEachCommandOnPickedCurves) {
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Vec3> points = {Vec3(-4, 0, 0), Vec3(-2, 2, 0), Vec3(0, 0, 0), Vec3(2, 2, 0), Vec3(4, 0, 0)};
  const Case cases[] = {
      {"open", [this] { Command(7101); }},
      {"reverse", [this] { Command(7102); }},
      {"divide", [this] {
         app->dialogs.Expect(kDivideCurvesDialogId).SetText(kDivideNumberListId, "3").Ok();
         Command(7103);
       }},
      {"offset", [this] {
         app->dialogs.Expect(kOffsetDialogId).Ok();
         Command(7106);
       }},
      {"split", [this, &points] {
         Command(7105);
         Mouse().Click(points[2]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the curves of earlier cases out of Curves(), so that a size of 1 means this case's
    // curve alone.
    for (CSceneObject* o = g_objectListHead; o; o = o->next) o->state = kStateRemoved;
    // Closed and free at the start but not at the end: Open changes the first flag and Reverse
    // swaps the other two, so both leave a trace.
    AddCurve(points, 1, 1, 0);
    Command(kPick);
    c.run();
    const std::vector<CCurveObject*> after = Curves();
    // Guards against a command that does nothing, for which the comparison after Undo would pass
    // without proving anything.
    const bool unchanged = after.size() == 1u && after[0]->pointCount() == 5 && after[0]->closed == 1 &&
                           after[0]->startFree == 1 && after[0]->points[0].x == points[0].x;
    EXPECT_FALSE(unchanged);  // the command did something
    // Ends a tool that is still running, as after Split, before Undo is sent.
    Command(kPick);
    Command(kUndo);
    const std::vector<CCurveObject*> back = Curves();
    ASSERT_EQ(back.size(), 1u);
    ExpectPoints(PointsOf(back[0]), points);
    EXPECT_EQ(back[0]->closed, 1);
    EXPECT_EQ(back[0]->startFree, 1);
    EXPECT_EQ(back[0]->endFree, 0);
  }
}

}  // namespace
