// The pick tools in a view of the running program: clicks, rubber bands and lassos on objects and
// control points, the right-click unpick, one undo step per pick, and picking in the current one of
// two views. Input goes through the real message path at pixel positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/settings.h"
#include "model/tline_object.h"
#include "tools/input/pick_tools.h"
#include "tools/kit/cv_picks.h"
#include "tools/tool_in_view.h"

namespace {

class PickInViewTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
  }

  COrvaView* view = nullptr;
};

TEST_F(PickInViewTest, ClicksBandsAndLassosPickAndEachUndoTakesBackOnePick) {
  CSceneObject* a = LinkObject(MakeLine(Vec3(-5, 0, 0), Vec3(5, 0, 0)));
  CSceneObject* b = LinkObject(MakeLine(Vec3(-1, -1, 0), Vec3(1, 1, 0)));  // crosses a, drawn after it
  CSceneObject* c = LinkObject(MakeLine(Vec3(-5, 3, 0), Vec3(5, 3, 0)));
  CSceneObject* locked = LinkObject(MakeLine(Vec3(-5, -4, 0), Vec3(5, -4, 0)), 5, kStatePicked);
  CSceneObject* tline = LinkObject(new CTLineObject(), 0, kStatePicked);
  auto* cvs = static_cast<CCurveObject*>(LinkObject(MakeLine(Vec3(-4, -2, 0), Vec3(-2, -2, 0), true)));
  g_layerTable[5].editable = 0;
  RedrawAllViews();
  const size_t pickedPixels = view->GetCanvas()->CountPixels(g_settings.ColorPick);

  // A click where two objects cross toggles only the one drawn last.
  In(view).Click(Vec3(0, 0, 0));
  EXPECT_EQ(b->state, kStatePicked);
  EXPECT_EQ(a->state, kStateShown);
  EXPECT_GT(view->GetCanvas()->CountPixels(g_settings.ColorPick), pickedPixels);  // drawn as picked
  EXPECT_EQ(shell->statusTexts.back(), "Picking... (2 picked objects)");  // b and the T-line

  // A band over the other two toggles both; the count leaves out the locked layer's object.
  In(view).Drag({Vec3(2, -0.5f, 0), Vec3(3, 2, 0), Vec3(4, 3.5f, 0)});
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(c->state, kStatePicked);
  EXPECT_EQ(b->state, kStatePicked);
  EXPECT_EQ(shell->statusTexts.back(), "Picking... (4 picked objects)");

  // A Ctrl lasso around the same place toggles them again, and the count follows.
  In(view).Drag({Vec3(1.5f, -1, 0), Vec3(4.5f, -1, 0), Vec3(4.5f, 4, 0), Vec3(1.5f, 4, 0)}, kMkControl);
  EXPECT_EQ(a->state, kStateShown);
  EXPECT_EQ(c->state, kStateShown);
  EXPECT_EQ(shell->statusTexts.back(), "Picking... (2 picked objects)");

  // A Shift band picks the control points of unpicked objects that show them.
  In(view).Drag({Vec3(-4.5f, -2.5f, 0), Vec3(-1.5f, -1.5f, 0)}, kMkShift);
  EXPECT_EQ(std::vector<int32_t>(cvs->pickFlags.begin(), cvs->pickFlags.end()), (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(cvs->state, kStateShown);

  // A right click unpicks everything but the T-lines, on every layer.
  In(view).RightClick(Vec3(-3, 4, 0));
  EXPECT_EQ(b->state, kStateShown);
  EXPECT_EQ(locked->state, kStateShown);
  EXPECT_EQ(tline->state, kStatePicked);
  EXPECT_EQ(shell->statusTexts.back(), "Picking... (0 picked objects)");

  // Each Undo takes back one pick, last first.
  struct Expect {
    int a, b, c, locked, cvFlag;
  } afterUndo[] = {{0, 1, 0, 1, 1}, {0, 1, 0, 1, 0}, {1, 1, 1, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 0, 1, 0}};
  for (const Expect& e : afterUndo) {
    GetTool(0)->Undo();
    EXPECT_EQ(a->state, e.a);
    EXPECT_EQ(b->state, e.b);
    EXPECT_EQ(c->state, e.c);
    EXPECT_EQ(locked->state, e.locked);
    EXPECT_EQ(cvs->pickFlags[0], e.cvFlag);
    EXPECT_EQ(tline->state, kStatePicked);
  }
  EXPECT_TRUE(shell->messages.empty());
}

TEST_F(PickInViewTest, TheBandAndTheLassoShowWhileDraggedAndGoWithTheRelease) {
  RedrawAllViews();
  const Canvas& canvas = *view->GetCanvas();
  const uint32_t feedback = 0xFF0000;
  ASSERT_EQ(canvas.CountPixels(feedback), 0u);
  In(view).Press(Pixel{100, 100});
  In(view).Move(Pixel{160, 140});
  app->RunUntilIdle();
  EXPECT_GT(canvas.CountPixels(feedback), 150u);  // the rubber band's outline
  In(view).Release(Pixel{160, 140});
  app->RunUntilIdle();
  EXPECT_EQ(canvas.CountPixels(feedback), 0u);

  In(view).Press(Pixel{100, 100}, kMkControl);
  for (const Pixel p : {Pixel{101, 101} /* too small to count */, Pixel{140, 100}, Pixel{140, 140}}) {
    In(view).Move(p, kMkControl);
    app->RunUntilIdle();  // one at a time: a move with more waiting is dropped
  }
  auto* tool = static_cast<CPickTool*>(g_baseTool.get());
  EXPECT_EQ(tool->LassoCount(), 3);
  EXPECT_GT(canvas.CountPixels(feedback), 60u);  // drawn straight into the view
  In(view).Release(Pixel{140, 140}, kMkControl);
  app->RunUntilIdle();
  EXPECT_EQ(canvas.CountPixels(feedback), 0u);
  EXPECT_EQ(tool->LassoCount(), 0);
}

TEST_F(PickInViewTest, PicksGoThroughTheCurrentOfTwoViews) {
  CSceneObject* c = LinkObject(MakeLine(Vec3(-5, 3, 0), Vec3(5, 3, 0)));
  app->frame()->Send(kMsgCommand, kCmdWindowNew);
  app->RunUntilIdle();
  COrvaView* second = ActiveView();
  ASSERT_NE(second, view);
  second->SetStandardView(3);
  second->ScaleZoom(2.0f);
  ASSERT_EQ(g_currentCamera, second);
  RedrawAllViews();

  In(second).Drag({Pixel{5, 5}, Pixel{40, 40}}, kMkShift);
  EXPECT_EQ(g_currentCamera, second);
  RedrawBoxArea(Vec3(-1, -1, -1), Vec3(1, 1, 1));
  EXPECT_EQ(g_currentCamera, second);
  EXPECT_EQ(view->dirtyRectSet, 1);  // both views were marked
  EXPECT_EQ(second->dirtyRectSet, 1);
  RedrawAllViews();

  // The point lies on the line in the second view only.
  const Pixel onLine = In(second).At(Vec3(4, 3, 0));
  view->ApplyProjection();
  const Vec3 inFirst = TransformPoint(Vec3(onLine.x, onLine.y, 0), GetInverseComposedMatrix());
  ASSERT_GT(std::fabs(inFirst.y - 3.0f), 1.0f);
  In(second).Click(onLine);
  EXPECT_EQ(c->state, kStatePicked);
}

// Control-point picks in a plain camera: 10 pixels per unit, the origin at pixel (100, 100).
class CvPickTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    camera.worldToView = kIdentityMatrix;
    camera.Resize(201, 201);
    camera.zoomScale = 2.5f;
    ShowModel(camera, model);
  }
  void TearDown() override {
    model.NewModel();
    ToolTest::TearDown();
  }
  std::vector<int32_t> Flags(CCurveObject* curve) { return {curve->pickFlags.begin(), curve->pickFlags.end()}; }
  void Lasso(const std::vector<Pixel>& path, uint32_t flags) {
    camera.OnLButtonDown(1 | flags, path.front().x, path.front().y);
    for (const Pixel& p : path) camera.OnMouseMove(1 | flags, p.x, p.y);
    camera.OnLButtonUp(flags, path.back().x, path.back().y);
  }
  CSceneModel model;
  CViewCamera camera;
};

