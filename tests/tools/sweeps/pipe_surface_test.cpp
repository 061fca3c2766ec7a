// Surface > Pipe in a front view of the running program: the circular section
// at its size, one and two picked sections with their axis maps, mismatching
// sections, and paths that cannot be piped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/ui_strings.h"
#include "kernel/vector_math.h"
#include "model/scene_model.h"
#include "pipe_fixture.h"
#include "tools/kit/interactive_tool.h"
#include "tools/sweeps/pipe_surface.h"

namespace {

constexpr int kUndo = 57643;

class PipeSurfaceTest : public PipeViewTest {
 protected:
  // The pipe tool, its pipes built, has posted Pick: that command runs.
  void ReturnToPick() {
    ASSERT_FALSE(shell->postedCommands.empty());
    EXPECT_EQ(shell->postedCommands.back(), 3600);
    shell->postedCommands.clear();
    Command(3600);
    EXPECT_EQ(dynamic_cast<CPipeTool*>(g_baseTool.get()), nullptr);
  }
};

std::vector<Vec3> NetOf(const CSurfaceObject* s) { return std::vector<Vec3>(s->points.begin(), s->points.end()); }

// A straight path along Z at x = 15, clear of the sections near the origin.
std::vector<Vec3> StraightPath(int n) {
  std::vector<Vec3> path;
  for (int i = 0; i < n; ++i) path.emplace_back(15.0f, 0.0f, -5.0f + 10.0f * static_cast<float>(i) / (n - 1));
  return path;
}

TEST_F(PipeSurfaceTest, CircularSectionPutsTheHexagonOfTheRadiusAboutEveryPathPoint) {
  struct Case {
    const char* size;
    int sizeKind;
    int closed;
    float controlRadius;  // the hexagon's radius: 1.2 for a circle of radius 1
  };
  const Case cases[] = {{"2", 0, 0, 1.2f}, {"1.5", 1, 0, 1.8f}, {"2", 0, 1, 1.2f}};
  const std::vector<Vec3> path = {{-8, 0, -6}, {-2, 0, 4}, {5, 0, 0}, {9, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CCurveObject* curve = AddCurve(path, true, c.closed);
    RunPipe(3, c.size, c.sizeKind);
    const std::vector<CSurfaceObject*> surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    const CSurfaceObject* pipe = surfaces[0];
    ASSERT_EQ(pipe->rows, 4);
    ASSERT_EQ(pipe->cols, 6);
    EXPECT_EQ(pipe->vClosed, 1);
    EXPECT_EQ(pipe->uClosed, c.closed);
    for (int r = 0; r < pipe->rows; ++r)
      for (int k = 0; k < pipe->cols; ++k)
        EXPECT_NEAR(Distance(pipe->points[r * pipe->cols + k], path[r]), c.controlRadius, 1e-4) << r << " " << k;
    // The six points of a row are a regular hexagon: neighbours one radius
    // apart.
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(Distance(pipe->points[k], pipe->points[(k + 1) % 6]), c.controlRadius, 1e-4);
    EXPECT_EQ(curve->state, kStateRemoved);
    // One Undo takes the pipe away and brings the path back, picked.
    Command(kUndo);
    EXPECT_TRUE(Surfaces().empty());
    EXPECT_EQ(curve->state, kStatePicked);
    curve->state = kStateHidden;
  }
}

TEST_F(PipeSurfaceTest, TwoSectionsBlendLinearlyAlongThePath) {
  const std::vector<Vec3> path = StraightPath(3);
  CCurveObject* curve = AddCurve(path, true);
  // The first section is picked as well: it is not piped, but it is removed
  // with the path.
  CCurveObject* first = AddCurve({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, true);
  AddCurve({{0, 0, 3}, {3, 0, 3}, {3, 2, 3}, {0, 2, 3}}, false);
  RunPipe(2);
  auto* tool = dynamic_cast<CPipeTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(shell->statusTexts.back(), GetUIString(10098));
  Mouse().Click(Vec3(1.8f, 0, 0));
  EXPECT_EQ(tool->picked, 1);
  EXPECT_TRUE(Surfaces().empty());  // the release after the first of two builds nothing
  Mouse().Click(Vec3(2.7f, 0, 3));
  ReturnToPick();
  const std::vector<CSurfaceObject*> surfaces = Surfaces();
  ASSERT_EQ(surfaces.size(), 1u);
  const std::vector<Vec3> net = NetOf(surfaces[0]);
  ASSERT_EQ(net.size(), 12u);
  // The frames of a straight path are one rotation: offsets from the path
  // points compare directly.
  for (int k = 0; k < 4; ++k) {
    const Vec3 first = SubtractVec3(net[k], path[0]), last = SubtractVec3(net[8 + k], path[2]);
    const Vec3 middle = SubtractVec3(net[4 + k], path[1]);
    EXPECT_NEAR(middle.x, (first.x + last.x) / 2, 1e-5) << k;
    EXPECT_NEAR(middle.y, (first.y + last.y) / 2, 1e-5) << k;
    EXPECT_NEAR(middle.z, (first.z + last.z) / 2, 1e-5) << k;
  }
  // The ends are the sections themselves, carried to the path.
  EXPECT_NEAR(Distance(net[2], path[0]), std::hypot(2.0f, 1.0f), 1e-5);
  EXPECT_NEAR(Distance(net[10], path[2]), std::hypot(3.0f, 2.0f, 3.0f), 1e-5);
  EXPECT_EQ(curve->state, kStateRemoved);
  EXPECT_EQ(first->state, kStateRemoved);
}

// The section's plane normal becomes the path's direction: a section drawn in
// the top view keeps its x and y, one drawn in the front view gives its z to
// the local y, one in the side view its y and z; vertical piping exchanges the
// local x and y.
TEST_F(PipeSurfaceTest, EverySectionPlaneGivesTheSamePipeOfTheSameOutline) {
  struct Case {
    std::vector<Vec3> section;
    int direction;
  };
  const Case cases[] = {
      {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, 0},  // top view
      {{{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}}, 0},  // front view
      {{{0, 0, 0}, {0, 2, 0}, {0, 2, 1}, {0, 0, 1}}, 0},  // side view
      {{{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 0, 0}}, 1},  // top view, x and y exchanged
  };
  const std::vector<Vec3> path = StraightPath(3);
  std::vector<CCurveObject*> sections;
  for (const Case& c : cases) sections.push_back(AddCurve(c.section, false));
  CCurveObject* curve = AddCurve(path, true);
  std::vector<std::vector<Vec3>> nets;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    for (size_t j = 0; j < sections.size(); ++j) sections[j]->state = j == i ? kStateShown : kStateHidden;
    RunPipe(1, "2", 0, cases[i].direction);
    Mouse().Click(cases[i].section[1]);
    ReturnToPick();
    ASSERT_EQ(Surfaces().size(), 1u);
    nets.push_back(NetOf(Surfaces()[0]));
    Command(kUndo);
    ASSERT_EQ(curve->state, kStatePicked);
  }
  const Vec3 along(0, 0, 1);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) {
      const Vec3 offset = SubtractVec3(nets[0][r * 4 + k], path[r]);
      EXPECT_NEAR(DotVec3(offset, along), 0.0f,
                  1e-5);  // in the plane across the path
      EXPECT_NEAR(Distance(nets[0][r * 4 + k], path[r]), Distance(cases[0].section[k], Vec3(0, 0, 0)), 1e-5);
    }
  for (size_t i = 1; i < nets.size(); ++i)
    for (size_t p = 0; p < nets[0].size(); ++p) {
      EXPECT_NEAR(nets[i][p].x, nets[0][p].x, 1e-5) << i << " " << p;
      EXPECT_NEAR(nets[i][p].y, nets[0][p].y, 1e-5) << i << " " << p;
      EXPECT_NEAR(nets[i][p].z, nets[0][p].z, 1e-5) << i << " " << p;
    }
}

TEST_F(PipeSurfaceTest, ASecondSectionThatDoesNotMatchTheFirstIsRefused) {
  const std::vector<Vec3> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  auto at = [&](float z) {
    std::vector<Vec3> points = square;
    for (Vec3& p : points) p.z = z;
    return points;
  };
  AddCurve(StraightPath(3), true);
  AddCurve(square, false);
  std::vector<Vec3> five = at(3);
  five.emplace_back(1, 2, 3);
  AddCurve(five, false);
  AddCurve(at(6), false, 1);
  AddCurve(at(9), false)->startFree = 1;
  AddCurve(at(12), false)->endFree = 1;
  AddCurve(at(15), false);
  RunPipe(2);
  auto* tool = dynamic_cast<CPipeTool*>(g_baseTool.get());
  ASSERT_NE(tool, nullptr);
  Mouse().Click(Vec3(1.8f, 0, 0));
  for (float z : {3.0f, 6.0f, 9.0f, 12.0f}) {
    SCOPED_TRACE(z);
    const size_t shown = shell->messages.size();
    Mouse().Click(Vec3(1.8f, 0, z));
    ASSERT_EQ(shell->messages.size(), shown + 1);
    EXPECT_EQ(shell->messages.back(), GetUIString(10103));
    EXPECT_EQ(tool->picked, 1);
    EXPECT_TRUE(Surfaces().empty());
  }
  Mouse().Click(Vec3(1.8f, 0, 15));
  ReturnToPick();
  EXPECT_EQ(Surfaces().size(), 1u);
}

// A pipe begun in one design takes no section from another design's view: the click there ends the
// tool as Space would, and no pipe is made in either design.
TEST_F(PipeSurfaceTest, AClickInAnotherDesignsViewEndsThePipeToolAndMakesNothing) {
  const std::vector<Vec3> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
  COrvaView* first = view;
  COrvaView* other = NewFrontDesign();
  ASSERT_NE(other, first);
  CCurveObject* foreign = AddCurve(square, false);
  RedrawAllViews();
  app->RunUntilIdle();

  Activate(first);
  ASSERT_EQ(g_currentCamera, static_cast<CViewCamera*>(first));
  CCurveObject* path = AddCurve(StraightPath(3), true);
  RunPipe(1);
  ASSERT_NE(dynamic_cast<CPipeTool*>(g_baseTool.get()), nullptr);

  Activate(other);
  In(other).Click(Vec3(1.8f, 0, 0));
  EXPECT_EQ(dynamic_cast<CPipeTool*>(g_baseTool.get()), nullptr);
  EXPECT_EQ(shell->statusTexts.back(), "Picking...");
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(foreign->state, kStateShown);
  Activate(first);
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(path->state, kStatePicked);
}

// A path of one point has no step along it, and a net of 10,000 x 9,000 points
// is past the array bound: either path is left exactly as it was and nothing is
// added.
TEST_F(PipeSurfaceTest, APathThatCannotBePipedStaysAsItWas) {
  struct Case {
    int pathPoints;
    int sectionPoints;  // 0: the circular section
  };
  const Case cases[] = {{1, 0}, {1, 4}, {10000, 9000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pathPoints);
    std::vector<Vec3> path;
    for (int i = 0; i < c.pathPoints; ++i) path.emplace_back(15.0f, 0.0f, -5.0f + 10.0f * i / 10000.0f);
    CCurveObject* curve = AddCurve(path, true);
    CCurveObject* section = nullptr;
    if (c.sectionPoints > 0) {
      std::vector<Vec3> points;
      for (int i = 0; i < c.sectionPoints; ++i) {
        const double a = 2 * M_PI * i / c.sectionPoints;
        points.emplace_back(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f);
      }
      section = AddCurve(points, false, 1);
    }
    RunPipe(c.sectionPoints > 0 ? 1 : 3);
    if (section) {
      Mouse().Click(Vec3(0, 0, 0));
      ReturnToPick();
    }
    EXPECT_TRUE(Surfaces().empty());
    EXPECT_EQ(curve->state, kStatePicked);
    ASSERT_EQ(curve->pointCount(), c.pathPoints);
    EXPECT_EQ(curve->points[c.pathPoints - 1].z, path.back().z);
    curve->state = kStateHidden;
    if (section) section->state = kStateHidden;
  }
}

}  // namespace

