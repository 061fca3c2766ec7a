// The deformation tool base in a front view of the running program: what a drag decides and
// collects, the live deformation, the tool's own Undo and Redo, the commit as one model step, the
// rigid followers, and the faults of the dragging flag, the redo amount and Scaled Taper's limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/layer_table.h"
#include "app/settings.h"
#include "platform/canvas.h"
#include "deform_view_fixture.h"
#include "tools/deform/deform_tools.h"
#include "tools/input/pick_tools.h"

namespace {

constexpr int kBend = 6000, kTaper = 6002, kScaledTaper = 6004, kSkew = 6006, kTwist = 6008;
constexpr int kPick = 3600, kUndo = 57643, kRedo = 57644;

float MaxDistanceMoved(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  float most = 0.0f;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    most = std::max({most, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y), std::fabs(a[i].z - b[i].z)});
  return most;
}

bool AllFinite(const std::vector<Vec3>& points) {
  for (const Vec3& p : points)
    if (!IsFiniteVec3(p)) return false;
  return true;
}

float Distance(Vec3 a, Vec3 b) {
  const Vec3 d = SubtractVec3(a, b);
  return std::sqrt(DotVec3(d, d));
}

class DeformToolTest : public DeformViewTest {};

TEST_F(DeformToolTest, AVerticalDragInTheFrontViewBendsAlongZAcrossX) {
  CCurveObject* curve = AddCurve(Row(11, -5.0f, 1.0f));
  const std::vector<Vec3> before = PointsOf(*curve);
  Command(kBend);
  ASSERT_NE(Tool(), nullptr);
  EXPECT_EQ(ActiveToolCommandId(), kBend);
  EXPECT_EQ(LastStatus(), "Bending...          0");
  EXPECT_EQ(Tool()->axisA, -1);

  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 3));
  CDeformTool* tool = Tool();
  EXPECT_EQ(tool->axisA, 2);
  EXPECT_EQ(tool->axisB, 0);
  EXPECT_EQ(tool->axisC, 1);
  EXPECT_EQ(tool->sign, 1);
  // g = 0.5 / 0.5: a drag of 3 units along Z gives 3 x 0.0005.
  EXPECT_NEAR(tool->amount, 0.0015, 1e-6);
  EXPECT_EQ(LastStatus(), "Bending...     0.0015");
  const std::vector<Vec3> after = PointsOf(*curve);
  // The point on the plane x = 0 stays; the ends bend upwards, both alike.
  EXPECT_TRUE(Near(after[5], before[5]));
  EXPECT_GT(after[0].z, 0.01f);
  EXPECT_NEAR(after[0].z, after[10].z, 1e-5);
  EXPECT_EQ(g_drawContext.dragging, 0);
}

TEST_F(DeformToolTest, AHorizontalDragTakesTheDragAxisAndTheOtherSign) {
  AddCurve(Row(3, 0.0f, 0.0f, -2.0f));
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(3, 0, 0));
  EXPECT_EQ(Tool()->axisA, 0);
  EXPECT_EQ(Tool()->axisB, 2);
  EXPECT_EQ(Tool()->sign, -1);
}

struct AmountCase {
  int command;
  float zoom;     // 2: grid step 0.1 (g = 5); 40: grid step 0.005 (g = 100)
  float drag;     // along Z, units
  double perUnit;
};

TEST_F(DeformToolTest, TheAmountPerUnitOfDragFollowsTheGridStep) {
  const AmountCase cases[] = {
      {kBend, 2.0f, 2.0f, 0.0125}, {kTaper, 2.0f, 2.0f, 0.0125}, {kSkew, 2.0f, 2.0f, 0.125},
      {kTwist, 2.0f, 2.0f, 0.125}, {kBend, 40.0f, 0.5f, 0.05},   {kTaper, 40.0f, 0.5f, 0.05},
      {kSkew, 40.0f, 0.5f, 0.5},
  };
  AddCurve(Row(3, -1.0f, 1.0f));
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " zoom " << c.zoom);
    ShowFront(c.zoom);
    Command(c.command);
    DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, c.drag), 20);
    ASSERT_NE(Tool(), nullptr);
    EXPECT_NEAR(Tool()->amount / c.drag, c.perUnit, c.perUnit * 1e-4);
    // The next command commits this one; the curve starts afresh from what it became.
  }
}