TEST_F(CvPickTest, ClicksLassosAndTheRightClickInCvMode) {
  auto* curve = static_cast<CCurveObject*>(LinkObject(MakeLine(Vec3(0, 0, 0), Vec3(4, 0, 0), true)));  // CVs at x 100, 120, 140
  auto* picked = static_cast<CCurveObject*>(LinkObject(MakeLine(Vec3(0, 5, 0), Vec3(4, 5, 0), true), 0, kStatePicked));
  picked->pickFlags[0] = 1;
  PickCvCommand();
  EXPECT_EQ(shell->statusTexts.back(), "Picking CV's...");
  ASSERT_EQ(ActiveToolCommandId(), 3601);

  // A click counts within 2 pixels.
  camera.OnLButtonDown(1, 122, 98);
  camera.OnLButtonUp(0, 122, 98);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 1, 0}));
  camera.OnLButtonDown(1, 143, 100);
  camera.OnLButtonUp(0, 143, 100);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 1, 0}));

  // The same (Ctrl) lasso twice toggles the CVs inside it on and off again.
  const std::vector<Pixel> around{{90, 90}, {130, 90}, {130, 110}, {90, 110}};
  Lasso(around, 8);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{1, 0, 0}));
  Lasso(around, 8);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 1, 0}));
  // Moves within a pixel keep a single point: nothing is picked.
  Lasso({{90, 90}, {91, 91}, {90, 91}}, 8);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 1, 0}));

  // In object mode Shift works on CVs; its right click clears those of unpicked objects only.
  ReturnToPickTool();
  camera.OnRButtonDown(2 | 4, 10, 10);
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(picked->pickFlags[0], 1);
  EXPECT_EQ(picked->state, kStatePicked);
  GetTool(0)->Undo();
  EXPECT_EQ(Flags(curve), (std::vector<int32_t>{0, 1, 0}));
}

