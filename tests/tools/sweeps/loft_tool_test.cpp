// Surface > Loft in a front view of the running program: sections picked by clicks at their pixels,
// the loft's buttons clicked in its window, its end by the window's close box, by Pick and with no
// camera, and its limits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/curve_object.h"
#include "model/document_file.h"
#include "model/object_list.h"
#include "model/record_stream.h"
#include "model/scene_model.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "platform/headless/headless_dialogs.h"
#include "support/test_paths.h"
#include "tools/input/pick_tools.h"
#include "tools/sweeps/loft_tool.h"
#include "tools/tool_in_view.h"
#include "view/current_view.h"

namespace {

// Six points along x from -6 in steps of 2 at height z, each at its own depth (the front view does
// not show y, so the clicks stay on the straight line).
std::vector<Vec3> SixAlong(float z, float depth) {
  std::vector<Vec3> points;
  for (int i = 0; i < 6; ++i) points.emplace_back(-6.0f + 2.0f * i, depth * i, z);
  return points;
}

std::vector<Vec3> Reversed(std::vector<Vec3> points) { return {points.rbegin(), points.rend()}; }

bool Same(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
  return true;
}

class LoftToolTest : public ToolInViewTest {
 protected:
  void SetUp() override {
    ToolInViewTest::SetUp();
    view = NewDesign();
    ASSERT_NE(view, nullptr);
    view->SetWindowRect(Rect{0, 0, 501, 501});
    view->SetStandardView(1);  // front: x to the right, z up
    view->Redraw();
    app->RunUntilIdle();
    ASSERT_EQ(g_currentCamera, static_cast<CViewCamera*>(view));
  }

  CCurveObject* AddCurve(const std::vector<Vec3>& points, int isClosed = 0) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = isClosed;
    curve->cvsHidden = 1;
    return AddNewObject(std::move(curve));
  }
  // A rows x cols net whose rows are all the same straight row of points along x at height z (the
  // row runs through its anchored ends, so a click on it hits the surface), row i at depth i.
  CSurfaceObject* AddSurface(int rows, int cols, float z, int uClosed = 0, int vClosed = 0, float dx = 1.0f) {
    auto surface = std::make_unique<CSurfaceObject>();
    std::vector<Vec3> net;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) net.emplace_back(-4.0f + dx * j, static_cast<float>(i), z);
    surface->SetPoints(static_cast<int64_t>(net.size()), net.data());
    surface->rows = rows;
    surface->cols = cols;
    surface->uClosed = uClosed;
    surface->vClosed = vClosed;
    surface->cvsHidden = 1;
    return AddNewObject(std::move(surface));
  }

  CLoftTool* Loft() { return dynamic_cast<CLoftTool*>(g_baseTool.get()); }
  Dialog* LoftWindow() { return app->dialogs.FindOpen(kLoftDialogId); }
  void Start() {
    Command(8004);
    ASSERT_NE(Loft(), nullptr);
    ASSERT_NE(LoftWindow(), nullptr);
  }
  // A left click at the model point in the view.
  void Pick(Vec3 p) { In(view).Click(p); }
  // A click on a button of the loft's window; false when the button refused it (disabled).
  bool Press(int id) {
    DialogAction a;
    a.kind = DialogAction::kClick;
    a.id = id;
    const bool taken = HeadlessDialogs::Play(*LoftWindow(), a);
    app->RunUntilIdle();
    return taken;
  }
  // The window's close box: its Cancel (2), then the commands it posted.
  void CloseWindow() {
    DialogAction a;
    a.kind = DialogAction::kClose;
    shell->postedCommands.clear();
    ASSERT_TRUE(HeadlessDialogs::Play(*LoftWindow(), a));
    app->RunUntilIdle();
    EXPECT_EQ(shell->postedCommands, std::vector<int>{3600});
    Pump();
  }
  // Runs the commands posted so far, in order.
  void Pump() {
    while (!shell->postedCommands.empty()) {
      const int id = shell->postedCommands.front();
      shell->postedCommands.erase(shell->postedCommands.begin());
      Command(id);
    }
  }
  // The enabled buttons, as "1001 1002 1003" ("" for none).
  std::string Enabled() {
    std::string ids;
    for (int id : {kLoftReverseSectionButton, kLoftReverseSurfaceButton, kLoftSwapUvButton}) {
      if (!LoftWindow()->IsItemEnabled(id)) continue;
      if (!ids.empty()) ids += ' ';
      ids += std::to_string(id);
    }
    return ids;
  }
  std::vector<Vec3> NetRow(const CSurfaceObject* s, int r) {
    return std::vector<Vec3>(s->points.begin() + r * s->cols, s->points.begin() + (r + 1) * s->cols);
  }
  std::vector<Vec3> PointsOf(const CPointListObject* o) {
    return std::vector<Vec3>(o->points.begin(), o->points.end());
  }
  int EntriesInCurrentStep() {
    int count = 0;
    for (UndoEntry* e = view->model->undoRing[view->model->undoIndex]; e; e = e->next) ++count;
    return count;
  }

  COrvaView* view = nullptr;
};

