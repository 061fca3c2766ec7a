// The rail tool in a front view of the running program: the prompts of every mode, the rows each
// section mode lays and how they are normalised and stood between the rails, the one-rail and
// circular cases, and the inputs the tool refuses or survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/scene_model.h"
#include "rail_fixture.h"
#include "tools/kit/interactive_tool.h"

using namespace railtest;

namespace {

constexpr uint32_t kBlue = 0xFF0000;  // red in the low byte
constexpr uint32_t kRed = 0x0000FF;

// Vertical rails in the view's plane at x, from z = -8 to 8.
std::vector<Vec3> RailAt(float x, int n = 3) { return Straight(Vec3(x, 0, -8), Vec3(x, 0, 8), n); }

int UndoEntryCount() {
  CSceneModel* model = CurrentUndoModel();
  int count = 0;
  for (UndoEntry* slot : model->undoRing)
    for (UndoEntry* e = slot; e; e = e->next) ++count;
  return count;
}

// Pixels of the colour within `radius` of the pixel.
int PixelsNear(const Canvas& canvas, Pixel at, int radius, uint32_t colour) {
  int n = 0;
  for (int y = at.y - radius; y <= at.y + radius; ++y)
    for (int x = at.x - radius; x <= at.x + radius; ++x) n += canvas.Pixel(x, y) == colour;
  return n;
}

bool Posted(const RecordingShellHost& shell, int id) {
  return std::find(shell.postedCommands.begin(), shell.postedCommands.end(), id) != shell.postedCommands.end();
}

// Each mode's prompts, click by click: a step clicks a curve (a rail, a section) or a point of the
// first rail, then the status bar reads the text; the last step builds.
TEST_F(RailViewTest, EachModePromptsForWhatIsStillMissing) {
  enum Target { kRail0, kRail1, kRail2, kRail3, kSection0, kSection1, kRailPoint2 };
  struct Step {
    Target target;
    const char* status;  // after the click; null: the surface is built
  };
  struct Case {
    int railMode, sectionMode, picture;
    const char* start;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {kRailScale,
       kSectionSingle,
       0,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."},
        {kRail1, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailScale,
       kSectionDual,
       6,
       "Pick a curve for Top rail...",
       {{kRail0, "Pick a curve for Bottom rail..."},
        {kRail1, "Pick a curve for the first section..."},
        {kSection0, "Pick a curve for the second section..."},
        {kSection1, nullptr}}},
      {kRailVertical,
       kSectionMirror,
       4,
       "Pick a curve for rail...",
       {{kRail0, "Pick a curve for the first section..."},
        {kSection0, "Pick a curve for the second section..."},
        {kSection1, nullptr}}},
      {kRailThree,
       kSectionSingle,
       2,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."},
        {kRail1, "Pick a curve for Bottom rail..."},
        {kRail2, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailThree,
       kSectionSingle,
       0,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."},
        {kRail1, "Pick a curve for Top rail..."},
        {kRail2, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailThree,
       kSectionSingle,
       8,
       "Pick a curve for Top rail...",
       {{kRail0, "Pick a curve for Bottom rail..."},
        {kRail1, "Pick a curve for Left rail..."},
        {kRail2, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailThree,
       kSectionSingle,
       6,
       "Pick a curve for Top rail...",
       {{kRail0, "Pick a curve for Bottom rail..."},
        {kRail1, "Pick a curve for Right rail..."},
        {kRail2, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailFour,
       kSectionSingle,
       0,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."},
        {kRail1, "Pick a curve for Top rail..."},
        {kRail2, "Pick a curve for Bottom rail..."},
        {kRail3, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailFour,
       kSectionSingle,
       8,
       "Pick a curve for Top rail...",
       {{kRail0, "Pick a curve for Bottom rail..."},
        {kRail1, "Pick a curve for Right rail..."},
        {kRail2, "Pick a curve for Left rail..."},
        {kRail3, "Pick a curve for the rail surface section..."},
        {kSection0, nullptr}}},
      {kRailLoopWorldOrigin,
       kSectionMultiple,
       0,
       "Pick a curve for rail...",
       {{kRail0, "Pick a curve for section  0..."},
        {kSection0, "Pick on the rail at 1+..."},
        {kRailPoint2, "Pick a curve for section  2..."},
        {kSection1, nullptr}}},
      {kRailScale,
       kSectionMultiple,
       0,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."},
        {kRail1, "Pick a curve for section  0..."},
        {kSection0, "Pick on the Left rail at 1+..."},
        {kRailPoint2, "Pick a curve for section  2..."},
        {kSection1, nullptr}}},
      {kRailScale,
       kSectionMultiple,
       6,
       "Pick a curve for Top rail...",
       {{kRail0, "Pick a curve for Bottom rail..."},
        {kRail1, "Pick a curve for section  0..."},
        {kSection0, "Pick on the Top rail at 1+..."},
        {kRailPoint2, "Pick a curve for section  2..."},
        {kSection1, nullptr}}},
      {kRailScale,
       kSectionCircular,
       1,
       "Pick a curve for Left rail...",
       {{kRail0, "Pick a curve for Right rail..."}, {kRail1, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rail mode " << c.railMode << " section mode " << c.sectionMode << " picture "
                                    << c.picture);
    ResetObjectList();
    CCurveObject* rails[4] = {AddCurve(RailAt(-8)), AddCurve(RailAt(-6)), AddCurve(RailAt(-4)), AddCurve(RailAt(-2))};
    CCurveObject* sections[2] = {AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)}),
                                 AddCurve({Vec3(4, 0, 2), Vec3(5, 0, 4), Vec3(6, 0, 2)})};
    RedrawAllViews();
    app->RunUntilIdle();
    shell->postedCommands.clear();
    ASSERT_NE(StartRail(c.railMode, c.sectionMode, c.picture), nullptr);
    EXPECT_EQ(Status(), c.start);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE(k);
      const Step& step = c.steps[k];
      if (step.target <= kRail3)
        ClickCurve(rails[step.target]);
      else if (step.target == kRailPoint2)
        ClickPoint(rails[0]->points[2]);
      else
        ClickCurve(sections[step.target - kSection0]);
      const bool last = k + 1 == c.steps.size();
      ASSERT_EQ(step.status == nullptr, last);
      if (step.status) {
        EXPECT_EQ(Status(), step.status);
      }
      EXPECT_EQ(Surfaces().size(), last ? 1u : 0u);
    }
    EXPECT_TRUE(Posted(*shell, 3600));
    EXPECT_TRUE(shell->messages.empty());
  }
}

class RailBuildTest : public RailViewTest {
 protected:
  // Two rails a unit apart, at x = 0 and x = 1 from z = 0 upwards, n points each.
  void AddUnitRails(int n) {
    railA = AddCurve(Straight(Vec3(0, 0, 0), Vec3(0, 0, static_cast<float>(2 * (n - 1))), n));
    railB = AddCurve(Straight(Vec3(1, 0, 0), Vec3(1, 0, static_cast<float>(2 * (n - 1))), n));
  }
  // Picks the rails, then the sections in turn, and returns the surface built.
  CSurfaceObject* Build(int railMode, int sectionMode, int picture, const std::vector<CCurveObject*>& sections) {
    RedrawAllViews();
    app->RunUntilIdle();
    if (!StartRail(railMode, sectionMode, picture)) return nullptr;
    ClickCurve(railA);
    ClickCurve(railB);
    for (CCurveObject* s : sections) ClickCurve(s);
    const std::vector<CSurfaceObject*> built = Surfaces();
    return built.size() == 1 ? built[0] : nullptr;
  }
  // With rails a unit apart along z, a row point is its rail point plus (local x, -local y scaled,
  // 0): the view's depth axis y carries the section's height towards the viewer.
  Vec3 Local(const CSurfaceObject& s, int r, int j) const {
    const Vec3 p = s.points[static_cast<int64_t>(r) * s.cols + j], a = railA->points[r];
    return Vec3(p.x - a.x, -(p.y - a.y), p.z - a.z);
  }
  CCurveObject* railA = nullptr;
  CCurveObject* railB = nullptr;
};

// A rail begun in one design takes no section from another design's view: the click there ends the
// tool as Space would, and neither design changes.
TEST_F(RailBuildTest, AClickInAnotherDesignsViewEndsTheRailAndChangesNeitherDesign) {
  COrvaView* first = view;
  COrvaView* other = NewFrontDesign();
  ASSERT_NE(other, first);
  CCurveObject* section = AddCurve(Straight(Vec3(-1, 0, 10), Vec3(1, 0, 10), 3));
  RedrawAllViews();
  app->RunUntilIdle();

  Activate(first);
  ASSERT_EQ(g_currentCamera, static_cast<CViewCamera*>(first));
  AddUnitRails(3);
  ASSERT_NE(StartRail(kRailScale, kSectionSingle, 0), nullptr);
  ClickCurve(railA);
  ClickCurve(railB);
  ASSERT_EQ(Status(), "Pick a curve for the rail surface section...");

  Activate(other);
  ASSERT_EQ(g_currentCamera, static_cast<CViewCamera*>(other));
  In(other).Click(Vec3(0, 0, 10));
  EXPECT_EQ(dynamic_cast<CRailTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(Status(), "Picking...");
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(section->state, kStateShown);

  Activate(first);
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(railA->state, kStateShown);
  EXPECT_EQ(railB->state, kStateShown);
}

// A section two units wide: Scale gives every row x from 0 to 1 and halves y too; Semi-scale keeps
// y; the centre anchor runs x from -1 to 1.
TEST_F(RailBuildTest, ScaleSemiScaleAndTheCentreAnchorNormaliseTheSection) {
  struct Case {
    int railMode, picture;
    float x[3], y[3];
  };
  const Case cases[] = {
      {kRailScale, 0, {0, 0.5f, 1}, {0, 1, 0}},
      {kRailSemiScale, 0, {0, 0.5f, 1}, {0, 2, 0}},
      {kRailScale, 3, {-1, 0, 1}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rail mode " << c.railMode << " picture " << c.picture);
    ResetObjectList();
    AddUnitRails(3);
    CCurveObject* section = AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)});
    CSurfaceObject* s = Build(c.railMode, kSectionSingle, c.picture, {section});
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->rows, 3);
    ASSERT_EQ(s->cols, 3);
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j) {
        const Vec3 l = Local(*s, r, j);
        EXPECT_NEAR(l.x, c.x[j], 1e-5) << r << "," << j;
        EXPECT_NEAR(l.y, c.y[j], 1e-5) << r << "," << j;
        EXPECT_NEAR(l.z, 0, 1e-5) << r << "," << j;
      }
    EXPECT_EQ(railA->state, kStateRemoved);
    EXPECT_EQ(railB->state, kStateRemoved);
    EXPECT_EQ(section->state, kStateShown);
    EXPECT_EQ(s->state, kStatePicked);
  }
}

// The sections below share their extent, so the blends normalise alike: Dual blends over all rows,
// Mirror over the first half and repeats it backwards, Multiple between the rail points picked.
TEST_F(RailBuildTest, DualMirrorAndMultipleBlendTheSectionsAlongTheRail) {
  const std::vector<Vec3> low = {Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)};
  const std::vector<Vec3> high = {Vec3(8, 0, -6), Vec3(9, 0, -2), Vec3(10, 0, -6)};
  // The middle point's local height in row r: 1 for the low section, 2 for the high one (Scale).
  struct Case {
    int sectionMode, railPoints;
    std::vector<float> middle;
  };
  const Case cases[] = {
      {kSectionDual, 5, {1, 1.25f, 1.5f, 1.75f, 2}},
      {kSectionMirror, 5, {1, 1.5f, 2, 1.5f, 1}},
      {kSectionMirror, 4, {1, 2, 2, 1}},
      {kSectionMultiple, 4, {1, 4.0f / 3, 5.0f / 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "section mode " << c.sectionMode << " rail points " << c.railPoints);
    ResetObjectList();
    AddUnitRails(c.railPoints);
    CCurveObject* a = AddCurve(low);
    CCurveObject* b = AddCurve(high);
    RedrawAllViews();
    app->RunUntilIdle();
    ASSERT_NE(StartRail(kRailScale, c.sectionMode, 0), nullptr);
    ClickCurve(railA);
    ClickCurve(railB);
    ClickCurve(a);
    if (c.sectionMode == kSectionMultiple) {
      EXPECT_EQ(Status(), "Pick on the Left rail at 1+...");
      const Pixel at = Mouse().At(railA->points[3]);
      EXPECT_EQ(PixelsNear(*view->GetCanvas(), at, 3, kBlue), 0);
      ClickPoint(railA->points[3]);
      EXPECT_EQ(Status(), "Pick a curve for section  3...");
      EXPECT_GT(PixelsNear(*view->GetCanvas(), at, 3, kBlue), 0);  // the rail point, marked
    }
    ClickCurve(b);
    const std::vector<CSurfaceObject*> built = Surfaces();
    ASSERT_EQ(built.size(), 1u);
    const CSurfaceObject& s = *built[0];
    ASSERT_EQ(s.rows, c.railPoints);
    for (int r = 0; r < s.rows; ++r) {
      EXPECT_NEAR(Local(s, r, 1).y, c.middle[static_cast<size_t>(r)], 1e-5) << r;
      EXPECT_NEAR(Local(s, r, 1).x, 0.5f, 1e-5) << r;
      EXPECT_NEAR(Local(s, r, 2).x, 1.0f, 1e-5) << r;
    }
  }
}

// Circular: the hexagonal default section right after the last rail's release.
TEST_F(RailBuildTest, CircularBuildsOnTheLastRailsRelease) {
  AddUnitRails(3);
  RedrawAllViews();
  app->RunUntilIdle();
  ASSERT_NE(StartRail(kRailScale, kSectionCircular, 1), nullptr);
  ClickCurve(railA);
  EXPECT_TRUE(Surfaces().empty());
  ClickCurve(railB);
  const std::vector<CSurfaceObject*> built = Surfaces();
  ASSERT_EQ(built.size(), 1u);
  const CSurfaceObject& s = *built[0];
  EXPECT_EQ(s.rows, 3);
  EXPECT_EQ(s.cols, 6);
  EXPECT_EQ(s.vClosed, 1);
  // The circle through the knots runs across from rail A to rail B, centred in height on them.
  for (int r = 0; r < 3; ++r) {
    const std::vector<Vec3> curve = Evaluated(NetRow(s, r).data(), 6, 0, 0, 1, 8);
    float minX = 1e9f, maxX = -1e9f;
    for (const Vec3& p : curve) {
      minX = std::min(minX, p.x - railA->points[r].x);
      maxX = std::max(maxX, p.x - railA->points[r].x);
      EXPECT_NEAR(p.z, railA->points[r].z, 1e-5);
    }
    EXPECT_NEAR(minX, 0, 1e-5);
    EXPECT_NEAR(maxX, 1, 1e-5);
  }
  EXPECT_EQ(railA->state, kStateRemoved);
  EXPECT_EQ(railB->state, kStateRemoved);
}

// A straight section has no area: the view's depth axis stands for its normal, so a vertical line in
// the front view keeps its height (Semi-scale) instead of flattening.
TEST_F(RailBuildTest, AStraightSectionTakesTheViewsDepthAxisAsItsNormal) {
  AddUnitRails(3);
  CCurveObject* section = AddCurve({Vec3(5, 0, -6), Vec3(5, 0, -5), Vec3(5, 0, -4)});
  CSurfaceObject* s = Build(kRailSemiScale, kSectionSingle, 0, {section});
  ASSERT_NE(s, nullptr);
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(Local(*s, r, j).x, 0, 1e-5);
      EXPECT_NEAR(Local(*s, r, j).y, static_cast<float>(j), 1e-5);
    }
}

// Two straight parallel rails three units apart and a section two units wide: each row's curve is the
// section's curve under one similarity of ratio 3 / 2, its ends on the rails (Scale); Semi-scale
// stretches only across and keeps the height.
TEST_F(RailBuildTest, ScaleRowsAreSimilarToTheSectionAndSemiScaleKeepsItsHeight) {
  const std::vector<Vec3> sectionPoints = {Vec3(4, 0, -8), Vec3(4.5f, 0, -6.5f), Vec3(5.5f, 0, -7), Vec3(6, 0, -8)};
  for (int railMode : {kRailScale, kRailSemiScale}) {
    SCOPED_TRACE(railMode);
    ResetObjectList();
    railA = AddCurve(Straight(Vec3(-2, 0, -6), Vec3(-2, 0, 6), 5));
    railB = AddCurve(Straight(Vec3(1, 0, -6), Vec3(1, 0, 6), 5));
    CCurveObject* section = AddCurve(sectionPoints);
    CSurfaceObject* s = Build(railMode, kSectionSingle, 0, {section});
    ASSERT_NE(s, nullptr);
    const std::vector<Vec3> reference = Evaluated(sectionPoints.data(), 4, 0, 0, 0, 8);
    ASSERT_GT(reference.size(), 8u);
    for (int r = 0; r < s->rows; ++r) {
      SCOPED_TRACE(r);
      const std::vector<Vec3> row =
          Evaluated(NetRow(*s, r).data(), s->cols, s->vStartFree, s->vEndFree, s->vClosed, s->vLevel);
      ASSERT_EQ(row.size(), reference.size());
      const Vec3 a = railA->points[r], b = railB->points[r];
      EXPECT_LT(Distance(row.front(), a), 1e-5);
      EXPECT_LT(Distance(row.back(), b), 1e-5);
      if (railMode == kRailScale) {
        for (size_t i = 0; i < row.size(); ++i)
          for (size_t j = i + 1; j < row.size(); ++j)
            EXPECT_NEAR(Distance(row[i], row[j]), 1.5 * Distance(reference[i], reference[j]), 1e-5) << i << "," << j;
      } else {
        for (size_t i = 0; i < row.size(); ++i) {
          EXPECT_NEAR(row[i].x - a.x, 1.5 * (reference[i].x - 4), 1e-5) << i;
          EXPECT_NEAR(-(row[i].y - a.y), reference[i].z + 8, 1e-5) << i;
          EXPECT_NEAR(row[i].z, a.z, 1e-5) << i;
        }
      }
    }
  }
}

// A section of one point evaluates to nothing: its row is measured by its own point and stays on
// rail A instead of flying off by the empty box's width.
TEST_F(RailBuildTest, ARowThatEvaluatesToNothingIsMeasuredByItsOwnPoints) {
  AddUnitRails(3);
  CCurveObject* section = AddCurve({Vec3(5, 0, -6)});
  CSurfaceObject* s = Build(kRailScale, kSectionSingle, 0, {section});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->cols, 1);
  for (int r = 0; r < 3; ++r) EXPECT_LT(Distance(s->points[r], railA->points[r]), 1e-5) << r;
}

// A net too large to hold: "Not enough memory" and the tool ends, with the rails as they were and
// nothing recorded.
TEST_F(RailBuildTest, ANetTooLargeToHoldLeavesTheRailsAsTheyWere) {
  railA = AddCurve(Straight(Vec3(0, 0, -10), Vec3(0, 0, 10), 10000), 1);
  railB = AddCurve(Straight(Vec3(1, 0, -10), Vec3(1, 0, 10), 10000), 1);
  CCurveObject* section = AddCurve(Straight(Vec3(4, 0, -6), Vec3(6, 0, -5), 9000), 1);
  RedrawAllViews();
  app->RunUntilIdle();
  ASSERT_NE(StartRail(kRailScale, kSectionSingle, 0), nullptr);
  ClickCurve(railA);
  ClickCurve(railB);
  const int entries = UndoEntryCount();
  shell->postedCommands.clear();
  ClickCurve(section);
  ASSERT_EQ(shell->messages.size(), 1u);
  EXPECT_EQ(shell->messages[0], "Not enough memory to perform operations!");
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(railA->state, kStateShown);
  EXPECT_EQ(railB->state, kStateShown);
  EXPECT_EQ(UndoEntryCount(), entries);
  EXPECT_TRUE(Posted(*shell, 3600));
  // The ended tool takes no further clicks.
  ClickCurve(section);
  EXPECT_EQ(shell->messages.size(), 1u);
  EXPECT_TRUE(Surfaces().empty());
}

// Dual needs two rail points and Mirror three: a shorter first rail is a click on nothing and the
// prompt stays; a proper rail is then taken.
TEST_F(RailBuildTest, AFirstRailTooShortForDualOrMirrorIsIgnored) {
  struct Case {
    int sectionMode, points;
  };
  for (const Case& c : {Case{kSectionDual, 1}, Case{kSectionMirror, 1}, Case{kSectionMirror, 2}}) {
    SCOPED_TRACE(testing::Message() << c.sectionMode << " " << c.points);
    ResetObjectList();
    CCurveObject* shortRail = AddCurve(Straight(Vec3(-5, 0, 0), Vec3(-5, 0, 4), c.points));
    AddUnitRails(3);
    RedrawAllViews();
    app->RunUntilIdle();
    CRailTool* tool = StartRail(kRailScale, c.sectionMode, 0);
    ASSERT_NE(tool, nullptr);
    ClickCurve(shortRail);
    EXPECT_EQ(tool->picked, 0);
    EXPECT_EQ(Status(), "Pick a curve for Left rail...");
    ClickCurve(railA);
    EXPECT_EQ(tool->picked, 1);
    EXPECT_EQ(Status(), "Pick a curve for Right rail...");
    EXPECT_TRUE(shell->messages.empty());
  }
}

// A rail or section that differs from the first in points or ends is refused with its message; the
// same rail again is ignored.
TEST_F(RailBuildTest, MismatchingRailsAndSectionsAreRefused) {
  AddUnitRails(3);
  CCurveObject* longRail = AddCurve(RailAt(-4, 4));
  CCurveObject* section = AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)});
  CCurveObject* freeSection = AddCurve({Vec3(8, 0, -6), Vec3(9, 0, -4), Vec3(10, 0, -6)});
  freeSection->endFree = 1;
  RedrawAllViews();
  app->RunUntilIdle();
  CRailTool* tool = StartRail(kRailScale, kSectionDual, 0);
  ASSERT_NE(tool, nullptr);
  ClickCurve(railA);
  ClickCurve(railA);
  EXPECT_EQ(tool->picked, 1);
  EXPECT_TRUE(shell->messages.empty());
  ClickCurve(longRail);
  ASSERT_EQ(shell->messages.size(), 1u);
  EXPECT_EQ(shell->messages[0], "This rail mismatches with the previous rail! Please re-pick...");
  EXPECT_EQ(tool->picked, 1);
  EXPECT_EQ(Status(), "Pick a curve for Right rail...");
  ClickCurve(railB);
  ClickCurve(section);
  ClickCurve(freeSection);
  ASSERT_EQ(shell->messages.size(), 2u);
  EXPECT_EQ(shell->messages[1], "This section mismatches with the previous section! Please re-pick...");
  EXPECT_EQ(tool->picked, 3);
  EXPECT_EQ(Status(), "Pick a curve for the second section...");
  EXPECT_TRUE(Surfaces().empty());
}

