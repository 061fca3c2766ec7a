// Surface > Step and Surface > Divide in the running program: the levels Step gives, the nets
// Divide makes and the surfaces it leaves alone, their dialogs answered by control id.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/curve_object.h"
#include "model/group_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "model/surface_object.h"
#include "platform/headless/headless_backend.h"
#include "tools/input/input_view_fixture.h"
#include "tools/surfaces/surface_dialogs.h"
#include "tools/surfaces/surface_divide.h"

namespace {

constexpr int kUndo = 57643;

// The surface's point (i, j) is (i, 2 j, 0): a net whose refinement is easy to foresee along each
// direction.
std::unique_ptr<CSurfaceObject> GridSurface(int rows, int cols) {
  auto s = std::make_unique<CSurfaceObject>();
  s->rows = rows;
  s->cols = cols;
  s->SetPoints(int64_t{rows} * cols);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) s->NetPoint(i, j) = Vec3(float(i), float(2 * j), 0.0f);
  return s;
}

// A base tool that picks an object as it leaves its slot: a worker sees that object picked only
// when the command returned to picking before it ran.
class PickOnLeaveTool : public CInteractiveTool {
 public:
  PickOnLeaveTool(const ToolKey& key, CSceneObject* target) : CInteractiveTool(key, kToolBase), target_(target) {}
  int CommandId() override { return 4712; }
  void OnLeave(bool) override { target_->state = kStatePicked; }

 private:
  CSceneObject* target_;
};

class SurfaceStepDivideTest : public InputViewTest {
 protected:
  CSurfaceObject* Add(std::unique_ptr<CSurfaceObject> s) { return AddNewObject(std::move(s)); }
  // The surfaces of the design that are shown or picked, in list order.
  std::vector<CSurfaceObject*> Surfaces() {
    std::vector<CSurfaceObject*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == kTypeSurface && o->state >= 0 && o->state <= kStatePicked)
        all.push_back(static_cast<CSurfaceObject*>(o));
    return all;
  }
  int ObjectCount() {
    int n = 0;
    for (CSceneObject* o = g_objectListHead; o; o = o->next) ++n;
    return n;
  }
  // Whether any undo entry of the current model holds a saved copy of the object (a change of it).
  static bool Recorded(const CSceneObject* object) {
    CSceneModel* model = CurrentUndoModel();
    for (UndoEntry* slot : model->undoRing)
      for (UndoEntry* e = slot; e; e = e->next)
        if (!UndoKindKeepsLiveObject(e->kind) && e->object && e->object->next == object) return true;
    return false;
  }
  // Runs the worker as one undo step of its own.
  void Divide(int number, int which) {
    BeginUndoStep();
    DivideSurfaces(number, which);
  }
};

TEST(SteppedLevel, TheThreeModesHeldToTheLargestLevel) {
  struct Case {
    int32_t level;
    int value, mode;
    int32_t expected;
  };
  const Case cases[] = {
      {8, 5, kStepAssign, 5},         {8, 0, kStepAssign, 0},
      {8, 2, kStepIncrease, 16},      {8, 3, kStepDecrease, 3},
      {8, 8, kStepDecrease, 1},       {8, 256, kStepIncrease, 256},
      {256, 256, kStepIncrease, 256}, {1 << 24, 256, kStepIncrease, 1 << 24},
      {300, 2, kStepIncrease, 300},   {8, 0, kStepDecrease, 8},
      {0, 0, kStepDecrease, 0},       {9, 2, kStepDecrease, 5},
      {8, 0, kStepIncrease, 0},       {8, 1, 7, 8},
      // A level above the largest still goes down when divided; assigning more than the largest holds.
      {1000, 2, kStepDecrease, 500},  {8, 300, kStepAssign, 256},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SteppedLevel(c.level, c.value, c.mode), c.expected) << c.level << " " << c.value << " mode " << c.mode;
}

TEST_F(SurfaceStepDivideTest, StepByTwoHundredFiftySixTwiceGivesTwoHundredFiftySix) {
  CSurfaceObject* s = Add(GridSurface(4, 4));
  for (int run = 0; run < 2; ++run) SurfaceStep(1, 1, 256, 256, kStepIncrease);
  EXPECT_EQ(s->uLevel, 256);
  EXPECT_EQ(s->vLevel, 256);
  // Two more: 8 x 256^4 is past 32 bits, yet the level stays where it is held.
  for (int run = 0; run < 2; ++run) SurfaceStep(1, 1, 256, 256, kStepIncrease);
  EXPECT_EQ(s->uLevel, 256);
  SurfaceStep(1, 0, 0, 0, kStepDecrease);  // a divisor of 0 keeps the level
  EXPECT_EQ(s->uLevel, 256);
  SurfaceStep(0, 1, 0, 64, kStepDecrease);
  EXPECT_EQ(s->uLevel, 256);
  EXPECT_EQ(s->vLevel, 4);
}

