// Extend and Revolve curves through their tool dialogs in a view of the running program: the two
// runs of the command, refused counts, the polar entry, and the revolve drag in a back view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/curve_object.h"
#include "platform/headless/headless_dialogs.h"
#include "tools/curves/curve_input_tool.h"
#include "tools/input/input_view_fixture.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "view/current_view.h"

namespace {

std::vector<Vec3> PointsOf(const CCurveObject* curve) {
  return std::vector<Vec3>(curve->points.begin(), curve->points.begin() + curve->pointCount());
}

class CurveStepToolsTest : public InputViewTest {
 protected:
  Dialog* Open(int id) { return app->dialogs.FindOpen(id); }
  void Play(Dialog* d, DialogAction::Kind kind, int id, std::string text = {}, int value = 0) {
    DialogAction a;
    a.kind = kind;
    a.id = id;
    a.text = std::move(text);
    a.value = value;
    ASSERT_TRUE(HeadlessDialogs::Play(*d, a));
    app->RunUntilIdle();
  }
  CExtendCurveTool* Tool() { return dynamic_cast<CExtendCurveTool*>(g_baseTool.get()); }
  std::vector<Vec3> Building() { return Tool() && Tool()->curve ? PointsOf(Tool()->curve.get()) : std::vector<Vec3>{}; }
  // The Extend dialog's first run, a count and OK; true when OK posted the command again.
  bool ConfirmExtend(const char* count) {
    Command(7005);
    Dialog* d = Open(kExtendDialogId);
    if (!d) return false;
    Play(d, DialogAction::kText, kExtendCountEditId, count);
    shell->postedCommands.clear();
    Play(d, DialogAction::kClick, kIdOk);
    return !shell->postedCommands.empty() && shell->postedCommands.back() == 7005;
  }
  // OK on a count the dialog refuses: the range message once, nothing posted, the dialog still open.
  void ExpectCountRefusedOnOk(Dialog* d) {
    shell->postedCommands.clear();
    app->backend.messageBoxTexts.clear();
    app->backend.messageBoxAnswers = {kIdOk};
    Play(d, DialogAction::kClick, kIdOk);
    ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
    EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 2 and 10000.");
    EXPECT_TRUE(shell->postedCommands.empty());
    EXPECT_EQ(g_toolParameters.Confirmed(), 0);
    EXPECT_EQ(Open(d->TemplateId()), d);
  }
};

TEST_F(CurveStepToolsTest, ExtendOpensItsDialogThenBuildsTheCopiesAfterOk) {
  ASSERT_TRUE(ConfirmExtend("3"));
  EXPECT_EQ(g_toolParameters.Confirmed(), 1);
  Command(7005);  // the second run
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->CommandId(), 7005);
  EXPECT_EQ(Tool()->copyCount, 3);
  EXPECT_EQ(g_commandTool, nullptr);  // the dialog left with its tool
  EXPECT_EQ(Open(kExtendDialogId), nullptr);
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(0, 2, 0)}) Mouse().Click(p);
  const std::vector<Vec3> got = Building();
  const std::vector<Vec3> want = {Vec3(0, 0, 0), Vec3(0, 2, 0), Vec3(1, 0, 0), Vec3(1, 2, 0), Vec3(2, 0, 0), Vec3(2, 2, 0)};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << i;
  }
}

// The values an Extend OK confirmed are Extend's: a Revolve run opens its own dialog and the values
// wait no more.
TEST_F(CurveStepToolsTest, ARevolveRunDoesNotTakeTheValuesOfAnExtendOk) {
  ASSERT_TRUE(ConfirmExtend("3"));
  Command(7006);
  EXPECT_NE(Open(kRevolveDialogId), nullptr);
  EXPECT_EQ(g_toolParameters.Confirmed(), 0);
  EXPECT_EQ(g_commandTool.get(), dynamic_cast<CInteractiveTool*>(g_toolParameters.OpenDialog()));
}