// Multiple with four rails of 300 points: a section at every rail point, more sections than any
// fixed room for 256 curves would hold.
TEST_F(RailBuildTest, MultipleTakesASectionAtEveryPointOfALongFirstRail) {
  constexpr int kPoints = 300;
  CCurveObject* rails[4];
  for (int k = 0; k < 4; ++k) {
    const float x = -20.0f + 4.0f * static_cast<float>(k);
    rails[k] = AddCurve(Straight(Vec3(x, 0, -20), Vec3(x, 0, 20), kPoints), 2);
  }
  CCurveObject* section = AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)});
  RedrawAllViews();
  app->RunUntilIdle();
  CRailTool* tool = StartRail(kRailFour, kSectionMultiple, 0);
  ASSERT_NE(tool, nullptr);
  for (CCurveObject* rail : rails) ClickCurve(rail);
  for (int k = 0; k < kPoints; ++k) {
    if (k > 0) ClickPoint(rails[0]->points[k]);
    ClickCurve(section);
  }
  EXPECT_EQ(tool->curves.size(), static_cast<size_t>(4 + kPoints));
  EXPECT_EQ(tool->splits.size(), static_cast<size_t>(kPoints - 1));
  const std::vector<CSurfaceObject*> built = Surfaces();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0]->rows, kPoints);
  EXPECT_EQ(built[0]->cols, 3);
  for (const Vec3& p : built[0]->points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  for (CCurveObject* rail : rails) EXPECT_EQ(rail->state, kStateRemoved);
}