// Surfaces among a Boolean object's children, nested ones too, each get their own entry; a curve is
// left as it is; one Undo takes the whole command back.
TEST_F(SurfaceStepDivideTest, StepReachesBooleanChildrenAndUndoesAsOneStep) {
  CSurfaceObject* plain = Add(GridSurface(4, 4));
  auto inner = std::make_unique<CGroupObject>();
  CSurfaceObject* deep = GridSurface(4, 4).release();
  inner->AppendChild(deep);
  auto outer = std::make_unique<CGroupObject>();
  CSurfaceObject* child = GridSurface(4, 4).release();
  outer->AppendChild(child);
  outer->AppendChild(inner.release());
  AddNewObject(std::move(outer));
  auto curve = std::make_unique<CCurveObject>();
  curve->SetPoints(4);
  curve->level = 8;
  CCurveObject* c = AddNewObject(std::move(curve));
  BeginUndoStep();
  SurfaceStep(1, 0, 3, 5, kStepDecrease);
  for (CSurfaceObject* s : {plain, child, deep}) {
    EXPECT_EQ(s->uLevel, 3);
    EXPECT_EQ(s->vLevel, 8);  // V-Step not ticked
  }
  EXPECT_EQ(c->level, 8);
  Command(kUndo);
  for (CSurfaceObject* s : {plain, child, deep}) EXPECT_EQ(s->uLevel, 8);
}

TEST_F(SurfaceStepDivideTest, DivideGivesTheRefinedCounts) {
  struct Case {
    const char* name;
    int rows, cols, uClosed, vClosed, uStartFree, uEndFree, vStartFree, vEndFree, number, which;
    int32_t rowsAfter, colsAfter;
  };
  const Case cases[] = {
      {"both by 2, open", 4, 4, 0, 0, 0, 0, 0, 0, 2, kDivideBoth, 7, 7},
      {"V by 3, closed rows", 4, 6, 0, 1, 0, 0, 0, 0, 3, kDivideV, 4, 18},
      {"U by 2, free ends", 5, 4, 0, 0, 1, 1, 0, 0, 2, kDivideU, 7, 4},
      {"U by 4, closed", 6, 3, 1, 0, 0, 0, 0, 0, 4, kDivideU, 24, 3},
      {"both by 3, closed u, one free end in v", 4, 5, 1, 0, 0, 0, 1, 0, 3, kDivideBoth, 12, 11},
      {"by 1 keeps the counts", 5, 6, 0, 0, 0, 1, 1, 0, 1, kDivideBoth, 5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    auto made = GridSurface(c.rows, c.cols);
    made->uClosed = c.uClosed;
    made->vClosed = c.vClosed;
    made->uStartFree = c.uStartFree;
    made->uEndFree = c.uEndFree;
    made->vStartFree = c.vStartFree;
    made->vEndFree = c.vEndFree;
    made->uLevel = 5;
    made->normalSign = -1;
    CSurfaceObject* source = Add(std::move(made));
    Divide(c.number, c.which);
    EXPECT_EQ(g_divideNumber, c.number);
    EXPECT_EQ(g_divideDirection, c.which);
    EXPECT_EQ(source->state, -1);
    ASSERT_EQ(Surfaces().size(), 1u);
    const CSurfaceObject* copy = Surfaces()[0];
    EXPECT_EQ(copy->state, kStatePicked);
    EXPECT_EQ(copy->rows, c.rowsAfter);
    EXPECT_EQ(copy->cols, c.colsAfter);
    EXPECT_EQ(copy->pointCount(), c.rowsAfter * c.colsAfter);
    // Every other field is the source's.
    EXPECT_EQ(copy->uClosed, c.uClosed);
    EXPECT_EQ(copy->vStartFree, c.vStartFree);
    EXPECT_EQ(copy->uLevel, 5);
    EXPECT_EQ(copy->normalSign, -1);
  }
}

// On an open net with every end anchored a straight row stays straight and evenly spaced: the
// divided net of (i, 2 j) by 2 is (i / 2, j), which shows every point in its place.
TEST_F(SurfaceStepDivideTest, DivideBothPutsEveryRefinedPointInItsPlace) {
  Add(GridSurface(3, 4));
  Divide(2, kDivideBoth);
  ASSERT_EQ(Surfaces().size(), 1u);
  CSurfaceObject* s = Surfaces()[0];
  ASSERT_EQ(s->rows, 5);
  ASSERT_EQ(s->cols, 7);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 7; ++j) {
      EXPECT_NEAR(s->NetPoint(i, j).x, i * 0.5f, 1e-5) << i << " " << j;
      EXPECT_NEAR(s->NetPoint(i, j).y, float(j), 1e-5) << i << " " << j;
    }
}