// The pixels of a colour within `radius` pixels of a pixel.
int PixelsNear(const Canvas& canvas, Pixel at, int radius, uint32_t colour) {
  int n = 0;
  for (int y = at.y - radius; y <= at.y + radius; ++y)
    for (int x = at.x - radius; x <= at.x + radius; ++x) n += canvas.Pixel(x, y) == colour;
  return n;
}

TEST_F(DeformToolTest, TheBentObjectShowsAsFeedbackWhileDraggedAndDrawnWhenReleased) {
  ShowFront(2.0f);  // 20 pixels a unit, g = 5
  CCurveObject* curve = AddCurve(Row(21, -5.0f, 0.5f));
  Command(kBend);
  RedrawAllViews();
  app->RunUntilIdle();
  const Canvas& canvas = *view->GetCanvas();
  const uint32_t feedback = 0xFF0000;
  ASSERT_EQ(canvas.CountPixels(feedback), 0u);
  ViewDriver mouse = In(view);
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  for (float z = 1.0f; z <= 8.0f; z += 1.0f) {
    mouse.Move(mouse.At(Vec3(0, 0, z)));
    app->RunUntilIdle();
  }
  ASSERT_NEAR(Tool()->amount, 0.1, 1e-5);
  // The ends rose by (1 - cos 0.5) / 0.1, 24 pixels: the feedback shows the curve there.
  const Vec3 end = curve->points[20];
  ASSERT_GT(end.z, 1.2f);
  EXPECT_GT(PixelsNear(canvas, mouse.At(end), 2, feedback), 0);
  EXPECT_GT(canvas.CountPixels(feedback), 300u);
  mouse.Release(mouse.At(Vec3(0, 0, 8)));
  app->RunUntilIdle();
  EXPECT_EQ(canvas.CountPixels(feedback), 0u);
  EXPECT_GT(PixelsNear(canvas, mouse.At(end), 2, g_settings.ColorPick), 0);
}

TEST_F(DeformToolTest, AClickOrADragInsideTheTentativeZoneDecidesNothingAndClearsTheDraggingFlag) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  const std::vector<Vec3> before = PointsOf(*curve);
  Command(kBend);
  In(view).Click(Vec3(0, 0, 0));
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(Tool()->axisA, -1);
  // Less than two grid steps (1 unit) from the press.
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 0.8f), 8);
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(Tool()->axisA, -1);
  EXPECT_EQ(Tool()->amount, 0.0f);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), before));
}

TEST_F(DeformToolTest, PickDuringADragCommitsTheDeformationAndClearsTheDraggingFlag) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  ViewDriver mouse = In(view);
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  for (float z = 0.5f; z <= 3.0f; z += 0.5f) {
    mouse.Move(mouse.At(Vec3(0, 0, z)));
    app->RunUntilIdle();
  }
  EXPECT_EQ(g_drawContext.dragging, 1);
  const std::vector<Vec3> bent = PointsOf(*curve);
  Command(kPick);  // Space
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_EQ(ActiveToolCommandId(), kPick);
  EXPECT_EQ(EntriesInCurrentStep(), 1);
  mouse.Release(mouse.At(Vec3(0, 0, 3)));
  app->RunUntilIdle();
  EXPECT_TRUE(SamePoints(PointsOf(*curve), bent));
}

TEST_F(DeformToolTest, TheToolsUndoAndRedoSwitchTheDeformationAndPickCommitsOneStep) {
  CCurveObject* curve = AddCurve(Row(9, -4.0f, 1.0f));
  const std::vector<Vec3> original = PointsOf(*curve);
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 4));
  const std::vector<Vec3> bent = PointsOf(*curve);
  ASSERT_GT(MaxDistanceMoved(bent, original), 0.01f);
  const RingState ring = Ring();

  Command(kUndo);
  EXPECT_EQ(LastStatus(), "Deforming has been UN-done!");
  EXPECT_TRUE(SamePoints(PointsOf(*curve), original, 0.0f));
  EXPECT_TRUE(Ring() == ring);
  Command(kRedo);
  EXPECT_EQ(LastStatus(), "Deforming has been RE-done!");
  EXPECT_TRUE(SamePoints(PointsOf(*curve), bent, 0.0f));
  EXPECT_TRUE(Ring() == ring);

  Command(kPick);
  EXPECT_EQ(EntriesInCurrentStep(), 1);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), bent, 0.0f));
  Command(kUndo);  // the model's, now that Pick is active
  EXPECT_TRUE(SamePoints(PointsOf(*curve), original, 0.0f));
  Command(kRedo);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), bent, 0.0f));
}

