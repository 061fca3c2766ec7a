// Move, Size, Flip and Roll dragged in a top view of the running program (ten pixels per unit, the
// origin at pixel (250, 250), grid step 0.5, fine snap step 0.05), their undo, Object Axis and the
// routine that applies a matrix to the picked objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "platform/messages.h"
#include "tools/input/input_view_fixture.h"
#include "tools/transforms/transform_tool.h"
#include "view/draw_context.h"

namespace {

constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

class TransformToolTest : public InputViewTest {
 protected:
  CTransformTool* Tool() { return dynamic_cast<CTransformTool*>(g_baseTool.get()); }
  Pixel Origin() { return {250, 250}; }
};

TEST_F(TransformToolTest, AMoveDragMovesThePickedCurveAndUndoTakesTheDragThenTheCurveBack) {
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(Status(), "<World Origin> Moving");
  EXPECT_EQ(g_transformToolRunning, 1);
  Mouse().Drag({Origin(), {281, 254}});
  ExpectPoint(line->points[0], 3.1, 0, 0);
  ExpectPoint(line->points[2], 5.1, 0, 0);
  EXPECT_EQ(Status().rfind("<World Origin> Moving...   X 3.1   Y 0   Z 0    <--    X 3.1   Y 0   Z 0", 0), 0u)
      << Status();
  EXPECT_EQ(g_drawContext.dragging, 0);

  Command(kUndo);
  ExpectPoint(line->points[0], 0, 0, 0);
  EXPECT_EQ(line->state, kStatePicked);
  Command(kUndo);
  EXPECT_LT(line->state, 0);  // the creation is taken back
  Command(kRedo);
  EXPECT_EQ(line->state, kStatePicked);
}

TEST_F(TransformToolTest, MovesOfOneDragMakeOneStepAndARepeatedDeltaChangesNothing) {
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  for (int x : {260, 270, 281}) {
    mouse.Move({x, 250});
    app->RunUntilIdle();
  }
  const size_t statuses = shell->statusTexts.size();
  const int undoIndex = CurrentUndoModel()->undoIndex;
  mouse.Move({281, 251});  // the same snapped delta
  app->RunUntilIdle();
  EXPECT_EQ(shell->statusTexts.size(), statuses);
  EXPECT_EQ(CurrentUndoModel()->undoIndex, undoIndex);
  mouse.Release({281, 251});
  app->RunUntilIdle();
  ExpectPoint(line->points[0], 3.1, 0, 0);
  Command(kUndo);  // one Undo takes the whole drag back
  ExpectPoint(line->points[0], 0, 0, 0);
  EXPECT_EQ(line->state, kStatePicked);
}

// One drag of each tool and button on the point (2, 1, 0) of a picked line.
struct DragCase {
  const char* name;
  int command;
  Button button;
  Pixel from, to;
  double x, y, z;
  const char* status;  // the head of the status line
};

TEST_F(TransformToolTest, EachToolAndButtonGivesItsTransform) {
  const double c = std::cos(Radians(3.1)), s = std::sin(Radians(3.1));
  // (2, 1, 0) about Y by 3.1 degrees, then about X by 2.
  const double c2 = std::cos(Radians(2)), s2 = std::sin(Radians(2));
  const Vec3 fy(static_cast<float>(2 * c), 1.0f, static_cast<float>(-2 * s));
  const Vec3 fx(fy.x, static_cast<float>(fy.y * c2 - fy.z * s2), static_cast<float>(fy.y * s2 + fy.z * c2));
  const DragCase cases[] = {
      // Move right drag: in the view's plane, both axes at once.
      {"move right", 5000, Button::kRight, {250, 250}, {281, 230}, 5.1, 3.0, 0, "<World Origin> Moving...   X 3.1   Y 2"},
      // Size left from (5, 0) to (7.5, 0): uniform 1.5.
      {"size left", 5001, Button::kLeft, {300, 250}, {325, 250}, 3.0, 1.5, 0, "<World Origin> Sizing...   X 1.5   Y 1.5"},
      // Size right: along the drag's axis only.
      {"size right", 5001, Button::kRight, {300, 250}, {325, 250}, 3.0, 1.0, 0, "<World Origin> Sizing...   X 1.5   Y 1   Z 1"},
      // Size from closer to the origin than a grid step: no change.
      {"size near", 5001, Button::kLeft, {253, 250}, {290, 250}, 2.0, 1.0, 0, "<World Origin> Sizing...   X 1   Y 1"},
      // Size down to the origin: flat, a factor of 0.
      {"size flat", 5001, Button::kLeft, {300, 250}, {250, 250}, 0, 0, 0, "<World Origin> Sizing...   X 0   Y 0"},
      // Flip left along x by 3.1: 3.1 degrees about Y.
      {"flip left", 5002, Button::kLeft, {250, 250}, {281, 250}, 2 * c, 1.0, -2 * s, "<World Origin> Flipping...   Y   3.1"},
      // Flip right in the view's plane by (3.1, -2): 3.1 degrees about Y, then 2 about X.
      {"flip right", 5002, Button::kRight, {250, 250}, {281, 270}, fx.x, fx.y, fx.z, "<World Origin> Flipping...   Y  3.1   X  2"},
      // Roll left to the right above the origin: 3.1 degrees clockwise about Z.
      {"roll left", 5003, Button::kLeft, {250, 200}, {281, 200}, 2 * c + s, -2 * s + c, 0, "<World Origin> Rolling...   Z   -3.1"},
      // Roll right: as left.
      {"roll right", 5003, Button::kRight, {250, 200}, {281, 200}, 2 * c + s, -2 * s + c, 0, "<World Origin> Rolling...   Z   -3.1"},
  };
  for (const DragCase& t : cases) {
    SCOPED_TRACE(t.name);
    CCurveObject* line = AddLine(Vec3(2, 1, 0), Vec3(4, 1, 0));
    Command(t.command);
    Mouse().Drag({t.from, t.to}, 0, t.button);
    ExpectPoint(line->points[0], t.x, t.y, t.z);
    EXPECT_EQ(Status().rfind(t.status, 0), 0u) << Status();
    EXPECT_EQ(g_drawContext.dragging, 0);
    // Frame A keeps unit axes, even when flattened.
    for (int row = 0; row < 3; ++row)
      EXPECT_NEAR(std::hypot(line->axisFrame[4 * row], line->axisFrame[4 * row + 1], line->axisFrame[4 * row + 2]), 1.0,
                  1e-5);
    Command(kUndo);
    ExpectPoint(line->points[0], 2, 1, 0);
    Command(kUndo);
    ASSERT_LT(line->state, 0);
  }
}

TEST_F(TransformToolTest, UnpickedObjectsMoveOnlyTheirPickedPointsAndHiddenOrLockedLayersStay) {
  CCurveObject* picked = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  CCurveObject* cvs = AddLine(Vec3(0, 2, 0), Vec3(2, 2, 0));
  cvs->state = kStateShown;
  cvs->cvsHidden = 0;
  cvs->pickFlags[2] = 1;
  CCurveObject* hidden = AddLine(Vec3(0, 4, 0), Vec3(2, 4, 0));
  hidden->layer = 3;
  CCurveObject* locked = AddLine(Vec3(0, 6, 0), Vec3(2, 6, 0));
  locked->layer = 4;
  g_layerTable[3].visible = 0;
  g_layerTable[4].editable = 0;
  Command(5000);
  Mouse().Drag({Origin(), {260, 250}});
  ExpectPoint(picked->points[0], 1, 0, 0);
  ExpectPoint(cvs->points[0], 0, 2, 0);
  ExpectPoint(cvs->points[2], 3, 2, 0);
  ExpectPoint(hidden->points[0], 0, 4, 0);
  ExpectPoint(locked->points[0], 0, 6, 0);
}

TEST_F(TransformToolTest, OnlyTheReleaseOfTheDragsOwnButtonEndsIt) {
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  mouse.Move({260, 250});
  app->RunUntilIdle();
  // The other button's press and release during the drag are ignored.
  mouse.Press({260, 250}, 0, Button::kRight);
  mouse.Release({260, 250}, 0, Button::kRight);
  app->RunUntilIdle();
  EXPECT_EQ(Tool()->drag.Button(), 1);
  mouse.Move({270, 250});
  app->RunUntilIdle();
  ExpectPoint(line->points[0], 2, 0, 0);
  mouse.Release({270, 250});
  app->RunUntilIdle();
  EXPECT_EQ(Tool()->drag.Button(), 0);
  Command(kUndo);  // still one step
  ExpectPoint(line->points[0], 0, 0, 0);
}

// In wire frame the feedback draws the moved objects too, in the feedback pen, where they go.
TEST_F(TransformToolTest, WireFrameFeedbackDrawsThePickedObjectsWhereTheyGo) {
  AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  std::vector<RecordedPrimitive> drawn;
  SetPrimitiveRecorder(&drawn);
  mouse.Move({281, 250});
  app->RunUntilIdle();
  SetPrimitiveRecorder(nullptr);
  const bool curveDrawn = std::any_of(drawn.begin(), drawn.end(), [](const RecordedPrimitive& p) {
    return p.penColour == 0xFF0000u && p.vertices.size() > 2 &&
           std::all_of(p.vertices.begin(), p.vertices.end(), [](Vec3 v) { return v.x > 3.0f && v.x < 5.2f; });
  });
  EXPECT_TRUE(curveDrawn);
  mouse.Release({281, 250});
  app->RunUntilIdle();
}

// The kit's drag rules, each shown with Move.
TEST_F(TransformToolTest, UndoMidDragEndsTheDragFirstSoTheStepBeforeItIsKept) {
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  mouse.Move({270, 250});
  app->RunUntilIdle();
  Command(kUndo);  // Ctrl+Z with the button held
  ExpectPoint(line->points[0], 0, 0, 0);
  EXPECT_EQ(g_drawContext.dragging, 0);
  mouse.Move({290, 250});  // the drag is over: nothing moves
  app->RunUntilIdle();
  mouse.Release({290, 250});
  app->RunUntilIdle();
  ExpectPoint(line->points[0], 0, 0, 0);
  EXPECT_EQ(line->state, kStatePicked);  // the creation before the drag is still there
  Command(kUndo);
  EXPECT_LT(line->state, 0);
}

TEST_F(TransformToolTest, AToolReplacedMidDragLeavesNoDraggingFlag) {
  AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  mouse.Move({270, 250});
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 1);
  Command(3600);  // Space: Pick
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(g_transformToolRunning, 0);
}

