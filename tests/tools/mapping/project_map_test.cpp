// Project Map in a view of the running program: the command's dialog, the pick of the target, the
// heights the items take on curve and surface targets, frames and kept sections that tilt with the
// target, whole moves of non-deformable objects, Undo, and targets and keys that give nothing to
// evaluate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mapping_fixture.h"
#include "model/jewel_object.h"
#include "tools/input/pick_tools.h"
#include "tools/mapping/mapping_commands.h"
#include "tools/mapping/project_map.h"

namespace {

constexpr float kSlope = 0.5f;

// The target z = 0.5 x from x = -6 to 6 (in the plane y = 0), as a curve or a flat net.
CSceneObject* AddSlopedTarget(bool surface) {
  if (!surface) return AddCurve({Vec3(-6, 0, -3), Vec3(0, 0, 0), Vec3(6, 0, 3)});
  return AddSurface(4, 4, [](int i, int j) {
    const float x = -6.0f + 4.0f * static_cast<float>(j);
    return Vec3(x, -6.0f + 4.0f * static_cast<float>(i), kSlope * x);
  });
}

bool Posted(const RecordingShellHost& shell, int id) {
  return std::find(shell.postedCommands.begin(), shell.postedCommands.end(), id) != shell.postedCommands.end();
}

class ProjectMapTest : public MappingViewTest {
 protected:
  void SetUp() override {
    MappingViewTest::SetUp();
    Turn(1);
  }
  // Project Map from the current view onto the target, straight down (Top).
  void Drop(CSceneObject* target, int justTouch, int reverse = 0, int keepSections = 0) {
    ProjectMapApply(target, reverse, justTouch, Vec3(0, 1, 0), keepSections);
    EXPECT_EQ(WaitCursorCount(), 0);
  }
};

}  // namespace

// The dialog answered by control id, the tool that waits for the target, a click on the target: the
// picked curve lies on (just touch) or keeps its height above (superimpose) the sloped target, a
// curve or a surface; one Undo takes the whole run back.
TEST_F(ProjectMapTest, TheDialogAndAClickOnTheTargetDropThePickedCurveOntoIt) {
  struct Case {
    bool surfaceTarget;
    int offsetRadio;  // 1506 superimpose, 1507 just touch
  };
  for (const Case& c : {Case{false, 1506}, Case{false, 1507}, Case{true, 1506}, Case{true, 1507}}) {
    SCOPED_TRACE(testing::Message() << "surface " << c.surfaceTarget << " radio " << c.offsetRadio);
    ResetObjectList();
    CSceneObject* target = AddSlopedTarget(c.surfaceTarget);
    const std::vector<Vec3> before = {Vec3(-2, 0, 4), Vec3(-1, 0, 4.5f), Vec3(0, 0, 4), Vec3(1, 0, 5), Vec3(2, 0, 4)};
    CCurveObject* source = AddCurve(before, kStatePicked);
    Show();
    app->dialogs.Expect(232).Click(1501).Click(c.offsetRadio).Ok();
    Command(kCmdProjectMap);
    ASSERT_NE(dynamic_cast<CProjectMapTool*>(GetTool(0)), nullptr);
    EXPECT_EQ(shell->statusTexts.back(), "Pick a curve or surface for projection mapping...");
    Mouse().Click(Vec3(5, 0, 2.5f));  // on the target, away from the source
    EXPECT_TRUE(Posted(*shell, 3600));
    EXPECT_EQ(WaitCursorCount(), 0);
    for (int k = 0; k < 5; ++k) {
      const Vec3 p = source->points[k];
      EXPECT_NEAR(p.x, before[k].x, 1e-4);
      EXPECT_NEAR(p.y, before[k].y, 1e-4);
      const float expected = kSlope * before[k].x + (c.offsetRadio == 1506 ? before[k].z : 0.0f);
      EXPECT_NEAR(p.z, expected, 1e-3) << k;
    }
    ASSERT_NE(target, nullptr);
    // The posted Pick command is the frame's; here the Pick tool is put back by hand, then Undo.
    ReturnToPickTool();
    Command(kCmdEditUndo);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(PointsDiffer(source->points[k], before[k])) << k;
  }
}