// Counts outside 2 to 10000, of the Extend and the Revolve dialog alike, get the range message with
// the bound: nothing is posted and the dialog stays, still the views' tool, for correction.
TEST_F(CurveStepToolsTest, ARefusedCountGivesItsRangeAndTheDialogStays) {
  struct Case {
    int command, dialog, edit;
    const char* count;
  };
  const Case cases[] = {{7005, kExtendDialogId, kExtendCountEditId, "1"},
                        {7005, kExtendDialogId, kExtendCountEditId, "0"},
                        {7005, kExtendDialogId, kExtendCountEditId, "-5"},
                        {7005, kExtendDialogId, kExtendCountEditId, "10001"},
                        {7005, kExtendDialogId, kExtendCountEditId, "100000"},
                        {7006, kRevolveDialogId, kRevolveNumberId, "100000"},
                        {7006, kRevolveDialogId, kRevolveNumberId, "-1"},
                        {7006, kRevolveDialogId, kRevolveNumberId, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Command(c.command);
    Dialog* d = Open(c.dialog);
    ASSERT_NE(d, nullptr);
    if (c.dialog == kRevolveDialogId) Play(d, DialogAction::kClick, kRevolveFullId);  // off: the count as typed
    Play(d, DialogAction::kText, c.edit, c.count);
    ExpectCountRefusedOnOk(d);
    EXPECT_EQ(g_commandTool.get(), dynamic_cast<CInteractiveTool*>(g_toolParameters.OpenDialog()));
    Play(d, DialogAction::kClick, kIdCancel);
    Command(3600);
  }
}

TEST_F(CurveStepToolsTest, ARefusedTextPostsNothingAndTheDialogStaysForCorrection) {
  Command(7005);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  Play(d, DialogAction::kText, kExtendFirstEditId, "abc");
  shell->postedCommands.clear();
  app->backend.messageBoxAnswers = {kIdOk};
  Play(d, DialogAction::kClick, kIdOk);
  EXPECT_TRUE(shell->postedCommands.empty());
  EXPECT_EQ(g_toolParameters.Confirmed(), 0);
  EXPECT_EQ(Open(kExtendDialogId), d);
  EXPECT_EQ(g_commandTool.get(), dynamic_cast<CInteractiveTool*>(g_toolParameters.OpenDialog()));
}

// "<" reads the three edits whole: "2x" brings the message, and the entry and its texts stay.
TEST_F(CurveStepToolsTest, ThePolarButtonRefusesATextThatIsNotWhollyANumber) {
  Command(7005);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  Play(d, DialogAction::kText, kExtendFirstEditId, "2x");
  app->backend.messageBoxTexts.clear();
  app->backend.messageBoxAnswers = {kIdOk};
  Play(d, DialogAction::kClick, kExtendPolarButtonId);
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter a number.");
  EXPECT_EQ(d->IsChecked(kExtendPolarButtonId), 0);
  EXPECT_EQ(d->GetItemText(kExtendFirstLabelId), "--");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "2x");
}

TEST_F(CurveStepToolsTest, PolarEntryIsConvertedBackAndTheDialogOpensCartesian) {
  struct Case {
    Vec3 polar;
    Vec3 cartesian;
  };
  const Case cases[] = {
      {Vec3(10, 90, 45), Vec3(0, 10, 0)},        // the elevation is against x, which is all but 0
      {Vec3(2, 0, 45), Vec3(2, 0, 2)},
      {Vec3(1, 180, 89.99999f), Vec3(-1, 0, -99999)},  // tan held to 99999
  };
  for (const Case& c : cases) {
    const Vec3 got = PolarToCartesian(c.polar);
    EXPECT_NEAR(got.x, c.cartesian.x, 1e-5);
    EXPECT_NEAR(got.y, c.cartesian.y, 1e-5);
    EXPECT_NEAR(got.z, c.cartesian.z, std::fabs(c.cartesian.z) * 1e-5 + 1e-4);
  }
  const Vec3 back = CartesianToPolar(Vec3(3, 4, 3));
  EXPECT_NEAR(back.x, 5.0f, 1e-5);
  EXPECT_NEAR(back.z, 45.0f, 1e-4);

  // "<" converts the edits; OK gives the Cartesian vector.
  Command(7005);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  Play(d, DialogAction::kClick, kExtendPolarButtonId);
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "1");
  EXPECT_EQ(d->GetItemText(kExtendFirstLabelId + 1), "<");
  Play(d, DialogAction::kText, kExtendFirstEditId, "2");
  Play(d, DialogAction::kText, kExtendFirstEditId + 1, "90");
  Play(d, DialogAction::kClick, kIdOk);
  Command(7005);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_NEAR(Tool()->stepParameters[12], 0.0f, 1e-5);
  EXPECT_NEAR(Tool()->stepParameters[13], 2.0f, 1e-5);
  Command(3600);
  Command(7005);
  ASSERT_NE(Open(kExtendDialogId), nullptr);
  EXPECT_EQ(Open(kExtendDialogId)->IsChecked(kExtendPolarButtonId), 0);
  EXPECT_EQ(Open(kExtendDialogId)->GetItemText(kExtendFirstLabelId), "--");
}