TEST_F(DeformToolTest, ReplacingTheToolAfterItsUndoRecordsNothing) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  const std::vector<Vec3> original = PointsOf(*curve);
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 3));
  Command(kUndo);
  const RingState ring = Ring();
  Command(kPick);
  EXPECT_TRUE(Ring() == ring);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), original, 0.0f));
}

TEST_F(DeformToolTest, UndoPressedMidDragKeepsTheDragAndThenTakesItBack) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  const std::vector<Vec3> original = PointsOf(*curve);
  Command(kBend);
  ViewDriver mouse = In(view);
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  for (float z = 0.5f; z <= 3.0f; z += 0.5f) {
    mouse.Move(mouse.At(Vec3(0, 0, z)));
    app->RunUntilIdle();
  }
  const float reached = Tool()->amount;
  ASSERT_NE(reached, 0.0f);
  Command(kUndo);
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_FALSE(Tool()->drag.Running());
  EXPECT_TRUE(SamePoints(PointsOf(*curve), original, 0.0f));
  Command(kRedo);
  EXPECT_EQ(Tool()->amount, reached);
}

TEST_F(DeformToolTest, ADragReleasedWithTabHeldEndsAsItsReleaseAndTheNextDragAddsToIt) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  ViewDriver mouse = In(view);
  mouse.Press(mouse.At(Vec3(0, 0, 0)));
  app->RunUntilIdle();
  for (float z = 0.5f; z <= 2.0f; z += 0.5f) {
    mouse.Move(mouse.At(Vec3(0, 0, z)));
    app->RunUntilIdle();
  }
  mouse.KeyDown(kVkTab);
  app->RunUntilIdle();
  mouse.Release(mouse.At(Vec3(0, 0, 2)));
  mouse.KeyUp(kVkTab);
  app->RunUntilIdle();
  EXPECT_EQ(g_drawContext.dragging, 0);
  EXPECT_FALSE(Tool()->drag.Running());
  const float first = Tool()->amount;
  EXPECT_NEAR(first, 0.001, 1e-6);
  const std::vector<Vec3> bent = PointsOf(*curve);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 2));
  EXPECT_NEAR(Tool()->amount, 2 * first, 1e-6);
  EXPECT_GT(MaxDistanceMoved(PointsOf(*curve), bent), 0.0f);
}

// Undo, a new drag, then Redo: the new drag's deformation stays (it used to be replaced by the
// undone one).
TEST_F(DeformToolTest, RedoAfterANewDragKeepsTheNewDeformation) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 4));
  Command(kUndo);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 2));
  const float second = Tool()->amount;
  const std::vector<Vec3> shape = PointsOf(*curve);
  EXPECT_NEAR(second, 0.001, 1e-6);
  Command(kRedo);
  EXPECT_EQ(Tool()->amount, second);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), shape, 0.0f));
  // Undo and Redo now toggle the new amount.
  Command(kUndo);
  Command(kRedo);
  EXPECT_EQ(Tool()->amount, second);
}

TEST_F(DeformToolTest, ASecondDragAddsToTheAmountAlongTheDragAxisOnly) {
  AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 2));
  const float first = Tool()->amount;
  EXPECT_NEAR(first, 0.001, 1e-6);
  // Up 1 and across 3: only the 1 along Z counts.
  DragFromTo(Vec3(-1, 0, 1), Vec3(2, 0, 2));
  EXPECT_NEAR(Tool()->amount, first + 0.0005, 1e-6);
  EXPECT_EQ(Tool()->axisA, 2);
}

TEST_F(DeformToolTest, InAViewWhoseDepthIsTheDragAxisNothingMoreDeforms) {
  CCurveObject* curve = AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 2));
  const float amount = Tool()->amount;
  const std::vector<Vec3> shape = PointsOf(*curve);
  view->SetStandardView(3);  // top: Z in depth
  view->Redraw();
  app->RunUntilIdle();
  DragFromTo(Vec3(0, 0, 0), Vec3(2, 2, 0));
  EXPECT_EQ(Tool()->amount, amount);
  EXPECT_EQ(Tool()->axisA, 2);
  EXPECT_TRUE(SamePoints(PointsOf(*curve), shape, 0.0f));
}

