// The Transform dialog (257) answered by control id in a top view of the running program: the
// initial move, a rotation in the view's axes against an axis-angle rotation of the test's own, the
// copy count and its range check, and the operation buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/input/input_view_fixture.h"
#include "tools/kit/transform_dialog.h"
#include "tools/transforms/transform_tool.h"

namespace {

constexpr int kUndo = 57643;

// v turned by the angle (degrees) about the unit axis k, right-handed (Rodrigues), in double.
Vec3 AxisAngle(Vec3 v, Vec3 k, double degrees) {
  const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
  // The casts come before the products, so float rounding enters only when the result is narrowed.
  const double kv = static_cast<double>(k.x) * v.x + static_cast<double>(k.y) * v.y + static_cast<double>(k.z) * v.z;
  const double cx = static_cast<double>(k.y) * v.z - static_cast<double>(k.z) * v.y;
  const double cy = static_cast<double>(k.z) * v.x - static_cast<double>(k.x) * v.z;
  const double cz = static_cast<double>(k.x) * v.y - static_cast<double>(k.y) * v.x;
  return Vec3(static_cast<float>(v.x * c + cx * s + k.x * kv * (1 - c)),
              static_cast<float>(v.y * c + cy * s + k.y * kv * (1 - c)),
              static_cast<float>(v.z * c + cz * s + k.z * kv * (1 - c)));
}

// Each test queues the dialog's answers before it sends the command, because the dialog is
// answered while Command runs. Command 5105 transforms the picked objects themselves, while 4010
// leaves them in place and adds copies.
class TransformDialogTest : public InputViewTest {
 protected:
  HeadlessDialogs& h() { return app->dialogs; }
  // Picked by default, because the commands act on picked objects. The tests read end a at
  // points[0] and end b at points[2].
  CCurveObject* Line(Vec3 a, Vec3 b, int state = kStatePicked) {
    return static_cast<CCurveObject*>(LinkObject(MakeLine(a, b), 0, state));
  }
  // Takes whatever follows last in the object list, without looking at its state, so it relies on
  // new objects being linked at the tail. The cast is unchecked: only curves may follow, and last
  // must not be null.
  std::vector<CCurveObject*> PickedCopiesAfter(CSceneObject* last) {
    std::vector<CCurveObject*> copies;
    for (CSceneObject* o = last->next; o; o = o->next) copies.push_back(static_cast<CCurveObject*>(o));
    return copies;
  }
};

TEST_F(TransformDialogTest, TheInitialValuesMoveOneUnitToTheRight) {
  CCurveObject* line = Line(Vec3(0, 0, 0), Vec3(1, 2, 0));
  // Both flags start opposite to the expected values, so the test fails if the callback never
  // runs.
  bool countShown = true, referenceShown = false;
  std::string caption;
  h().Expect(kTransformDialogId)
      .Call([&](Dialog& d) {
        caption = d.Caption();
        countShown = d.IsItemVisible(kTransformCountEditId);
        referenceShown = d.IsItemVisible(kTransformObjectRadioId);
        EXPECT_TRUE(d.IsItemEnabled(kTransformMoveEditId));
        EXPECT_FALSE(d.IsItemEnabled(kTransformRotateEditId));
      })
      .Ok();
  Command(5105);
  EXPECT_EQ(caption, "Transform");
  EXPECT_FALSE(countShown);
  EXPECT_TRUE(referenceShown);
  ExpectPoint(line->points[0], 1, 0, 0, 1e-5);
  // One unit along +X takes the end (1, 2, 0) to (2, 2, 0).
  ExpectPoint(line->points[2], 2, 2, 0, 1e-5);
  Command(kUndo);
  ExpectPoint(line->points[0], 0, 0, 0, 1e-5);
}

TEST_F(TransformDialogTest, CancelChangesNothing) {
  CCurveObject* line = Line(Vec3(0, 0, 0), Vec3(1, 2, 0));
  // Kept to show that a cancelled dialog leaves the same tool in the base slot.
  CInteractiveTool* tool = g_baseTool.get();
  h().Expect(kTransformDialogId).SetText(kTransformMoveEditId, "5").Cancel();
  Command(5105);
  ExpectPoint(line->points[0], 0, 0, 0, 1e-5);
  EXPECT_EQ(g_baseTool.get(), tool);
}

TEST_F(TransformDialogTest, RotateNinetyAboutTheHorizontalAxisOfTheTopViewTurnsAboutWorldX) {
  CCurveObject* line = Line(Vec3(1, 2, 3), Vec3(-1, 0.5f, 2));
  // The double click makes rotation the only operation. With a plain click the initial move would
  // stay on and shift the result by one unit.
  h().Expect(kTransformDialogId).DoubleClick(kTransformRotateButtonId).SetText(kTransformRotateEditId, "90").Ok();
  Command(5105);
  // The top view shows +X to the right: the turn is about +X.
  const Vec3 a = AxisAngle(Vec3(1, 2, 3), Vec3(1, 0, 0), 90);
  const Vec3 b = AxisAngle(Vec3(-1, 0.5f, 2), Vec3(1, 0, 0), 90);
  ExpectPoint(line->points[0], a.x, a.y, a.z, 1e-5);
  ExpectPoint(line->points[2], b.x, b.y, b.z, 1e-5);
}

TEST_F(TransformDialogTest, TheCopyCountIsCheckedAndCopiesGoToThePowersOfTheMatrix) {
  CCurveObject* line = Line(Vec3(0, 0, 0), Vec3(1, 0, 0));
  h().Expect(kTransformDialogId)
      .Call([](Dialog& d) { EXPECT_TRUE(d.IsItemVisible(kTransformCountEditId)); })
      .SetText(kTransformCountEditId, "1")
      .Ok()  // refused: the dialog stays
      .SetText(kTransformCountEditId, "2")
      .Ok();
  // Answers the message box raised by the refused count of 1.
  app->backend.messageBoxAnswers = {kIdOk};
  Command(4010);
  ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
  EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 2 and 10000.");
  std::vector<CCurveObject*> copies = PickedCopiesAfter(line);
  // The count includes the original, so 2 gives one copy.
  ASSERT_EQ(copies.size(), 1u);
  ExpectPoint(copies[0]->points[0], 1, 0, 0, 1e-5);
  ExpectPoint(line->points[0], 0, 0, 0, 1e-5);
  EXPECT_EQ(line->state, kStatePicked);

  // No. 3: two copies of each picked object, at M and M x M (the first copy is picked as well).
  copies[0]->state = kStateShown;
  h().Expect(kTransformDialogId).SetText(kTransformCountEditId, "3").Ok();
  Command(4010);
  // The search starts after the first copy, which is still in the list. Had it stayed picked,
  // there would be four new objects instead of two.
  std::vector<CCurveObject*> more = PickedCopiesAfter(copies[0]);
  ASSERT_EQ(more.size(), 2u);
  ExpectPoint(more[0]->points[0], 1, 0, 0, 1e-5);
  ExpectPoint(more[1]->points[0], 2, 0, 0, 1e-5);
}

TEST_F(TransformDialogTest, OperationButtonsNeverLeaveNothingAndNeverSizeWithScale) {
  struct Step {
    int button;
    bool doubleClick;
  };
  // Each case starts with Move alone. A click on an operation that is off adds it, but a click on
  // one that is on leaves only that one: Size then Move goes from Move and Size to Move, not to
  // Size.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int operations;
  } cases[] = {
      {"add rotate", {{kTransformRotateButtonId, false}}, kTransformMove | kTransformRotate},
      {"a click on the only one", {{kTransformMoveButtonId, false}}, kTransformMove},
      {"a click on one that is on", {{kTransformSizeButtonId, false}, {kTransformMoveButtonId, false}}, kTransformMove},
      {"scale drops size", {{kTransformSizeButtonId, false}, {kTransformScaleButtonId, false}},
       kTransformMove | kTransformScale},
      {"size drops scale", {{kTransformScaleButtonId, false}, {kTransformSizeButtonId, false}},
       kTransformMove | kTransformSize},
      {"all three", {{kTransformSizeButtonId, false}, {kTransformRotateButtonId, false}},
       kTransformMove | kTransformSize | kTransformRotate},
      {"double click", {{kTransformRotateButtonId, false}, {kTransformScaleButtonId, true}}, kTransformScale},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // The dialog object outlives a run, so a fresh one keeps one case's operations from carrying
    // into the next.
    g_transformDialog.Reset();
    DialogScript& script = h().Expect(kTransformDialogId);
    for (const Step& s : t.steps) {
      if (s.doubleClick) script.DoubleClick(s.button);
      else script.Click(s.button);
    }
    int operations = 0;
    bool enabled[4] = {};
    script
        .Call([&](Dialog& d) {
          // Read while the dialog is still open, before Cancel ends it.
          operations = static_cast<CTransformDialog&>(d).operations;
          const int edits[4] = {kTransformMoveEditId, kTransformSizeEditId, kTransformScaleEditId,
                                kTransformRotateEditId};
          for (int i = 0; i < 4; ++i) enabled[i] = d.IsItemEnabled(edits[i]);
        })
        .Cancel();
    Command(5105);
    EXPECT_EQ(operations, t.operations);
    // The edits array follows the bit order of the mask: bit 0 move, 1 size, 2 scale, 3 rotate.
    // Move with scale must therefore enable edits 0 and 2 only.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(enabled[i], (t.operations >> i & 1) != 0) << i;
  }
}

TEST_F(TransformDialogTest, TheFourInstancesAndTheRunningFlagGoBackWithTheProgramState) {
  RunDialog<CTransformDialog, StateLayer::kTools>* instances[] = {&g_transformDialog, &g_copyTransformDialog,
                                                                  &g_curveTransformDialog, &g_surfaceTransformDialog};
  // Get makes the instance if there is none. The 7 differs from the initial 2, so a value that
  // survived the reset would show.
  for (auto* instance : instances) instance->Get().count = 7;
  g_transformToolRunning = 1;
  ResetProgramState();
  for (auto* instance : instances) {
    // Checked before Get is called again, since that call would create a new instance and hide one
    // that was not dropped.
    EXPECT_FALSE(*instance);
    EXPECT_EQ(instance->Get().count, 2);
  }
  EXPECT_EQ(g_transformToolRunning, 0);
}

}  // namespace