TEST_F(TransformToolTest, AReleaseWithTabHeldEndsTheDragAndTheNextDragWorks) {
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(2, 0, 0));
  Command(5000);
  ViewDriver mouse = Mouse();
  mouse.Press(Origin());
  app->RunUntilIdle();
  mouse.Move({270, 250});
  app->RunUntilIdle();
  mouse.KeyDown(kVkTab);
  app->RunUntilIdle();
  mouse.Release({270, 250});
  app->RunUntilIdle();
  mouse.KeyUp(kVkTab);
  app->RunUntilIdle();
  EXPECT_EQ(Tool()->drag.Button(), 0);
  EXPECT_EQ(g_drawContext.dragging, 0);
  ExpectPoint(line->points[0], 2, 0, 0);
  mouse.Drag({{270, 250}, {280, 250}});
  ExpectPoint(line->points[0], 3, 0, 0);
}

TEST_F(TransformToolTest, ObjectAxisReachesASizeToolMadeRightAfterAMove) {
  CCurveObject* a = AddLine(Vec3(1, 0, 0), Vec3(3, 0, 0));
  a->axisFrame[12] = 2;  // its frame at (2, 0, 0)
  CCurveObject* b = AddLine(Vec3(0, 3, 0), Vec3(0, 5, 0));
  b->axisFrame[13] = 4;  // at (0, 4, 0)
  Command(5000);
  Command(5001);
  app->RunUntilIdle();
  EXPECT_EQ(g_transformToolRunning, 1);
  Command(5010);
  EXPECT_EQ(g_transformReference, 2);
  EXPECT_EQ(Tool()->reference, 1);
  Mouse().Drag({{300, 250}, {325, 250}});  // uniform 1.5
  EXPECT_EQ(Status().rfind("<Object Axis> Sizing...", 0), 0u) << Status();
  ExpectPoint(a->points[0], 0.5, 0, 0);
  ExpectPoint(a->points[2], 3.5, 0, 0);
  ExpectPoint(b->points[0], 0, 2.5, 0);
  ExpectPoint(b->points[2], 0, 5.5, 0);
  Command(5010);
  EXPECT_EQ(g_transformReference, 0);
  EXPECT_EQ(Tool()->reference, 0);
}