// One rail laid vertically in the view: every row lies level at its rail point's height, centred on
// the vertical axis through the origin with its far end across at the rail.
TEST_F(RailBuildTest, OneVerticalRailStandsEachRowLevelAtItsRailPoint) {
  CCurveObject* rail = AddCurve(Straight(Vec3(-3, 0, -4), Vec3(-3, 0, 4), 3));
  CCurveObject* section = AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)});
  RedrawAllViews();
  app->RunUntilIdle();
  ASSERT_NE(StartRail(kRailVertical, kSectionSingle, 4), nullptr);
  EXPECT_EQ(Status(), "Pick a curve for rail...");
  ClickCurve(rail);
  EXPECT_EQ(Status(), "Pick a curve for the rail surface section...");
  ClickCurve(section);
  const std::vector<CSurfaceObject*> built = Surfaces();
  ASSERT_EQ(built.size(), 1u);
  const CSurfaceObject& s = *built[0];
  ASSERT_EQ(s.rows, 3);
  EXPECT_EQ(rail->state, kStateRemoved);
  for (int r = 0; r < 3; ++r) {
    const std::vector<Vec3> row = NetRow(s, r);
    for (const Vec3& p : row) EXPECT_NEAR(p.z, rail->points[r].z, 1e-5) << r;
    EXPECT_NEAR(row[0].x, 3, 1e-5) << r;
    EXPECT_NEAR(row[1].x, 0, 1e-5) << r;
    EXPECT_NEAR(row[2].x, -3, 1e-5) << r;
  }
}

