// The surface editing commands on picked objects from the command path of the running program: Close and Open
// in u and v, Reverse in u and v, Swap U/V and Flip Normal, each undone in one step.
#include "tools/surfaces/surface_edit_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exchange/mesh_walk.h"
#include "model/block_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "tools/copy/paste_tool.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_divide.h"

namespace {

constexpr int kUndo = 57643;

// A rows x cols net with point (i, j) at (j, i, i * j), every point distinct.
std::unique_ptr<CSurfaceObject> Net(int rows, int cols) {
  auto s = std::make_unique<CSurfaceObject>();
  s->rows = rows;
  s->cols = cols;
  std::vector<Vec3> p;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      p.emplace_back(static_cast<float>(j), static_cast<float>(i), static_cast<float>(i * j));
  s->SetPoints(static_cast<int64_t>(p.size()), p.data());
  return s;
}

std::vector<Vec3> PointsOf(const CSurfaceObject* s) { return std::vector<Vec3>(s->points.begin(), s->points.end()); }

void ExpectSame(const std::vector<Vec3>& got, const std::vector<Vec3>& want, double tolerance = 0) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << i;
    EXPECT_NEAR(got[i].z, want[i].z, tolerance) << i;
  }
}

using SurfaceEditTest = InputViewTest;

TEST_F(SurfaceEditTest, CloseAndOpenSetTheFlagAndUndoPutsItBack) {
  struct Case {
    int command;
    int32_t CSurfaceObject::*flag;
    int32_t before, after;
  };
  const Case cases[] = {{8100, &CSurfaceObject::uClosed, 0, 1},
                        {8101, &CSurfaceObject::uClosed, 1, 0},
                        {8110, &CSurfaceObject::vClosed, 0, 1},
                        {8111, &CSurfaceObject::vClosed, 1, 0},
                        {8100, &CSurfaceObject::uClosed, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CSurfaceObject* s = AddNewObject(Net(3, 4));
    CSurfaceObject* other = AddNewObject(Net(2, 2));
    other->state = kStateShown;  // not picked: left alone
    s->*c.flag = c.before;
    other->*c.flag = c.before;
    Command(c.command);
    EXPECT_EQ(s->*c.flag, c.after);
    EXPECT_EQ(other->*c.flag, c.before);
    s->*c.flag = 7;  // what Undo brings back is the copy saved before the change
    Command(kUndo);
    EXPECT_EQ(s->*c.flag, c.before);
    s->state = kStateShown;
  }
}

TEST_F(SurfaceEditTest, ReverseInUOrVReordersTheNetAndTurnsTheOutside) {
  CSurfaceObject* s = AddNewObject(Net(3, 2));
  const std::vector<Vec3> net = PointsOf(s);
  auto at = [&](int i, int j) { return net[static_cast<size_t>(i * 2 + j)]; };
  Command(8102);
  ExpectSame(PointsOf(s), {at(2, 0), at(2, 1), at(1, 0), at(1, 1), at(0, 0), at(0, 1)});
  EXPECT_EQ(s->normalSign, -1);
  Command(8102);
  ExpectSame(PointsOf(s), net);
  EXPECT_EQ(s->normalSign, 1);
  Command(8112);
  ExpectSame(PointsOf(s), {at(0, 1), at(0, 0), at(1, 1), at(1, 0), at(2, 1), at(2, 0)});
  EXPECT_EQ(s->normalSign, -1);
  Command(kUndo);
  ExpectSame(PointsOf(s), net);
  EXPECT_EQ(s->normalSign, 1);
}

// The free-end flags of the reversed direction change places with its points, so a net whose start and end
// differ keeps its shape: the tessellation is the one before, read backwards.
TEST_F(SurfaceEditTest, ReverseKeepsTheShapeOfANetWithDifferentEnds) {
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    auto s = Net(5, 4);
    s->uEndFree = direction == 0 ? 1 : 0;
    s->vEndFree = direction == 1 ? 1 : 0;
    SurfaceRows before = TessellateRows(*s);
    ReverseNet(*s, direction);
    EXPECT_EQ(direction == 0 ? s->uStartFree : s->vStartFree, 1);
    EXPECT_EQ(direction == 0 ? s->uEndFree : s->vEndFree, 0);
    SurfaceRows after = TessellateRows(*s);
    ASSERT_EQ(after.rows, before.rows);
    ASSERT_EQ(after.cols, before.cols);
    for (int i = 0; i < after.rows; ++i)
      for (int j = 0; j < after.cols; ++j) {
        const Vec3 want = direction == 0 ? before.At(before.rows - 1 - i, j) : before.At(i, before.cols - 1 - j);
        const Vec3 got = after.At(i, j);
        ASSERT_NEAR(got.x, want.x, 1e-5) << i << " " << j;
        ASSERT_NEAR(got.y, want.y, 1e-5) << i << " " << j;
        ASSERT_NEAR(got.z, want.z, 1e-5) << i << " " << j;
      }
  }
}

TEST_F(SurfaceEditTest, SwapTransposesAndExchangesWhatDiffers) {
  CSurfaceObject* s = AddNewObject(Net(3, 2));
  s->uClosed = 1;
  s->uStartFree = s->vStartFree = 1;
  s->vEndFree = 1;
  s->uLevel = 4;
  s->vLevel = 1;
  const std::vector<Vec3> net = PointsOf(s);
  Command(8122);
  ASSERT_EQ(s->rows, 2);
  ASSERT_EQ(s->cols, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) ExpectSame({s->NetPoint(i, j)}, {net[static_cast<size_t>(j * 2 + i)]});
  EXPECT_EQ(s->uClosed, 0);
  EXPECT_EQ(s->vClosed, 1);
  EXPECT_EQ(s->uStartFree, 1);
  EXPECT_EQ(s->vStartFree, 1);
  EXPECT_EQ(s->uEndFree, 1);
  EXPECT_EQ(s->vEndFree, 0);
  EXPECT_EQ(s->uLevel, 1);
  EXPECT_EQ(s->vLevel, 4);
  EXPECT_EQ(s->normalSign, -1);
  Command(kUndo);
  EXPECT_EQ(s->rows, 3);
  EXPECT_EQ(s->uClosed, 1);
  ExpectSame(PointsOf(s), net);
}