TEST_F(LoftToolTest, TwoCurvesClosedByTheWindowGiveOnePickedSurfaceThatOneUndoTakesBack) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  CCurveObject* b = AddCurve(SixAlong(-4, -0.25f));
  Start();
  EXPECT_EQ(LoftWindow()->Caption(), "Loft Surface");
  EXPECT_EQ(LoftWindow()->GetItemText(kLoftReverseSectionButton), "Reverse Section");
  EXPECT_EQ(Enabled(), "");
  ASSERT_FALSE(shell->statusTexts.empty());
  EXPECT_EQ(shell->statusTexts.back(), "Pick curves / surfaces to create a lofting surface...");
  CSurfaceObject* loft = Loft()->preview;
  ASSERT_NE(loft, nullptr);
  EXPECT_EQ(loft->state, kStateInvalid);

  Pick(Vec3(-1, 0, 4));
  EXPECT_EQ(LoftWindow()->Caption(), "Loft Surface (1)");
  EXPECT_EQ(Enabled(), "1001");
  Pick(Vec3(1, 0, -4));
  EXPECT_EQ(LoftWindow()->Caption(), "Loft Surface (2)");
  EXPECT_EQ(loft->state, kStateInvalid);  // still only the preview
  EXPECT_TRUE(shell->messages.empty());

  CloseWindow();
  EXPECT_EQ(LoftWindow(), nullptr);
  EXPECT_EQ(Loft(), nullptr);
  EXPECT_EQ(g_baseTool->CommandId(), 3600);
  EXPECT_EQ(loft->state, kStatePicked);
  EXPECT_EQ(loft->rows, 2);
  EXPECT_EQ(loft->cols, 6);
  EXPECT_EQ(loft->vClosed, 0);
  EXPECT_EQ(loft->uClosed, 0);
  EXPECT_TRUE(Same(NetRow(loft, 0), PointsOf(a)));
  EXPECT_TRUE(Same(NetRow(loft, 1), PointsOf(b)));
  EXPECT_EQ(loft->normalSign, NetSignedVolume(loft->points.data(), 2, 6, 0, 0) >= 0 ? 1 : -1);
  EXPECT_EQ(a->state, kStateRemoved);
  EXPECT_EQ(b->state, kStateRemoved);

  Command(57643);  // Undo
  EXPECT_EQ(loft->state, -98);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(b->state, kStatePicked);
}

// One step of an edge case: a click at a model point (or a button, or a right click) and what the
// loft then shows.
struct LoftStep {
  enum Kind { kPick, kRightClick, kDoubleClick, kButton } kind;
  Vec3 at;
  int button;
  const char* enabled;  // the enabled buttons after the step
  int rows, cols, closed;
  int messages;  // mismatch messages shown so far
};

struct LoftCase {
  const char* name;
  std::vector<LoftStep> steps;
};