namespace {

// Only a section button ends the dialog with its values: Enter keeps it open,
// Cancel builds nothing and keeps what was confirmed last.
TEST_F(PipeSurfaceTest, OnlyASectionButtonTakesTheDialogsValues) {
  CCurveObject* curve = AddCurve(StraightPath(3), true);
  bool endedByEnter = true;
  app->dialogs.Expect(kPipeDialogId)
      .SetText(kPipeSizeEditId, "3")
      .Enter()
      .Call([&](Dialog& d) { endedByEnter = d.Ended(); })
      .Cancel();
  Command(8005);
  EXPECT_FALSE(endedByEnter);
  EXPECT_TRUE(Surfaces().empty());
  EXPECT_EQ(curve->state, kStatePicked);
  EXPECT_EQ(PipeSurfaceDialog().section, 0);

  RunPipe(3, "0.5", 1);
  ASSERT_EQ(Surfaces().size(), 1u);
  EXPECT_NEAR(Distance(Surfaces()[0]->points[0], StraightPath(3)[0]), 0.6, 1e-5);
  std::string size;
  app->dialogs.Expect(kPipeDialogId).Call([&](Dialog& d) { size = d.GetItemText(kPipeSizeEditId); }).Cancel();
  Command(8005);
  EXPECT_EQ(std::stof(size), 0.5f);
  EXPECT_EQ(PipeSurfaceDialog().section, 3);
  EXPECT_EQ(PipeSurfaceDialog().sizeKind, 1);
}

}  // namespace