// Object Axis names the new reference on the status line at once, for each of the four tools.
TEST_F(TransformToolTest, ObjectAxisShowsTheNewReferenceAtOnce) {
  struct Case {
    int command;
    const char* name;
  };
  for (const Case& c : {Case{5000, "Moving"}, Case{5001, "Sizing"}, Case{5002, "Flipping"}, Case{5003, "Rolling"}}) {
    SCOPED_TRACE(c.name);
    Command(c.command);
    app->RunUntilIdle();
    EXPECT_EQ(Status(), std::string("<World Origin> ") + c.name);
    Command(5010);
    EXPECT_EQ(Status(), std::string("<Object Axis> ") + c.name);
    Command(5010);
    EXPECT_EQ(Status(), std::string("<World Origin> ") + c.name);
  }
}

TEST_F(TransformToolTest, WithObjectAxisARotatedFrameRollsItsObjectAboutItsOwnAxes) {
  CCurveObject* line = AddLine(Vec3(2, 1, 0), Vec3(4, 1, 0));
  // Frame A turned 90 degrees about X: its z axis is world -Y.
  line->axisFrame[5] = 0;
  line->axisFrame[6] = 1;
  line->axisFrame[9] = -1;
  line->axisFrame[10] = 0;
  Command(5010);
  Command(5003);
  EXPECT_EQ(Status(), "<Object Axis> Rolling");
  Mouse().Drag({{250, 200}, {281, 200}});  // -3.1 degrees about the frame's z
  const double c = std::cos(Radians(-3.1)), s = std::sin(Radians(-3.1));
  // (2, 1, 0) in the frame is (2, 0, -1); turned about z and back: about world -Y.
  ExpectPoint(line->points[0], 2 * c, 1, 2 * s);
}