TEST_F(LoftToolTest, EdgeCasesAndTheButtonsAfterEachStep) {
  using S = LoftStep;
  const Vec3 closedCurve(-1, 0, 8), openCurve(-1, 0, 4), fivePoints(-1, 0, 0);
  const Vec3 tube(-1, 0, -4), tall(-1, 0, -8), square(-1, 0, -12);
  const std::vector<LoftCase> cases = {
      {"closed first curve; a later open one is taken",
       {{S::kPick, closedCurve, 0, "1001", 1, 6, 1, 0}, {S::kPick, openCurve, 0, "1001", 2, 6, 1, 0}}},
      {"a curve of another count is refused",
       {{S::kPick, openCurve, 0, "1001", 1, 6, 0, 0}, {S::kPick, fivePoints, 0, "1001", 1, 6, 0, 1}}},
      {"a first surface closed in u only lies transposed",
       {{S::kPick, tube, 0, "1001 1002 1003", 6, 3, 1, 0}}},
      {"Swap UV on it takes its rows again",
       {{S::kPick, tube, 0, "1001 1002 1003", 6, 3, 1, 0}, {S::kButton, {}, kLoftSwapUvButton, "1001 1002 1003", 3, 6, 0, 0}}},
      {"a later 6 x 4 surface lies transposed; Swap UV stays off",
       {{S::kPick, openCurve, 0, "1001", 1, 6, 0, 0}, {S::kPick, tall, 0, "1001 1002", 5, 6, 0, 0}}},
      {"a later square surface may be swapped",
       {{S::kPick, openCurve, 0, "1001", 1, 6, 0, 0}, {S::kPick, square, 0, "1001 1002 1003", 7, 6, 0, 0}}},
      {"right clicks take the sections back one by one",
       {{S::kPick, openCurve, 0, "1001", 1, 6, 0, 0},
        {S::kPick, tall, 0, "1001 1002", 5, 6, 0, 0},
        {S::kRightClick, Vec3(20, 0, 20), 0, "1001", 1, 6, 0, 0},
        {S::kRightClick, Vec3(20, 0, 20), 0, "", 0, 6, 0, 0},
        {S::kRightClick, Vec3(20, 0, 20), 0, "", 0, 6, 0, 0}}},
      {"a click on nothing picks nothing", {{S::kPick, Vec3(20, 0, 20), 0, "", 0, 0, 0, 0}}},
      {"a left double-click picks with its press and takes nothing back",
       {{S::kPick, openCurve, 0, "1001", 1, 6, 0, 0}, {S::kDoubleClick, openCurve, 0, "1001", 2, 6, 0, 0}}},
  };
  for (const LoftCase& c : cases) {
    SCOPED_TRACE(c.name);
    Command(3600);
    view->model->NewModel();
    shell->messages.clear();
    AddCurve(SixAlong(8, 0), 1);
    AddCurve(SixAlong(4, 0));
    AddCurve({Vec3(-4, 0, 0), Vec3(-2, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(4, 0, 0)});
    AddSurface(3, 6, -4, 1, 0);  // closed in u only
    AddSurface(6, 4, -8, 0, 0, 2.0f);
    AddSurface(6, 6, -12);
    view->Redraw();
    app->RunUntilIdle();
    Start();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const LoftStep& s = c.steps[i];
      SCOPED_TRACE(i);
      switch (s.kind) {
        case S::kPick: Pick(s.at); break;
        case S::kRightClick: In(view).RightClick(s.at); break;
        case S::kDoubleClick: In(view).DoubleClick(s.at); break;
        case S::kButton: EXPECT_TRUE(Press(s.button)); break;
      }
      EXPECT_EQ(Enabled(), s.enabled);
      EXPECT_EQ(Loft()->preview->rows, s.rows);
      EXPECT_EQ(Loft()->preview->pointCount(), s.rows * s.cols);
      if (s.rows > 0) {
        EXPECT_EQ(Loft()->preview->cols, s.cols);
        EXPECT_EQ(Loft()->preview->vClosed, s.closed);
      }
      EXPECT_EQ(static_cast<int>(shell->messages.size()), s.messages);
      if (s.messages > 0) {
        EXPECT_EQ(shell->messages.back(),
                  "This curve or surface mismatches with the loft surface! Please select other curves or surfaces.");
      }
    }
  }
}