// One rail as a loop: every row runs from the centre (the world origin, or the loop's area centroid)
// out to its rail point, its height along the view's depth unscaled.
TEST_F(RailBuildTest, OneRailLoopsRunFromTheCentreToTheRail) {
  struct Case {
    int railMode;
    Vec3 centre;
  };
  for (const Case& c : {Case{kRailLoopWorldOrigin, Vec3(0, 0, 0)}, Case{kRailLoopCentre, Vec3(5, 0, 5)}}) {
    SCOPED_TRACE(c.railMode);
    ResetObjectList();
    CCurveObject* loop = AddCurve({Vec3(8, 0, 2), Vec3(8, 0, 8), Vec3(2, 0, 8), Vec3(2, 0, 2)});
    loop->closed = 1;
    CCurveObject* section = AddCurve({Vec3(-6, 0, -6), Vec3(-5, 0, -4), Vec3(-4, 0, -6)});
    RedrawAllViews();
    app->RunUntilIdle();
    ASSERT_NE(StartRail(c.railMode, kSectionSingle, 0), nullptr);
    ClickCurve(loop);
    ClickCurve(section);
    const std::vector<CSurfaceObject*> built = Surfaces();
    ASSERT_EQ(built.size(), 1u);
    const CSurfaceObject& s = *built[0];
    ASSERT_EQ(s.rows, 4);
    EXPECT_EQ(s.uClosed, 1);
    for (int r = 0; r < 4; ++r) {
      const std::vector<Vec3> row = NetRow(s, r);
      const Vec3 p = loop->points[r];
      EXPECT_LT(Distance(row[0], c.centre), 1e-5) << r;
      EXPECT_LT(Distance(row[2], p), 1e-5) << r;
      const Vec3 middle((c.centre.x + p.x) / 2, -2, (c.centre.z + p.z) / 2);
      EXPECT_LT(Distance(row[1], middle), 1e-5) << r;
    }
  }
}