// In the back view the horizontal axis is -X: the drag's angles are measured with the view's signs,
// so a small move stays under 1 degree and 50 degrees with Full revolution gives 7 copies.
TEST_F(CurveStepToolsTest, TheRevolveDragInABackViewMeasuresTheAngleAsSeen) {
  view->SetStandardView(4);
  view->zoomScale = 1.0f;
  view->Redraw();
  app->RunUntilIdle();
  int sh = 0;
  ASSERT_EQ(ViewAxes(0, &sh), 0);
  ASSERT_EQ(sh, -1);

  Command(7006);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->IsChecked(kRevolveFullId), 1);
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "4");
  const double r = 10.0;
  auto at = [&](double degrees) {  // a pixel at that angle on screen (anticlockwise, 0 to the right)
    const double a = degrees * 3.14159265358979 / 180.0;
    return Pixel{250 + static_cast<int>(std::lround(10 * r * std::cos(a))), 250 - static_cast<int>(std::lround(10 * r * std::sin(a)))};
  };
  ViewDriver mouse = Mouse();
  mouse.Press(at(0));
  app->RunUntilIdle();
  EXPECT_EQ(d->GetItemText(kRevolveDegreeId), "0");
  mouse.Move(at(0.5));
  app->RunUntilIdle();
  EXPECT_EQ(d->GetItemText(kRevolveDegreeId), "0");  // under 1 degree: nothing changes
  mouse.Move(at(50));
  app->RunUntilIdle();
  mouse.Release(at(50));
  app->RunUntilIdle();
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "7");
  EXPECT_EQ(d->GetItemText(kRevolveDegreeId), "51.4286");
  EXPECT_EQ(d->IsChecked(kRevolveClockwiseId), 0);

  Play(d, DialogAction::kClick, kIdOk);
  Command(7006);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->copyCount, 7);
  EXPECT_EQ(Tool()->newCurveClosed, 1);
  mouse.Click(at(0));  // model (-10, 0, 0): the back view shows -X to the right
  const std::vector<Vec3> got = Building();
  ASSERT_EQ(got.size(), 7u);
  // Each copy turns anticlockwise as seen by 360/7 degrees: in the world, about the depth axis.
  const Vec3 first = got[0];
  for (int k = 0; k < 7; ++k) {
    const double a = k * 2 * 3.14159265358979 / 7;
    // Seen: (h, v) = (-x, z); turned by a in (h, v), then back to the world.
    const double h = -first.x, v = first.z;
    const double h2 = h * std::cos(a) - v * std::sin(a), v2 = h * std::sin(a) + v * std::cos(a);
    EXPECT_NEAR(got[static_cast<size_t>(k)].x, -h2, 1e-4) << k;
    EXPECT_NEAR(got[static_cast<size_t>(k)].z, v2, 1e-4) << k;
    EXPECT_NEAR(got[static_cast<size_t>(k)].y, first.y, 1e-4) << k;
  }
}

TEST_F(CurveStepToolsTest, RevolveCountsFromAFullTurnAreCheckedToo) {
  Command(7006);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  // 400 degrees leaves a count of 0 for a full turn: refused with the range, nothing posted.
  Play(d, DialogAction::kText, kRevolveDegreeId, "400");
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "0");
  ExpectCountRefusedOnOk(d);
}

}  // namespace

namespace {

TEST_F(CurveStepToolsTest, FullRevolutionRaisesATypedNumberOfOneToTwoAndTheDegreeTo180) {
  Command(7006);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  Play(d, DialogAction::kClick, kRevolveFullId);  // off
  Play(d, DialogAction::kText, kRevolveNumberId, "1");
  Play(d, DialogAction::kClick, kRevolveFullId);  // on again: the number was edited last
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "2");
  EXPECT_EQ(d->GetItemText(kRevolveDegreeId), "180");
  // With Full revolution on, a new degree sets the number.
  Play(d, DialogAction::kText, kRevolveDegreeId, "30");
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "12");
}

TEST_F(CurveStepToolsTest, AnExtendDragShowsTheVectorInTheEditsAndCancelEndsTheDialog) {
  Command(7005);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  Mouse().Drag({Vec3(1, 1, 0), Vec3(2, 1, 0), Vec3(4, 1, 0)});
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "3");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId + 1), "0");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId + 2), "0");
  EXPECT_EQ(g_drawContext.dragging, 0);
  // A right drag works across the view's depth axis: in the top view, the plane z = 0 too.
  Mouse().Drag({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, 0, Button::kRight);
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "0");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId + 1), "2");

  Play(d, DialogAction::kClick, kIdCancel);
  EXPECT_EQ(g_toolParameters.OpenDialog(), nullptr);
  ASSERT_EQ(shell->postedCommands.back(), 3600);  // Pick, whose tool ends the dialog's
  Command(3600);
  EXPECT_EQ(g_commandTool, nullptr);
  EXPECT_EQ(Open(kExtendDialogId), nullptr);
}

TEST_F(CurveStepToolsTest, AdjustRevolveEditsARevolvedCurveFromItsFirstCopy) {
  Command(7006);
  Play(Open(kRevolveDialogId), DialogAction::kClick, kIdOk);  // 4 copies of 90 degrees
  Command(7006);
  ASSERT_NE(Tool(), nullptr);
  for (Vec3 p : {Vec3(5, 0, 0), Vec3(5, 2, 0)}) Mouse().Click(p);
  EXPECT_EQ(Building().size(), 8u);
  Command(3600);

  Command(7036);
  Play(Open(kRevolveDialogId), DialogAction::kClick, kIdOk);
  EXPECT_EQ(shell->postedCommands.back(), 7036);
  Command(7036);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Tool()->editMode, 1);
  EXPECT_EQ(shell->statusTexts.back(), "Pick a revolutary curve to edit...");
  Mouse().Click(Vec3(5, 1, 0));
  EXPECT_EQ(Tool()->inputCount, 2);
  const std::vector<Vec3> got = Building();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_NEAR(got[2].x, 0.0f, 1e-4);  // copy 1: the input turned by 90 degrees
  EXPECT_NEAR(got[2].y, 5.0f, 1e-4);
}

}  // namespace