TEST_F(LoftToolTest, ALaterSectionTakenTransposedAndSwapUvThatDoesNothingOnIt) {
  AddCurve(SixAlong(4, 0));
  CSurfaceObject* tall = AddSurface(6, 4, -8, 0, 0, 2.0f);  // 6 rows of 4: its columns are the rows
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(-1, 0, -8));
  CSurfaceObject* loft = Loft()->preview;
  ASSERT_EQ(loft->rows, 5);
  for (int r = 0; r < 4; ++r) {
    std::vector<Vec3> column;
    for (int i = 0; i < 6; ++i) column.push_back(tall->NetPoint(i, r));
    EXPECT_TRUE(Same(NetRow(loft, 1 + r), column)) << r;
  }
  const std::vector<Vec3> before = PointsOf(loft);
  EXPECT_FALSE(Press(kLoftSwapUvButton));  // off: the window refuses the click
  Loft()->OnSwapUv();                       // and the handler itself leaves the net alone
  EXPECT_TRUE(Same(PointsOf(loft), before));
  EXPECT_EQ(Loft()->swapped[1], 1);
}

TEST_F(LoftToolTest, ReverseSectionAndReverseSurfaceTurnOnlyTheLastSectionInTheNet) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  CCurveObject* b = AddCurve(SixAlong(-4, -0.25f));
  CSurfaceObject* square = AddSurface(6, 6, -12);
  const std::vector<Vec3> bAsItWas = PointsOf(b);
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(1, 0, -4));
  ASSERT_TRUE(Press(kLoftReverseSectionButton));
  CSurfaceObject* loft = Loft()->preview;
  EXPECT_TRUE(Same(NetRow(loft, 0), PointsOf(a)));
  EXPECT_TRUE(Same(NetRow(loft, 1), Reversed(bAsItWas)));
  EXPECT_TRUE(Same(PointsOf(b), bAsItWas));  // the curve itself is untouched
  ASSERT_TRUE(Press(kLoftReverseSectionButton));
  EXPECT_TRUE(Same(NetRow(loft, 1), bAsItWas));

  // A square surface: Reverse Surface turns its rows over, Swap UV then takes it transposed with the
  // two reverse flags exchanged.
  Pick(Vec3(-1, 0, -12));
  ASSERT_TRUE(Press(kLoftReverseSurfaceButton));
  for (int r = 0; r < 6; ++r) EXPECT_TRUE(Same(NetRow(loft, 2 + r), NetRow(square, 5 - r))) << r;
  ASSERT_TRUE(Press(kLoftSwapUvButton));
  EXPECT_EQ(Loft()->reverseRows[2], 0);
  EXPECT_EQ(Loft()->reverseSection[2], 1);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(loft->NetPoint(2 + r, c).y, square->NetPoint(5 - c, r).y) << r << c;
  EXPECT_TRUE(Same(NetRow(loft, 1), bAsItWas));  // the earlier sections stay as they were laid
}

TEST_F(LoftToolTest, OneCurvePickedTwiceGivesTwoEqualRowsAndIsRemovedOnce) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(-1, 0, 4));
  CSurfaceObject* loft = Loft()->preview;
  ASSERT_EQ(loft->rows, 2);
  EXPECT_TRUE(Same(NetRow(loft, 0), NetRow(loft, 1)));
  CloseWindow();
  EXPECT_EQ(loft->state, kStatePicked);
  EXPECT_EQ(a->state, kStateRemoved);
  EXPECT_EQ(EntriesInCurrentStep(), 3);  // the loft's creation and the curve's copy twice
  Command(57643);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(loft->state, -98);
}

TEST_F(LoftToolTest, ClosingAfterOneSectionLeavesTheDesignAsItWas) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  const std::vector<Vec3> points = PointsOf(a);
  Start();
  Pick(Vec3(-1, 0, 4));
  CSurfaceObject* loft = Loft()->preview;
  CloseWindow();
  EXPECT_EQ(Loft(), nullptr);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_TRUE(Same(PointsOf(a), points));
  EXPECT_EQ(loft->state, kStateInvalid);
  EXPECT_EQ(loft->rows, 0);
  EXPECT_EQ(loft->cols, 0);
  EXPECT_EQ(loft->pointCount(), 0);
  EXPECT_TRUE(PickedObjects(3).empty());
}

// A loft that makes nothing leaves no undo step: the first Undo takes back the user's own last step.
TEST_F(LoftToolTest, ALoftThatMakesNothingLeavesNoUndoStep) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  BeginUndoStep();
  CCurveObject* b = AddCurve(SixAlong(2, 0.5f));  // the user's last step
  BeginUndoStep();
  Start();
  Pick(Vec3(-1, 0, 4));
  CloseWindow();
  ASSERT_EQ(Loft(), nullptr);
  Command(57643);
  EXPECT_LT(b->state, 0);
  EXPECT_GE(a->state, kStateShown);
}