TEST_F(CvPickTest, ThinBandsWidenAcrossAndTLinesHaveTheirOwnTool) {
  CSceneObject* down = LinkObject(MakeLine(Vec3(0, -5, 0), Vec3(0, 5, 0)));  // pixels (100, 50..150)
  CSceneObject* tline = LinkObject(new CTLineObject());
  ReturnToPickTool();
  // A drag along a pixel column picks a strip 5 pixels wide, along a row likewise; the strip grows
  // across only. Each band toggles what it meets.
  CSceneObject* across = LinkObject(MakeLine(Vec3(-5, 0, 0), Vec3(-3, 0, 0)));  // pixels (50..70, 100)
  struct Band {
    const char* name;
    int x0, y0, x1, y1;
    int down, across;
  } bands[] = {
      {"2 pixels beside the column", 102, 60, 102, 90, kStatePicked, kStateShown},
      {"3 pixels beside: missed", 103, 60, 103, 90, kStatePicked, kStateShown},
      {"2 pixels above the row", 30, 98, 60, 98, kStatePicked, kStatePicked},
      {"the row's ends stay", 30, 98, 48, 98, kStatePicked, kStatePicked},
  };
  for (const Band& b : bands) {
    camera.OnLButtonDown(1, b.x0, b.y0);
    camera.OnMouseMove(1, b.x1, b.y1);
    camera.OnLButtonUp(0, b.x1, b.y1);
    EXPECT_EQ(down->state, b.down) << b.name;
    EXPECT_EQ(across->state, b.across) << b.name;
  }
  EXPECT_EQ(tline->state, kStateShown);

  PickTLineCommand();
  EXPECT_EQ(ActiveToolCommandId(), 3602);
  camera.OnLButtonDown(1, 100, 20);
  camera.OnLButtonUp(0, 100, 20);
  EXPECT_EQ(tline->state, kStatePicked);
  EXPECT_EQ(down->state, kStatePicked);
  camera.OnRButtonDown(2, 10, 10);
  EXPECT_EQ(tline->state, kStateShown);
  EXPECT_EQ(down->state, kStatePicked);  // only T-lines
}