// Reverse on a target that folds under itself (three straight runs at heights 0, 0.75 and 2 over
// x = 0.5): 0 keeps the highest, 1 the lowest height found.
TEST_F(ProjectMapTest, ReverseKeepsTheHighestOrTheLowestHeightOfAFoldedTarget) {
  for (int reverse : {0, 1}) {
    ResetObjectList();
    CSceneObject* target = AddCurve({Vec3(-2, 0, 0), Vec3(2, 0, 0), Vec3(-2, 0, 2), Vec3(2, 0, 2)}, kStateShown, 0);
    CCurveObject* source = AddCurve({Vec3(0.5f, 0, 5), Vec3(0.6f, 0, 5)}, kStatePicked);
    Drop(target, 1, reverse);
    EXPECT_NEAR(source->points[0].z, reverse == 0 ? 2.0f : 0.0f, 1e-4) << reverse;
  }
}

// A ridge (-1, 0, 0), (0, 0, 1), (1, 0, 0): points near the top take the height of the run they lie
// over, not the line of the other run drawn past its end (both lie in one leaf of the index); the
// point where the two runs meet takes the top.
TEST_F(ProjectMapTest, APointTakesOnlyTheHeightsOfRunsItLiesOver) {
  CSceneObject* target = AddCurve({Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}, kStateShown, 0);
  CCurveObject* source = AddCurve({Vec3(-0.04f, 0, 3), Vec3(0, 0, 3), Vec3(0.04f, 0, 3)}, kStatePicked);
  Drop(target, 1);
  EXPECT_NEAR(source->points[0].z, 0.96f, 1e-4);
  EXPECT_NEAR(source->points[1].z, 1.0f, 1e-4);
  EXPECT_NEAR(source->points[2].z, 0.96f, 1e-4);
}

// A jewel dropped onto the sloped curve turns by atan(0.5) in the plane of x and z: its frame and
// its placement both lie along the target, its origin on it.
TEST_F(ProjectMapTest, AJewelIsTiltedByTheSlopeOfTheTarget) {
  CSceneObject* target = AddSlopedTarget(false);
  auto* jewel = new CJewelObject();
  jewel->placement = kIdentityMatrix;
  jewel->placement[14] = 4;
  jewel->axisFrame[14] = 4;
  LinkObject(jewel, 0, kStatePicked);
  Drop(target, 1);
  const float c = 1.0f / std::sqrt(1.0f + kSlope * kSlope), s = kSlope * c;
  for (const Matrix4* m : {&jewel->placement, &jewel->axisFrame}) {
    EXPECT_NEAR((*m)[0], c, 1e-4);
    EXPECT_NEAR((*m)[1], 0, 1e-4);
    EXPECT_NEAR((*m)[2], s, 1e-4);
    EXPECT_NEAR((*m)[8], -s, 1e-4);
    EXPECT_NEAR((*m)[10], c, 1e-4);
    EXPECT_NEAR((*m)[5], 1, 1e-4);
    EXPECT_NEAR((*m)[12], 0, 1e-4);
    EXPECT_NEAR((*m)[14], 0, 1e-4);
  }
}

// Keep surface sections: each row of the picked net moves as one piece, its centre onto the target,
// the distances between its points as they were.
TEST_F(ProjectMapTest, KeptSectionsKeepTheirShape) {
  CSceneObject* target = AddSlopedTarget(false);
  CSurfaceObject* net = AddSurface(
      3, 4,
      [](int i, int j) {
        const float x = static_cast<float>(j) - 1.5f;
        return Vec3(x, static_cast<float>(i) - 1.0f, 4.0f + 0.1f * x * x);
      },
      kStatePicked);
  const std::vector<Vec3> before = PointsOf(*net);
  Drop(target, 1, 0, 1);
  for (int i = 0; i < 3; ++i) {
    Vec3 centre;
    for (int j = 0; j < 4; ++j) {
      centre = AddVec3(centre, Vec3TimesScalar(net->NetPoint(i, j), 0.25f));
      for (int k = j + 1; k < 4; ++k)
        EXPECT_NEAR(Distance(net->NetPoint(i, j), net->NetPoint(i, k)), Distance(before[i * 4 + j], before[i * 4 + k]),
                    1e-4);
    }
    EXPECT_NEAR(centre.z, kSlope * centre.x, 1e-4) << i;
    EXPECT_NEAR(centre.y, static_cast<float>(i) - 1.0f, 1e-4);
    // The row turned with the target: its ends differ in height as the slope says.
    const Vec3 along = SubtractVec3(net->NetPoint(i, 3), net->NetPoint(i, 0));
    EXPECT_GT(along.z, 0.0f);
  }
}