TEST_F(LoftToolTest, APickPastEitherLimitIsRefusedAndTheToolStaysAsItWas) {
  // 256 sections: the 257th is refused.
  AddCurve(SixAlong(4, 0));
  Start();
  for (int k = 0; k < kLoftMaxSections; ++k) Pick(Vec3(-1, 0, 4));
  ASSERT_EQ(Loft()->n, kLoftMaxSections);
  ASSERT_TRUE(shell->messages.empty());
  const std::vector<Vec3> before = PointsOf(Loft()->preview);
  Pick(Vec3(-1, 0, 4));
  EXPECT_EQ(shell->messages.size(), 1u);
  EXPECT_EQ(Loft()->n, kLoftMaxSections);
  EXPECT_EQ(Loft()->preview->rows, kLoftMaxSections);
  EXPECT_TRUE(Same(PointsOf(Loft()->preview), before));
  EXPECT_EQ(Enabled(), "1001");

  // 1,048,576 points: a 1024 x 1024 first section fills the loft, a 1024-point curve is refused. The
  // net is a tenth of a unit across so that its wire frame stays light.
  Command(3600);
  shell->messages.clear();
  auto big = std::make_unique<CSurfaceObject>();
  big->SetPoints(1024 * 1024);
  big->rows = big->cols = 1024;
  for (int i = 0; i < 1024; ++i)
    for (int j = 0; j < 1024; ++j) big->NetPoint(i, j) = Vec3(10.0f + 1e-4f * j, 1e-4f * i, 10.0f);
  big->cvsHidden = 1;
  big->uLevel = big->vLevel = 0;
  AddNewObject(std::move(big));
  std::vector<Vec3> line;
  for (int j = 0; j < 1024; ++j) line.emplace_back(-5.0f + 0.01f * j, 0.0f, -10.0f);
  CCurveObject* curve = AddCurve(line);
  curve->level = 0;
  view->Redraw();
  app->RunUntilIdle();
  Start();
  Pick(Vec3(10.05f, 0, 10));
  ASSERT_EQ(Loft()->n, 1);
  ASSERT_EQ(Loft()->preview->pointCount(), kLoftMaxPoints);
  EXPECT_TRUE(shell->messages.empty());
  Pick(Vec3(0, 0, -10));
  EXPECT_EQ(shell->messages.size(), 1u);
  EXPECT_EQ(Loft()->n, 1);
  EXPECT_EQ(Loft()->preview->rows, 1024);
  EXPECT_EQ(Loft()->preview->pointCount(), kLoftMaxPoints);
  EXPECT_EQ(Enabled(), "1001 1002 1003");
}

TEST_F(LoftToolTest, DisplacedByPickTheLoftCommitsInItsOwnStep) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  CCurveObject* b = AddCurve(SixAlong(-4, -0.25f));
  Start();
  const int loftStep = view->model->undoIndex;
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(1, 0, -4));
  CSurfaceObject* loft = Loft()->preview;
  Command(3600);
  EXPECT_EQ(LoftWindow(), nullptr);
  EXPECT_EQ(loft->state, kStatePicked);
  EXPECT_EQ(a->state, kStateRemoved);
  // The creation and both removals are in the loft's step; Pick's new step holds nothing yet.
  int inLoftStep = 0;
  for (UndoEntry* e = view->model->undoRing[loftStep]; e; e = e->next) ++inLoftStep;
  EXPECT_EQ(inLoftStep, 3);
  EXPECT_EQ(view->model->undoIndex, loftStep);
  Command(57643);
  EXPECT_EQ(loft->state, -98);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(b->state, kStatePicked);
}

TEST_F(LoftToolTest, DroppedWithNoCameraItRecordsAndRemovesNothing) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  AddCurve(SixAlong(-4, -0.25f));
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(1, 0, -4));
  CSurfaceObject* loft = Loft()->preview;
  const int index = view->model->undoIndex;
  const int entries = EntriesInCurrentStep();
  CViewCamera* camera = SetCurrentCamera(nullptr);
  ReturnToPickTool();
  app->RunUntilIdle();  // the loft's memory goes at idle
  SetCurrentCamera(camera);
  EXPECT_EQ(Loft(), nullptr);
  EXPECT_EQ(LoftWindow(), nullptr);
  EXPECT_EQ(view->model->undoIndex, index);
  EXPECT_EQ(EntriesInCurrentStep(), entries);
  EXPECT_EQ(a->state, kStatePicked);
  EXPECT_EQ(loft->state, kStateInvalid);
}