TEST_F(SurfaceEditTest, FlipNormalReachesBooleanMembersAndBlockSidesAndSkipsCurves) {
  auto group = std::make_unique<CGroupObject>();
  group->booleanKind = kBooleanUnion;
  CSurfaceObject* member = Net(2, 2).release();
  group->AppendChild(member);
  CBlockObject* block = MakeBlock(0, 0);
  group->AppendChild(block);
  CGroupObject* g = AddNewObject(std::move(group));
  ASSERT_NE(g, nullptr);
  CCurveObject* curve = AddNewObject(std::unique_ptr<CCurveObject>(MakeLine(Vec3(0, 0, 0), Vec3(1, 1, 0))));
  std::vector<CSurfaceObject*> sides;
  for (CSceneObject* side = block->sideSurfaces; side; side = side->next)
    sides.push_back(static_cast<CSurfaceObject*>(side));
  ASSERT_FALSE(sides.empty());
  std::vector<int> signs;
  for (CSurfaceObject* side : sides) signs.push_back(side->normalSign);
  const int memberSign = member->normalSign;

  Command(8123);
  EXPECT_EQ(member->normalSign, -memberSign);
  for (size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(sides[i]->normalSign, -signs[i]) << i;
  EXPECT_EQ(curve->pointCount(), 3);
  EXPECT_EQ(curve->state, kStatePicked);
  Command(kUndo);
  // The member keeps its place; the block took back its sides as they were (its entry's copies).
  EXPECT_EQ(g->children, member);
  EXPECT_EQ(member->normalSign, memberSign);
  size_t i = 0;
  for (CSceneObject* side = block->sideSurfaces; side; side = side->next, ++i)
    EXPECT_EQ(static_cast<CSurfaceObject*>(side)->normalSign, signs[i]) << i;
  EXPECT_EQ(i, sides.size());
}

// A flipped block, then moved, the move undone and a new step begun (which drops the move's redo
// with the sides it held), then the flip undone: the flip's entry is the block's own, so nothing
// refers to the sides that went (a freed surface was swapped here before, under AddressSanitizer).
TEST_F(SurfaceEditTest, UndoingAFlipAfterTheBlocksOwnUndoAndANewStepTouchesNoFreedSide) {
  CBlockObject* block = AddNewObject(std::unique_ptr<CBlockObject>(MakeBlock(0, 0)));
  CCurveObject* other = AddLine(Vec3(5, 5, 0), Vec3(6, 6, 0));
  other->state = kStateShown;
  std::vector<int> signs;
  for (CSceneObject* side = block->sideSurfaces; side; side = side->next)
    signs.push_back(static_cast<CSurfaceObject*>(side)->normalSign);
  Command(8123);
  BeginUndoStep();
  RecordUndo(block, kUndoSavedCopy);
  block->thickness = 1.0f;
  Command(kUndo);
  BeginUndoStep();
  RecordUndo(other, kUndoSavedCopy);
  Command(kUndo);
  Command(kUndo);
  size_t i = 0;
  for (CSceneObject* side = block->sideSurfaces; side; side = side->next, ++i)
    EXPECT_EQ(static_cast<CSurfaceObject*>(side)->normalSign, signs[i]) << i;
  EXPECT_EQ(i, signs.size());
  view->Redraw();
  app->RunUntilIdle();
}

// With no current view nothing could record a change, so the workers change nothing (the rule that
// a new object's copy follows): no menu path runs them so, but nothing may rely on that.
TEST_F(SurfaceEditTest, WithNoCurrentViewTheWorkersChangeNothing) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"Surface Step", [] { SurfaceStep(1, 1, 3, 3, 0); }},
      {"Flip Normal", FlipNormals},
      {"Reverse U", ReverseSurfacesU},
      {"Swap U/V", SwapSurfacesUV},
      {"Close U", CloseSurfacesU},
      {"Cut & Paste", CutPasteCommand},
  };
  CSurfaceObject* s = AddNewObject(Net(3, 4));
  BeginUndoStep();
  CSceneModel* model = CurrentUndoModel();
  ASSERT_NE(model, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Vec3> points = PointsOf(s);
    const int32_t rows = s->rows, cols = s->cols, uClosed = s->uClosed, uLevel = s->uLevel, vLevel = s->vLevel;
    const int32_t normalSign = s->normalSign;
    const int undoIndex = model->undoIndex;
    CViewCamera* camera = SetCurrentCamera(nullptr);
    c.run();
    SetCurrentCamera(camera);
    ExpectSame(PointsOf(s), points);
    EXPECT_EQ(s->rows, rows);
    EXPECT_EQ(s->cols, cols);
    EXPECT_EQ(s->uClosed, uClosed);
    EXPECT_EQ(s->uLevel, uLevel);
    EXPECT_EQ(s->vLevel, vLevel);
    EXPECT_EQ(s->normalSign, normalSign);
    EXPECT_EQ(s->state, kStatePicked);
    EXPECT_EQ(model->undoIndex, undoIndex);
    EXPECT_EQ(model->newStepPending, 1);
  }
}

}  // namespace