TEST_F(SurfaceStepDivideTest, DivideScalesTrimLoopsInTheDividedDirections) {
  struct Case {
    int which;
    float u, v;
  };
  for (const Case& c : {Case{kDivideBoth, 3.0f, 4.0f}, Case{kDivideU, 3.0f, 2.0f}, Case{kDivideV, 1.5f, 4.0f}}) {
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    auto made = GridSurface(4, 4);
    auto* loop = new TrimLoop;
    loop->count = 1;
    loop->points = new float[2]{1.5f, 2.0f};
    made->trimLoops = loop;
    CSurfaceObject* source = Add(std::move(made));
    Divide(2, c.which);
    ASSERT_EQ(Surfaces().size(), 1u);
    const TrimLoop* scaled = Surfaces()[0]->trimLoops;
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(scaled, source->trimLoops);
    EXPECT_FLOAT_EQ(scaled->points[0], c.u) << c.which;
    EXPECT_FLOAT_EQ(scaled->points[1], c.v) << c.which;
    EXPECT_FLOAT_EQ(source->trimLoops->points[0],
                    1.5f);  // the source keeps its own
  }
}

// One deletion generation: earlier deletions age; Undo brings the source back and removes the copy.
TEST_F(SurfaceStepDivideTest, DivideIsOneDeletionGenerationAndUndoes) {
  CSurfaceObject* earlier = Add(GridSurface(4, 4));
  earlier->state = -1;
  CSurfaceObject* source = Add(GridSurface(4, 5));
  const std::vector<Vec3> before(source->points.begin(), source->points.end());
  const int objects = ObjectCount();
  EXPECT_FALSE(Recorded(source));
  Divide(2, kDivideV);
  EXPECT_TRUE(Recorded(source));
  EXPECT_EQ(earlier->state, -2);
  EXPECT_EQ(source->state, -1);
  EXPECT_EQ(ObjectCount(), objects + 1);
  Command(kUndo);
  app->RunUntilIdle();
  EXPECT_EQ(source->state, kStatePicked);
  ASSERT_EQ(Surfaces().size(), 1u);
  EXPECT_EQ(Surfaces()[0], source);
  ASSERT_EQ(source->pointCount(), static_cast<int32_t>(before.size()));
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(source->points[k].x, before[k].x) << k;
    EXPECT_EQ(source->points[k].y, before[k].y) << k;
  }
}

// Nets that cannot be refined stay as they are: no copy, no undo entry, still picked.
TEST_F(SurfaceStepDivideTest, DivideLeavesSurfacesItCannotRefine) {
  struct Case {
    const char* name;
    int rows, cols, freeEnds, number, which;
  };
  const Case cases[] = {
      {"two free points a row", 4, 2, 1, 2, kDivideV},
      {"two free points a row, both", 4, 2, 1, 2, kDivideBoth},
      {"one row", 1, 5, 0, 2, kDivideU},
      {"dividing by 0", 4, 4, 0, 0, kDivideBoth},
      // (99 x 99 + 1)^2 points do not fit in a net: refused before any work is done.
      {"a net too large to hold", 100, 100, 0, 99, kDivideBoth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->state >= 0) o->state = -1;
    auto made = GridSurface(c.rows, c.cols);
    made->vStartFree = made->vEndFree = c.freeEnds;
    CSurfaceObject* s = Add(std::move(made));
    const int objects = ObjectCount();
    Divide(c.number, c.which);
    EXPECT_EQ(s->state, kStatePicked);
    EXPECT_EQ(s->rows, c.rows);
    EXPECT_EQ(s->pointCount(), c.rows * c.cols);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_FALSE(Recorded(s));
  }
}

TEST_F(SurfaceStepDivideTest, SurfaceStepDialogRefusesValuesPastTheRangeAndStaysOpen) {
  CSurfaceObject* s = Add(GridSurface(4, 4));
  for (int id : {kStepUValueEditId, kStepVValueEditId}) {
    for (const char* text : {"257", "-1"}) {
      SCOPED_TRACE(testing::Message() << id << " " << text);
      app->backend.messageBoxTexts.clear();
      app->backend.messageBoxAnswers = {kIdOk};
      bool stillOpen = false;
      app->dialogs.Expect(kSurfaceStepDialogId)
          .Check(kStepUCheckId, 1)
          .SetText(id, text)
          .Ok()
          .Call([&](Dialog& d) { stillOpen = !d.Ended(); })
          .Cancel();
      Command(8121);
      EXPECT_TRUE(stillOpen);
      ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
      EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 0 and 256.");
    }
  }
  EXPECT_EQ(s->uLevel, 8);  // Cancel calls nothing
}