// Cancel while an override tool runs ends that tool only: the loft stays the base tool without its
// window, keeps its sections and still commits when Pick takes over.
TEST_F(LoftToolTest, CancelDuringAnOverrideToolEndsThatToolAndLeavesTheLoftWithoutItsWindow) {
  CCurveObject* a = AddCurve(SixAlong(4, 0.5f));
  AddCurve(SixAlong(-4, -0.25f));
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(1, 0, -4));
  CLoftTool* loft = Loft();
  LoggingTool input(kOverrideTool, "input", &log);
  ASSERT_EQ(g_overrideTool, &input);
  DialogAction close;
  close.kind = DialogAction::kClose;
  shell->postedCommands.clear();
  ASSERT_TRUE(HeadlessDialogs::Play(*LoftWindow(), close));
  app->RunUntilIdle();
  EXPECT_EQ(g_overrideTool, nullptr);
  EXPECT_TRUE(shell->postedCommands.empty());
  EXPECT_EQ(LoftWindow(), nullptr);
  ASSERT_EQ(Loft(), loft);
  EXPECT_EQ(loft->n, 2);
  EXPECT_EQ(a->state, kStatePicked);
  CSurfaceObject* surface = loft->preview;
  Command(3600);
  EXPECT_EQ(Loft(), nullptr);
  EXPECT_EQ(surface->state, kStatePicked);
  EXPECT_EQ(a->state, kStateRemoved);
}

// Closing the design ends the loft before its objects go (the design's new Pick tool displaces it);
// its memory, freed later at idle, reaches none of them.
TEST_F(LoftToolTest, ADesignClosedUnderTheLoftEndsItBeforeItsObjectsGo) {
  AddCurve(SixAlong(4, 0.5f));
  AddCurve(SixAlong(-4, -0.25f));
  Start();
  Pick(Vec3(-1, 0, 4));
  Pick(Vec3(1, 0, -4));
  app->backend.messageBoxAnswers = {kIdNo};  // not saved
  Close(view);
  EXPECT_EQ(Loft(), nullptr);
  EXPECT_EQ(LoftWindow(), nullptr);
  EXPECT_EQ(RetiredToolCount(), 0);
  view = NewDesign();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(g_objectListHead, nullptr);
}

// The design the loft scenario of the running program opens (tests/tools/sweeps/data/loft.ozd), as
// this build writes it (ORVANITE_WRITE_GOLDEN writes it anew): two straight 6-point curves across
// the front view, 12 units apart, on layer 1. Lofting them as the scenario does gives the 2 x 6 net.
TEST_F(LoftToolTest, TheScenarioDesignOfTwoCurves) {
  std::vector<CCurveObject*> curves;
  for (float z : {6.0f, -6.0f}) {
    std::vector<Vec3> points;
    for (int i = 0; i < 6; ++i) points.emplace_back(-10.0f + 4.0f * i, z > 0 ? 0.0f : 2.0f * (i % 2), z);
    CCurveObject* c = AddCurve(points);
    c->layer = 1;
    c->state = kStateShown;
    curves.push_back(c);
  }
  MemoryRecordStream out;
  {
    CurrentStreamGuard guard(&out);
    WriteObjectList(g_objectListHead);
  }
  const std::vector<uint8_t> bytes = out.Bytes();
  testing_support::ExpectGoldenFile("tools/sweeps/data/loft.ozd", std::string(bytes.begin(), bytes.end()));

  Start();
  Pick(Vec3(-3, 0, 6));
  Pick(Vec3(3, 0, -6));
  CSurfaceObject* loft = Loft()->preview;
  CloseWindow();
  EXPECT_EQ(loft->state, kStatePicked);
  EXPECT_EQ(loft->rows, 2);
  EXPECT_EQ(loft->cols, 6);
  for (CCurveObject* c : curves) EXPECT_EQ(c->state, kStateRemoved);
}

}  // namespace