// A picked non-deformable curve moves and tilts as a whole about its frame's origin.
TEST_F(ProjectMapTest, ANonDeformableCurveMovesWhole) {
  CSceneObject* target = AddSlopedTarget(false);
  CCurveObject* rod = AddCurve({Vec3(-2, 0, 4), Vec3(0, 0, 4.5f), Vec3(2, 0, 4)}, kStatePicked);
  rod->nonDeformable = 1;
  rod->axisFrame[14] = 4;
  Drop(target, 1);
  const float c = 1.0f / std::sqrt(1.0f + kSlope * kSlope), s = kSlope * c;
  EXPECT_NEAR(rod->points[2].x, 2 * c, 1e-4);
  EXPECT_NEAR(rod->points[2].z, 2 * s, 1e-4);
  EXPECT_NEAR(rod->points[0].x, -2 * c, 1e-4);
  EXPECT_NEAR(rod->points[0].z, -2 * s, 1e-4);
  EXPECT_NEAR(Distance(rod->points[1], Vec3(0, 0, 0)), 0.5f, 1e-4);
  EXPECT_NEAR(rod->axisFrame[14], 0, 1e-4);
}

// Targets too small for one patch: a one-point curve and an open one-row net have nothing to drop
// onto, and every item goes back where it was (none to the origin).
TEST_F(ProjectMapTest, TargetsWithoutAPatchLeaveEveryItemWhereItWas) {
  for (int kind = 0; kind < 2; ++kind) {
    ResetObjectList();
    CSceneObject* target = kind == 0 ? static_cast<CSceneObject*>(AddCurve({Vec3(1, 0, 0)}))
                                     : AddSurface(1, 5, [](int, int j) { return Vec3(static_cast<float>(j), 0, 0); });
    const std::vector<Vec3> before = {Vec3(-1, 0, 3), Vec3(0, 0, 3), Vec3(1, 0, 3)};
    CCurveObject* source = AddCurve(before, kStatePicked);
    Drop(target, 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(source->points[k].x, before[k].x, 1e-5) << kind;
      EXPECT_NEAR(source->points[k].z, before[k].z, 1e-5) << kind;
    }
  }
}

// Keys that the float midpoint cannot part (2^20 and 2^20 + 0.125 in projection space, where x runs
// against the front view's x), and keys that are no numbers, end the split: the run finishes and the
// finite points are mapped.
TEST_F(ProjectMapTest, KeysThatCannotBePartedEndTheSplit) {
  CSceneObject* target = AddCurve({Vec3(0, 0, 0), Vec3(-1048576, 0, 0), Vec3(-2097152, 0, 0)});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CCurveObject* source =
      AddCurve({Vec3(-1048576.0f, 0, 3), Vec3(-1048576.125f, 0, 3), Vec3(nan, 0, 3), Vec3(nan, 0, 3)}, kStatePicked);
  Drop(target, 1);
  EXPECT_NEAR(source->points[0].z, 0.0f, 1e-3);
  EXPECT_NEAR(source->points[1].z, 0.0f, 1e-3);
}

// A jewel right at the ridge's top is reached by both runs at the same height: the earlier run's
// tilt stays (the later one is not better, only as good).
TEST_F(ProjectMapTest, OnEqualHeightsTheEarlierRunStays) {
  CSceneObject* target = AddCurve({Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}, kStateShown, 0);
  auto* jewel = new CJewelObject();
  jewel->placement = kIdentityMatrix;
  jewel->placement[14] = 3;
  jewel->axisFrame[14] = 3;
  LinkObject(jewel, 0, kStatePicked);
  Drop(target, 1);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(jewel->placement[0], h, 1e-4);
  EXPECT_NEAR(jewel->placement[2], h, 1e-4);  // along the first run, rising to the right
  EXPECT_NEAR(jewel->placement[14], 1.0f, 1e-4);
}