// Entering an edit ticks its direction, the values as they were typed kept; OK returns to picking,
// then steps once.
TEST_F(SurfaceStepDivideTest, SurfaceStepDialogTicksOnFocusAndStepsOnceAfterReturningToPicking) {
  CSurfaceObject* s = Add(GridSurface(4, 4));
  s->state = kStateShown;
  MakeTool<PickOnLeaveTool>(s);
  int uTick = -1, vTick = -1;
  app->dialogs.Expect(kSurfaceStepDialogId)
      .Check(kStepModeRadioId + 1, 1)
      .SetText(kStepVValueEditId, "2")
      .Focus(kStepVValueEditId)
      .Call([&](Dialog& d) {
        uTick = d.IsChecked(kStepUCheckId);
        vTick = d.IsChecked(kStepVCheckId);
      })
      .Ok();
  Command(8121);
  EXPECT_EQ(uTick, 0);
  EXPECT_EQ(vTick, 1);
  EXPECT_EQ(s->vLevel, 16);  // once: 8 x 2
  EXPECT_EQ(s->uLevel, 8);
  EXPECT_EQ(dynamic_cast<PickOnLeaveTool*>(g_baseTool.get()), nullptr);
  // The dialog keeps what was confirmed.
  EXPECT_EQ(SurfaceStepDialog().doV, 1);
  EXPECT_EQ(SurfaceStepDialog().vValue, 2);
  EXPECT_EQ(SurfaceStepDialog().mode, kStepIncrease);
  // Entering the U value's edit (the focus elsewhere first: it opens there) ticks U-Step; Cancel then
  // steps nothing and keeps the values.
  app->dialogs.Expect(kSurfaceStepDialogId)
      .Focus(kStepModeRadioId)
      .Focus(kStepUValueEditId)
      .Call([&](Dialog& d) { uTick = d.IsChecked(kStepUCheckId); })
      .Cancel();
  Command(8121);
  EXPECT_EQ(uTick, 1);
  EXPECT_EQ(SurfaceStepDialog().doU, 0);
  EXPECT_EQ(s->vLevel, 16);
  EXPECT_EQ(s->uLevel, 8);
}

TEST_F(SurfaceStepDivideTest, DivideSurfaceDialogRefusesNumbersBelowOneAndNonNumbers) {
  CSurfaceObject* s = Add(GridSurface(4, 4));
  for (const char* text : {"0", "x", "-3", "100"}) {
    for (bool byList : {false, true}) {
      SCOPED_TRACE(testing::Message() << text << (byList ? " list" : " button"));
      app->backend.messageBoxTexts.clear();
      app->backend.messageBoxAnswers = {kIdOk};
      bool stillOpen = false;
      auto& script = app->dialogs.Expect(kDivideSurfaceDialogId).SetText(kDivideSurfaceListId, text);
      if (byList)
        script.DoubleClick(kDivideSurfaceListId);
      else
        script.Ok();
      script.Call([&](Dialog& d) { stillOpen = !d.Ended(); }).Cancel();
      Command(8120);
      EXPECT_TRUE(stillOpen);
      ASSERT_EQ(app->backend.messageBoxTexts.size(), 1u);
      EXPECT_EQ(app->backend.messageBoxTexts[0], "Please enter an integer between 1 and 99.");
    }
  }
  EXPECT_EQ(s->state, kStatePicked);  // Cancel calls nothing
  EXPECT_EQ(g_divideNumber, 2);
}

TEST_F(SurfaceStepDivideTest, DivideSurfaceDialogDividesOnceAfterReturningToPicking) {
  CSurfaceObject* s = Add(GridSurface(4, 4));
  s->state = kStateShown;
  MakeTool<PickOnLeaveTool>(s);
  app->dialogs.Expect(kDivideSurfaceDialogId).Check(kDivideWhichRadioId + 2, 1).SetText(kDivideSurfaceListId, "3").Ok();
  Command(8120);
  EXPECT_EQ(s->state, -1);
  ASSERT_EQ(Surfaces().size(), 1u);
  EXPECT_EQ(Surfaces()[0]->cols, 10);  // V by 3, once
  EXPECT_EQ(Surfaces()[0]->rows, 4);
  EXPECT_EQ(g_divideDirection, kDivideV);
  // The list's double-click on "2" is OK, with the direction kept from last time.
  app->dialogs.Expect(kDivideSurfaceDialogId).DoubleClick(kDivideSurfaceListId, 0);
  Command(8120);
  ASSERT_EQ(Surfaces().size(), 1u);
  EXPECT_EQ(Surfaces()[0]->cols, 19);
  EXPECT_EQ(g_divideNumber, 2);
}

}  // namespace
