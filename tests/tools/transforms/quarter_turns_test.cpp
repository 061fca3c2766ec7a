// Flip 90 and Copy Flip 90 by their command ids in a view of the running program: quarter turns in
// the plane of a screen axis and the depth axis, about the origin or each object's own frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tools/input/input_view_fixture.h"
#include "tools/transforms/quarter_turns.h"

namespace {

constexpr int kUndo = 57643;

class QuarterTurnTest : public InputViewTest {
 protected:
  CCurveObject* Line(Vec3 a, Vec3 b, int state = kStatePicked) {
    return static_cast<CCurveObject*>(LinkObject(MakeLine(a, b), 0, state));
  }
};

TEST_F(QuarterTurnTest, TurnsInTheTopViewAndTheirSequences) {
  // Top view: horizontal +X, vertical +Y, depth +Z towards the viewer.
  struct Case {
    const char* name;
    std::vector<int> commands;
    Vec3 expected;  // where (1, 2, 3) goes
  } cases[] = {
      {"up", {5101}, Vec3(1, 3, -2)},    // the top tips away from the viewer
      {"down", {5102}, Vec3(1, -3, 2)},
      {"left", {5103}, Vec3(-3, 2, 1)},  // the right side comes towards the viewer
      {"right", {5104}, Vec3(3, 2, -1)},
      {"four ups", {5101, 5101, 5101, 5101}, Vec3(1, 2, 3)},
      {"up then down", {5101, 5102}, Vec3(1, 2, 3)},
      {"left then right", {5103, 5104}, Vec3(1, 2, 3)},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    ResetObjectList();
    CCurveObject* line = Line(Vec3(1, 2, 3), Vec3(0, 0, 0));
    for (int command : t.commands) Command(command);
    ExpectPoint(line->points[0], t.expected.x, t.expected.y, t.expected.z, 1e-5);
    EXPECT_EQ(line->state, kStatePicked);
  }
}

TEST_F(QuarterTurnTest, LeftInTheFrontViewTurnsAboutZ) {
  view->SetStandardView(0);
  app->RunUntilIdle();
  PrepareCurrentView();
  ASSERT_EQ(ViewAxes(0), 0);
  ASSERT_EQ(ViewAxes(1), 2);
  CCurveObject* line = Line(Vec3(1, 2, 3), Vec3(0, 0, 0));
  Command(5103);
  EXPECT_FLOAT_EQ(line->points[0].z, 3.0f);
  // x and y trade places: a quarter turn in the plane of X and the depth axis Y.
  EXPECT_NEAR(std::fabs(line->points[0].x), 2.0, 1e-5);
  EXPECT_NEAR(std::fabs(line->points[0].y), 1.0, 1e-5);
  EXPECT_LT(line->points[0].x * line->points[0].y, 0.0f);
}

TEST_F(QuarterTurnTest, WithObjectAxisEachObjectTurnsAboutItsOwnFrame) {
  CCurveObject* a = Line(Vec3(3, 1, 0), Vec3(2, 0, 0));
  a->axisFrame[12] = 2;
  CCurveObject* b = Line(Vec3(0, 5, 0), Vec3(0, 4, 0));
  b->axisFrame[13] = 4;
  Command(5010);
  Command(5103);  // left: about the vertical axis through each frame's origin
  ExpectPoint(a->points[0], 2, 1, 1, 1e-5);
  ExpectPoint(a->points[2], 2, 0, 0, 1e-5);
  ExpectPoint(b->points[0], 0, 5, 0, 1e-5);
  Command(5010);
}

TEST_F(QuarterTurnTest, CopyFlipAddsTurnedPickedCopiesAndOneUndoTakesThemBack) {
  CCurveObject* objects[3] = {Line(Vec3(1, 2, 3), Vec3(0, 0, 0)), Line(Vec3(1, 0, 0), Vec3(0, 0, 0)),
                              Line(Vec3(0, 1, 0), Vec3(0, 0, 0))};
  Line(Vec3(5, 5, 5), Vec3(0, 0, 0), kStateShown);
  Command(4100);  // up
  for (CCurveObject* o : objects) {
    EXPECT_EQ(o->state, kStateShown);
  }
  ExpectPoint(objects[0]->points[0], 1, 2, 3, 1e-5);
  std::vector<CCurveObject*> copies;
  for (CSceneObject* o = *g_listCell; o; o = o->next)
    if (o->state == kStatePicked) copies.push_back(static_cast<CCurveObject*>(o));
  ASSERT_EQ(copies.size(), 3u);
  ExpectPoint(copies[0]->points[0], 1, 3, -2, 1e-5);
  ExpectPoint(copies[2]->points[0], 0, 0, -1, 1e-5);
  Command(kUndo);
  for (CCurveObject* o : objects) EXPECT_EQ(o->state, kStatePicked);
  for (CCurveObject* c : copies) EXPECT_LT(c->state, 0);
}

}  // namespace