// --- The matrix routine alone

TEST_F(TransformToolTest, CopiesTakeTheMatrixToThePowerOfTheirNumber) {
  // Picked objects on a hidden and on a locked layer are neither moved nor copied.
  CCurveObject* hidden = AddLine(Vec3(0, 4, 0), Vec3(1, 4, 0));
  hidden->layer = 3;
  CCurveObject* locked = AddLine(Vec3(0, 6, 0), Vec3(1, 6, 0));
  locked->layer = 4;
  g_layerTable[3].visible = 0;
  g_layerTable[4].editable = 0;
  CCurveObject* line = AddLine(Vec3(0, 0, 0), Vec3(1, 0, 0));
  Matrix4 m = kIdentityMatrix;
  m[12] = 2;
  struct {
    int copies;
    int made;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.copies);
    CSceneObject* last = *g_listCell;
    while (last->next) last = last->next;
    ApplyTransformToPicked(0, m, t.copies);
    int made = 0;
    for (CSceneObject* o = last->next; o; o = o->next, ++made) {
      auto* copy = static_cast<CCurveObject*>(o);
      ExpectPoint(copy->points[0], 2.0 * (made + 1), 0, 0);
      EXPECT_EQ(copy->state, kStatePicked);
    }
    EXPECT_EQ(made, t.made);
    ExpectPoint(line->points[0], 0, 0, 0);
    // The copies are unpicked again so that the next case copies only the line.
    for (CSceneObject* o = last->next; o; o = o->next) o->state = kStateShown;
  }
}

TEST_F(TransformToolTest, EulerRotationTurnsAboutZThenYThenX) {
  const float a = static_cast<float>(Radians(90));
  Matrix4 m = EulerRotation(a, a, 0);  // y first, then x
  Vec3 p = TransformPoint(Vec3(1, 0, 0), m);
  // (1, 0, 0) about y by 90: (0, 0, -1); about x by 90: (0, 1, 0).
  ExpectPoint(p, 0, 1, 0);
  ExpectPoint(TransformPoint(Vec3(1, 0, 0), EulerRotation(0, 0, a)), 0, 1, 0);
}

}  // namespace