// The picked rails show in red; the build's removals and the new surface are one step: one Undo
// after the tool has ended brings the rails back and takes the surface away.
TEST_F(RailBuildTest, TheBuildIsOneUndoStep) {
  AddUnitRails(3);
  CCurveObject* section = AddCurve({Vec3(4, 0, -6), Vec3(5, 0, -4), Vec3(6, 0, -6)});
  RedrawAllViews();
  app->RunUntilIdle();
  ASSERT_NE(StartRail(kRailScale, kSectionSingle, 0), nullptr);
  ClickCurve(railA);
  EXPECT_GT(PixelsNear(*view->GetCanvas(), Mouse().At(railA->points[1]), 1, kRed), 0);
  ClickCurve(railB);
  ClickCurve(section);
  const std::vector<CSurfaceObject*> built = Surfaces();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_TRUE(Posted(*shell, 3600));
  ReturnToPickTool();  // the posted Pick, which the recording shell only notes
  Command(kCmdEditUndo);
  EXPECT_EQ(railA->state, kStateShown);
  EXPECT_EQ(railB->state, kStateShown);
  EXPECT_EQ(section->state, kStateShown);
  EXPECT_LT(built[0]->state, 0);
}

TEST(PolygonCentroid, TheAreaCentroidOfAPolygonInAPlaneAndTheMeanWithoutArea) {
  // A square with an extra point on one side: the area centroid is the square's centre, not the mean.
  const Vec3 square[] = {Vec3(0, 0, 5), Vec3(1, 0, 5), Vec3(2, 0, 5), Vec3(2, 2, 5), Vec3(0, 2, 5)};
  const Vec3 c = PolygonCentroid(square, 5, 0, 1);
  EXPECT_NEAR(c.x, 1, 1e-6);
  EXPECT_NEAR(c.y, 1, 1e-6);
  EXPECT_NEAR(c.z, 5, 1e-6);
  // In the plane of z and x the square has no area: the mean of its points.
  const Vec3 m = PolygonCentroid(square, 5, 2, 0);
  EXPECT_NEAR(m.x, 1, 1e-6);
  EXPECT_NEAR(m.y, 0.8, 1e-6);
}

}  // namespace