TEST_F(DeformToolTest, PickedCvsOfAnUnpickedObjectMoveAloneAndHiddenLayersStayOut) {
  CCurveObject* cvs = AddCurve(Row(5, -2.0f, 1.0f, 1.0f));
  cvs->state = kStateShown;
  cvs->pickFlags[0] = 1;
  cvs->pickFlags[4] = 1;
  CCurveObject* hidden = AddCurve(Row(5, -2.0f, 1.0f, 2.0f));
  hidden->layer = 1;
  g_layerTable[1].visible = 0;
  CCurveObject* locked = AddCurve(Row(5, -2.0f, 1.0f, 3.0f));
  locked->layer = 2;
  g_layerTable[2].editable = 0;
  CCurveObject* untouched = AddCurve(Row(5, -2.0f, 1.0f, 4.0f));
  untouched->state = kStateShown;
  const std::vector<Vec3> cvsBefore = PointsOf(*cvs), hiddenBefore = PointsOf(*hidden),
                          lockedBefore = PointsOf(*locked), untouchedBefore = PointsOf(*untouched);
  Command(kSkew);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 2));
  ASSERT_NEAR(Tool()->amount, 0.01, 1e-6);  // z += 0.01 x
  const std::vector<Vec3> cvsAfter = PointsOf(*cvs);
  EXPECT_TRUE(Near(cvsAfter[0], Vec3(-2, 0, 1 - 0.02f)));
  EXPECT_TRUE(Near(cvsAfter[4], Vec3(2, 0, 1 + 0.02f)));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(Near(cvsAfter[i], cvsBefore[i], 0.0f)) << i;
  EXPECT_TRUE(SamePoints(PointsOf(*hidden), hiddenBefore, 0.0f));
  EXPECT_TRUE(Near(PointsOf(*locked)[4], Vec3(2, 0, 3.02f)));
  EXPECT_TRUE(SamePoints(PointsOf(*untouched), untouchedBefore, 0.0f));
  // The commit keeps the objects that gave something: the CVs' curve and the locked one.
  Command(kPick);
  EXPECT_EQ(EntriesInCurrentStep(), 2);
}

TEST_F(DeformToolTest, ANonDeformablePickedSurfaceKeepsItsShapeAndFollowsItsFrameA) {
  auto net = std::make_unique<CSurfaceObject>();
  std::vector<Vec3> local;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) local.emplace_back(0.5f * static_cast<float>(r), 0.0f, 0.5f * static_cast<float>(c));
  const Vec3 origin(3, 0, 0);
  std::vector<Vec3> world;
  for (const Vec3& p : local) world.push_back(AddVec3(p, origin));
  net->SetPoints(static_cast<int64_t>(world.size()), world.data());
  net->rows = 3;
  net->cols = 3;
  CSurfaceObject* surface = AddNewObject(std::move(net));
  surface->nonDeformable = 1;
  surface->axisFrame[12] = origin.x;
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 8), 16);
  const double k = Tool()->amount;
  ASSERT_GT(k, 0.003);
  // Frame A went where the bend takes its origin, turned by k x 3 towards +Z.
  const Matrix4& frame = surface->axisFrame;
  const double theta = k * 3.0;
  EXPECT_NEAR(frame[12], std::sin(theta) / k, 1e-4);
  EXPECT_NEAR(frame[14], (1 - std::cos(theta)) / k, 1e-4);
  EXPECT_NEAR(frame[0], std::cos(theta), 1e-5);
  EXPECT_NEAR(frame[2], std::sin(theta), 1e-5);
  // The net rides on it unbent: each point is its local point in the moved frame.
  for (size_t i = 0; i < local.size(); ++i)
    EXPECT_TRUE(Near(surface->points[static_cast<int64_t>(i)], TransformPoint(local[i], frame))) << i;
  EXPECT_NEAR(Distance(surface->points[0], surface->points[8]), Distance(world[0], world[8]), 1e-5);
}