TEST(PointInPickLasso, EvenOddWithTheBoxFirst) {
  const float square[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
  const float triangle[] = {0, 0, 0, 20, 0, 0, 0, 20, 0};
  struct Case {
    const char* name;
    const float* points;
    int count;
    int x, y;
    int box[4];
    int expected;
  } cases[] = {
      {"inside", square, 4, 5, 5, {0, 0, 10, 10}, 1},
      {"outside the box", square, 4, 15, 5, {0, 0, 10, 10}, 0},
      {"inside but outside a smaller box", square, 4, 5, 5, {6, 0, 10, 10}, 0},
      {"the first vertex", square, 4, 0, 0, {0, 0, 10, 10}, 1},
      {"the left edge", square, 4, 0, 5, {0, 0, 10, 10}, 1},
      {"the right edge", square, 4, 10, 5, {0, 0, 10, 10}, 0},
      {"the bottom edge (top of the screen)", square, 4, 5, 0, {0, 0, 10, 10}, 1},
      {"the top edge", square, 4, 5, 10, {0, 0, 10, 10}, 0},
      {"under the slant", triangle, 3, 9, 9, {0, 0, 20, 20}, 1},
      {"over the slant", triangle, 3, 11, 10, {0, 0, 20, 20}, 0},
      {"no points", square, 0, 5, 5, {0, 0, 10, 10}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInPickLasso(c.x, c.y, c.count, c.points, c.box[0], c.box[1], c.box[2], c.box[3]), c.expected)
        << c.name;
  }
}

// The prepared lasso answers every pixel as the walk round every edge does: lassos drawn by a hand
// (fractional and whole points, repeated points, level and upright edges), a box smaller than the
// lasso, a point that is not a number, and a box too tall to keep its rows.
TEST(PickLasso, AnswersEveryPixelAsTheWalkRoundEveryEdge) {
  std::mt19937 random(51);
  std::uniform_real_distribution<float> coordinate(-5.0f, 45.0f);
  std::uniform_int_distribution<int> whole(-5, 45);
  struct Lasso {
    std::string name;
    std::vector<float> points;
    int box[4];
  };
  std::vector<Lasso> lassos;
  for (int n : {1, 2, 3, 7, 40, 300}) {
    for (int kind = 0; kind < 3; ++kind) {
      Lasso lasso{"points " + std::to_string(n) + " kind " + std::to_string(kind), {}, {-8, -8, 48, 48}};
      for (int i = 0; i < n; ++i) {
        float x = kind == 1 ? static_cast<float>(whole(random)) : coordinate(random);
        float y = kind == 1 ? static_cast<float>(whole(random)) : coordinate(random);
        if (kind == 2 && i > 0 && i % 3 != 0) {  // level, upright and repeated steps
          x = i % 3 == 1 ? lasso.points[3 * (i - 1)] : x;
          y = i % 3 == 2 ? lasso.points[3 * (i - 1) + 1] : y;
        }
        lasso.points.insert(lasso.points.end(), {x, y, 0.0f});
      }
      lassos.push_back(lasso);
    }
  }
  lassos.push_back({"a smaller box", lassos.back().points, {3, 10, 30, 20}});
  Lasso withNan = lassos[10];
  withNan.name = "a point not a number";
  withNan.points[3] = std::numeric_limits<float>::quiet_NaN();
  withNan.points[10] = std::numeric_limits<float>::quiet_NaN();
  lassos.push_back(withNan);
  for (Lasso& lasso : lassos) {
    const int count = static_cast<int>(lasso.points.size() / 3);
    const int* box = lasso.box;
    PickLasso prepared(count, lasso.points.data(), box[0], box[1], box[2], box[3]);
    int differ = 0;
    for (int y = -10; y <= 50; ++y)
      for (int x = -10; x <= 50; ++x)
        differ += prepared.Contains(x, y) !=
                  PointInPickLasso(x, y, count, lasso.points.data(), box[0], box[1], box[2], box[3]);
    EXPECT_EQ(differ, 0) << lasso.name;
  }
  const float tall[] = {0, -1e6f, 0, 10, 1e6f, 0, -10, 1e6f, 0};
  PickLasso prepared(3, tall, -10, -1000000, 10, 1000000);
  for (int y : {-999999, -5, 0, 7, 999999})
    for (int x : {-9, -1, 0, 3, 9})
      EXPECT_EQ(prepared.Contains(x, y), PointInPickLasso(x, y, 3, tall, -10, -1000000, 10, 1000000)) << x << " " << y;
}

}  // namespace