TEST_F(DeformToolTest, TheMembersOfANonDeformablePickedGroupFollowTheGroupsFrameA) {
  auto group = std::make_unique<CGroupObject>();
  const Vec3 origin(2, 0, 0);
  auto* a = MakeLine(Vec3(2, 0, 0), Vec3(3, 0, 0));
  auto* b = MakeLine(Vec3(2, 0, 0.5f), Vec3(2, 0, 1.5f));
  b->axisFrame[12] = 2.0f;
  group->AppendChild(a);
  group->AppendChild(b);
  CGroupObject* g = AddNewObject(std::move(group));
  g->nonDeformable = 1;
  g->axisFrame[12] = origin.x;
  const std::vector<Vec3> aLocal = {Vec3(0, 0, 0), Vec3(0.5f, 0, 0), Vec3(1, 0, 0)};
  const std::vector<Vec3> bLocal = {Vec3(0, 0, 0.5f), Vec3(0, 0, 1), Vec3(0, 0, 1.5f)};
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 8), 16);
  ASSERT_GT(Tool()->amount, 0.003f);
  const Matrix4& frame = g->axisFrame;
  EXPECT_GT(frame[14], 0.001f);  // the group's frame moved
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Near(a->points[i], TransformPoint(aLocal[i], frame))) << i;
    EXPECT_TRUE(Near(b->points[i], TransformPoint(bLocal[i], frame))) << i;
  }
  // A member's own frame rides along the same way.
  EXPECT_TRUE(Near(CDeformTool::FrameOrigin(b->axisFrame), TransformPoint(Vec3(), frame)));
  EXPECT_NEAR(b->axisFrame[0], frame[0], 1e-5);
}

// Scaled Taper with a grid step of 0.01 (g = 50): 1.25 per unit, so a drag of 0.8 units down
// reaches k = -1 and the power of 1 + k leaves the numbers; the amount stays where the shape is
// still one.
TEST_F(DeformToolTest, ScaledTaperKeepsTheLastAmountWhoseShapeIsFinite) {
  CCurveObject* curve = AddCurve({Vec3(-1, 0, 0.5f), Vec3(0.5f, 0, 0.5f), Vec3(1, 0, 0.5f)});
  ShowFront(20.0f);
  ASSERT_FLOAT_EQ(view->gridStep, 0.01f);
  Command(kScaledTaper);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, -1.1f), 22);
  const float k = Tool()->amount;
  EXPECT_GT(k, -1.0f);
  EXPECT_LT(k, -0.9f);
  EXPECT_TRUE(AllFinite(PointsOf(*curve)));
  char status[64];
  std::snprintf(status, sizeof status, "Scaled Tapering...   %8.7g", static_cast<double>(k));
  EXPECT_EQ(LastStatus(), status);
  Command(kPick);
  EXPECT_TRUE(AllFinite(PointsOf(*curve)));
}

// Far out along B, (1 + k) to the power q[b] overflows a float (k = 5, q[b] = 50).
TEST_F(DeformToolTest, ScaledTaperStopsBeforeAPointOverflows) {
  CCurveObject* curve = AddCurve({Vec3(0, 0, 0), Vec3(50, 0, 0), Vec3(50, 0, 1)});
  ShowFront(20.0f);
  Command(kScaledTaper);
  for (int i = 0; i < 3; ++i) DragFromTo(Vec3(0, 0, -1), Vec3(0, 0, 1), 20);  // k up to 7.5
  const float k = Tool()->amount;
  EXPECT_GT(k, 4.0f);
  EXPECT_LT(k, 5.0f);
  EXPECT_TRUE(AllFinite(PointsOf(*curve)));
  // At k = 5, (1 + k)^50 times the height 1 would be 8e38.
  EXPECT_GT(curve->points[2].z, 1e37f);
}

TEST_F(DeformToolTest, ClosingTheDesignWhileBendIsActiveLeavesNothingBehind) {
  AddCurve(Row(5, -2.0f, 1.0f));
  Command(kBend);
  DragFromTo(Vec3(0, 0, 0), Vec3(0, 0, 3));
  app->backend.messageBoxAnswers.push_back(kIdNo);  // do not save the changes
  Close(view);
  EXPECT_EQ(dynamic_cast<CDeformTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(g_drawContext.dragging, 0);
  // A new design starts with a Pick tool and an empty list.
  COrvaView* next = NewDesign();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(g_objectListHead, nullptr);
}

}  // namespace
