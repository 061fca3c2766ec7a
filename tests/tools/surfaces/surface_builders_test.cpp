// Surfaces from curves in a front view of the running program (X across, Z up, Y into the screen with its
// sign -1): a curve typed with the mouse and revolved through dialog 241, Extend through dialog 209,
// Transform through dialog 257, the revolved lattice against the test's own rotation, and nets too large to
// hold.
#include "tools/surfaces/surface_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/mesh_walk.h"
#include "kernel/bspline.h"
#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_nets.h"
#include "model/surface_object.h"
#include "platform/headless/headless_dialogs.h"
#include "tools/input/input_view_fixture.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "tools/kit/transform_dialog.h"

namespace {

constexpr int kUndo = 57643, kRedo = 57644;

class SurfaceBuildersTest : public InputViewTest {
 protected:
  void SetUp() override {
    InputViewTest::SetUp();
    view->SetStandardView(1);
    view->Redraw();
    app->RunUntilIdle();
  }
  Dialog* Open(int id) { return app->dialogs.FindOpen(id); }
  void Play(Dialog* d, DialogAction::Kind kind, int id, std::string text = {}) {
    DialogAction a;
    a.kind = kind;
    a.id = id;
    a.text = std::move(text);
    ASSERT_TRUE(HeadlessDialogs::Play(*d, a));
    app->RunUntilIdle();
  }
  // The command's first run, the dialog's OK, and the run OK posted.
  void RunTwoPass(int command, int dialogId, const std::vector<std::pair<int, std::string>>& texts) {
    Command(command);
    Dialog* d = Open(dialogId);
    ASSERT_NE(d, nullptr);
    for (const auto& [id, text] : texts) Play(d, DialogAction::kText, id, text);
    shell->postedCommands.clear();
    Play(d, DialogAction::kClick, kIdOk);
    ASSERT_EQ(shell->postedCommands, std::vector<int>{command});
    Command(command);
  }
  CCurveObject* AddCurve(const std::vector<Vec3>& points, int closed = 0) {
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    curve->closed = closed;
    return AddNewObject(std::move(curve));
  }
  template <typename T>
  static std::vector<T*> Shown(int type) {
    std::vector<T*> all;
    for (CSceneObject* o = g_objectListHead; o; o = o->next)
      if (o->TypeCode() == type && (o->state == kStateShown || o->state == kStatePicked))
        all.push_back(static_cast<T*>(o));
    return all;
  }
};

void ExpectNear(Vec3 got, Vec3 want, double tolerance = 1e-5) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The Revolve dialog is as tall as its controls need: no empty lower half below the two check boxes
// and the buttons (a drop-down list counts one line, its list opens over what lies below).
TEST_F(SurfaceBuildersTest, TheRevolveDialogEndsAMarginBelowItsLowestControl) {
  Command(8001);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  const DialogTemplate& t = d->Template();
  int lowest = 0;
  for (const ControlTemplate& c : t.controls) {
    const bool dropDown = c.kind == ControlKind::kComboDropDown || c.kind == ControlKind::kComboDropList;
    lowest = std::max(lowest, c.y + (dropDown ? 12 : c.cy));
  }
  EXPECT_GE(t.cy - lowest, 4);
  EXPECT_LE(t.cy - lowest, 10);
}

TEST_F(SurfaceBuildersTest, ATypedClosedCurveRevolvedVerticallyIsOneUndoStepAwayFromTheCurve) {
  Command(7000);
  const std::vector<Vec3> clicks = {Vec3(5, 0, -5), Vec3(10, 0, 0), Vec3(5, 0, 5), Vec3(2, 0, 0)};
  for (Vec3 p : clicks) Mouse().Click(p);
  Command(7100);
  RunTwoPass(8001, kRevolveDialogId, {{kRevolveNumberId, "6"}, {kRevolveDegreeId, "60"}});
  EXPECT_EQ(g_revolveCount, 6);
  EXPECT_EQ(g_revolveDegrees, 60.0f);

  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  const CSurfaceObject* s = surfaces[0];
  EXPECT_EQ(s->state, kStatePicked);
  ASSERT_EQ(s->rows, 6);
  ASSERT_EQ(s->cols, 4);
  EXPECT_EQ(s->uClosed, 1);
  EXPECT_EQ(s->vClosed, 1);
  CCurveObject* curve = nullptr;
  for (CSceneObject* o = g_objectListHead; o; o = o->next)
    if (o->TypeCode() == kTypeCurve) curve = static_cast<CCurveObject*>(o);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->state, kStateRemoved);
  ASSERT_EQ(curve->pointCount(), 4);
  for (int j = 0; j < 4; ++j) {
    const Vec3 c = curve->points[static_cast<size_t>(j)];
    ExpectNear(c, clicks[static_cast<size_t>(j)], 1e-4);
    ExpectNear(s->points[static_cast<size_t>(j)], Vec3(c.x * 1.2f, c.y * 1.2f, c.z), 1e-4);
  }

  Command(kUndo);
  EXPECT_TRUE(Shown<CSurfaceObject>(kTypeSurface).empty());
  ASSERT_EQ(Shown<CCurveObject>(kTypeCurve).size(), 1u);
  Command(kUndo);
  EXPECT_TRUE(Shown<CCurveObject>(kTypeCurve).empty());
  Command(kRedo);
  EXPECT_EQ(Shown<CCurveObject>(kTypeCurve).size(), 1u);
  Command(kRedo);
  EXPECT_EQ(Shown<CSurfaceObject>(kTypeSurface).size(), 1u);
  EXPECT_TRUE(Shown<CCurveObject>(kTypeCurve).empty());
}

// Horizontal Revolve turns about the world axis the view shows across (X in the front view); the
// dialog opens with Full revolution every time, and an open revolve is scaled across the axis too.
TEST_F(SurfaceBuildersTest, HorizontalRevolveTurnsAboutTheAcrossAxisAndOpensWithAFullTurn) {
  const std::vector<Vec3> points = {Vec3(-1, 0, 2), Vec3(0, 0, 3), Vec3(1, 0, 2)};
  AddCurve(points);
  Command(8002);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->IsChecked(kRevolveFullId), 1);
  Play(d, DialogAction::kClick, kRevolveFullId);
  ASSERT_EQ(d->IsChecked(kRevolveFullId), 0);
  Play(d, DialogAction::kText, kRevolveNumberId, "3");
  Play(d, DialogAction::kText, kRevolveDegreeId, "90");
  Play(d, DialogAction::kClick, kIdOk);
  Command(8002);
  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  CSurfaceObject* s = surfaces[0];
  ASSERT_EQ(s->rows, 3);
  ASSERT_EQ(s->cols, 3);
  EXPECT_EQ(s->uClosed, 0);
  const double scale = 3.0 / (std::cos(std::numbers::pi / 2) + 2.0);  // 1.5
  for (int j = 0; j < 3; ++j) {
    const Vec3 p = points[static_cast<size_t>(j)];
    const Vec3 first = s->NetPoint(0, j);
    ExpectNear(first, Vec3(p.x, static_cast<float>(p.y * scale), static_cast<float>(p.z * scale)), 1e-5);
    for (int i = 1; i < 3; ++i) {
      // Each row the one before turned by a quarter about X, whichever way: X kept, the distance kept,
      // and a quarter turn between neighbours.
      const Vec3 a = s->NetPoint(i - 1, j), b = s->NetPoint(i, j);
      EXPECT_NEAR(b.x, a.x, 1e-5);
      EXPECT_NEAR(std::hypot(b.y, b.z), std::hypot(a.y, a.z), 1e-4);
      EXPECT_NEAR(a.y * b.y + a.z * b.z, 0.0, 1e-4);
    }
  }
  Command(8002);
  d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->IsChecked(kRevolveFullId), 1);
}

// Extend's vector goes to the view's axes with their signs: in the front view depth is -Y, vertical is +Z.
TEST_F(SurfaceBuildersTest, ExtendMovesTheSecondRowAlongTheViewsAxes) {
  struct Case {
    const char *x, *y, *z;
    Vec3 move;
  };
  const Case cases[] = {
      {"0", "0", "1", Vec3(0, -1, 0)}, {"0", "1", "0", Vec3(0, 0, 1)}, {"2", "0", "0", Vec3(2, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.x) + c.y + c.z);
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 2), Vec3(3, 0, 1)};
    CCurveObject* curve = AddCurve(points);
    RunTwoPass(8000, kExtendDialogId,
               {{kExtendCountEditId, "2"},
                {kExtendFirstEditId, c.x},
                {kExtendFirstEditId + 1, c.y},
                {kExtendFirstEditId + 2, c.z}});
    EXPECT_EQ(curve->state, kStateRemoved);
    const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
    ASSERT_FALSE(surfaces.empty());
    CSurfaceObject* s = surfaces.back();
    ASSERT_EQ(s->rows, 2);
    ASSERT_EQ(s->cols, 3);
    EXPECT_EQ(s->uClosed, 0);
    for (int j = 0; j < 3; ++j) {
      const Vec3 p = points[static_cast<size_t>(j)];
      ExpectNear(s->NetPoint(0, j), p);
      ExpectNear(s->NetPoint(1, j), Vec3(p.x + c.move.x, p.y + c.move.y, p.z + c.move.z));
    }
    s->state = kStateShown;
  }
}

// The first use of Extend starts from the depth vector; later uses open with the vector last taken.
TEST_F(SurfaceBuildersTest, ExtendsFirstUseOpensWithTheDepthVector) {
  g_extendVector = Vec3(3, 0, 0);
  Command(8000);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetItemText(kExtendCountEditId), "2");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "0");
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId + 2), "1");
  Play(d, DialogAction::kText, kExtendFirstEditId, "4");
  Play(d, DialogAction::kClick, kIdOk);
  Command(8000);
  EXPECT_EQ(g_extendVector.x, 4.0f);
  Command(8000);
  d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetItemText(kExtendFirstEditId), "4");
}

// The remembered parameters go back to their start values with the rest of the program's state.
TEST_F(SurfaceBuildersTest, TheRememberedParametersAreReset) {
  g_extendCount = 7;
  g_extendVector = Vec3(1, 2, 3);
  g_revolveCount = 9;
  g_revolveDegrees = 12.5f;
  g_revolveClockwise = 1;
  ResetProgramState();
  EXPECT_EQ(g_extendCount, 2);
  EXPECT_EQ(g_extendVector.x, 0.0f);
  EXPECT_EQ(g_extendVector.y, 0.0f);
  EXPECT_EQ(g_extendVector.z, 1.0f);
  EXPECT_EQ(g_revolveCount, 6);
  EXPECT_EQ(g_revolveDegrees, 60.0f);
  EXPECT_EQ(g_revolveClockwise, 0);
}

TEST_F(SurfaceBuildersTest, TransformSweepsEachPickedCurveIntoTheDialogsCountOfRows) {
  CCurveObject* a = AddCurve({Vec3(0, 0, 0), Vec3(1, 0, 1)});
  CCurveObject* b = AddCurve({Vec3(4, 0, 0), Vec3(5, 0, 1), Vec3(6, 0, 0)});
  app->dialogs.Expect(kTransformDialogId)
      .SetText(kTransformCountEditId, "3")
      .SetText(kTransformMoveEditId, "1")
      .SetText(kTransformMoveEditId + 1, "0")
      .SetText(kTransformMoveEditId + 2, "0")
      .Ok();
  Command(8003);
  EXPECT_EQ(a->state, kStateRemoved);
  EXPECT_EQ(b->state, kStateRemoved);
  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(surfaces[0]->cols, 2);
  EXPECT_EQ(surfaces[1]->cols, 3);
  for (CSurfaceObject* s : surfaces) {
    ASSERT_EQ(s->rows, 3);
    for (int i = 1; i < 3; ++i)
      for (int j = 0; j < s->cols; ++j) {
        const Vec3 p = s->NetPoint(0, j);
        ExpectNear(s->NetPoint(i, j), Vec3(p.x + static_cast<float>(i), p.y, p.z));
      }
  }
}

// The revolved surface at level 8 against the curve's own points turned by the test's rotation: at the u
// knots exactly, between them within half a percent inside the circle.
TEST_F(SurfaceBuildersTest, TheRevolvedLatticesKnotRowsAreTheCurveTurned) {
  const std::vector<Vec3> points = {Vec3(1, 0, -2), Vec3(2, 0, -1), Vec3(2.5f, 0, 1), Vec3(1.5f, 0, 2)};
  CCurveObject* curve = AddCurve(points);
  std::unique_ptr<Vec3[]> polygon, evaluated;
  int32_t n = 0, count = 0;
  BuildCurveControlPolygon(4, curve->points.data(), curve->startFree, curve->endFree, 0, n, polygon);
  ComputeCurvePoints(polygon.get(), n, evaluated, count, 8);
  ASSERT_GT(count, 0);

  RevolvePickedCurves(6, RevolveStep(1, 60.0f, 0), 1, 1);
  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  SurfaceRows lattice = TessellateRows(*surfaces[0]);
  ASSERT_EQ(lattice.rows, 6 * 8 + 1);
  ASSERT_EQ(lattice.cols, count);
  for (int i = 0; i < lattice.rows; ++i) {
    const double t = i / 8.0 * std::numbers::pi / 3.0;
    for (int j = 0; j < count; ++j) {
      const Vec3 c = evaluated[static_cast<size_t>(j)];
      const Vec3 got = lattice.At(i, j);
      if (i % 8 == 0) {
        SCOPED_TRACE(testing::Message() << "knot row " << i / 8 << " column " << j);
        // Turned about +Z by k x 60 degrees, anticlockwise as the front view's vertical axis points.
        const Vec3 want(static_cast<float>(c.x * std::cos(t) - c.y * std::sin(t)),
                        static_cast<float>(c.x * std::sin(t) + c.y * std::cos(t)), c.z);
        ExpectNear(got, want);
      } else {
        const double rc = std::hypot(c.x, c.y), rg = std::hypot(got.x, got.y);
        EXPECT_LE(rg, rc * (1 + 1e-6)) << i << " " << j;
        EXPECT_GE(rg, rc * 0.995) << i << " " << j;
        EXPECT_NEAR(got.z, c.z, 1e-5);
      }
    }
  }
}

TEST_F(SurfaceBuildersTest, ClockwiseFlipsTheRevolvesOutside) {
  const std::vector<Vec3> points = {Vec3(1, 0, -2), Vec3(2, 0, 0), Vec3(1, 0, 2)};
  AddCurve(points);
  RevolvePickedCurves(6, RevolveStep(1, 60.0f, 0), 1, 1);
  AddCurve(points);
  RevolvePickedCurves(6, RevolveStep(1, 60.0f, 1), 1, 1);
  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 2u);
  const double anticlockwise = NetSignedVolume(surfaces[0]->points.data(), 6, 3, 1, 0);
  const double clockwise = NetSignedVolume(surfaces[1]->points.data(), 6, 3, 1, 0);
  EXPECT_NE(anticlockwise, 0.0);
  EXPECT_NEAR(clockwise, -anticlockwise, 1e-4 * std::fabs(anticlockwise));
  EXPECT_EQ(surfaces[0]->normalSign, -surfaces[1]->normalSign);
}

// A net of a point in every place would pass a gigabyte: no surface, the curve as it was, no undo entry; a
// curve without points under a full revolve gives a net without columns.
TEST_F(SurfaceBuildersTest, NetsTooLargeToHoldBuildNothing) {
  CCurveObject* big = AddCurve(std::vector<Vec3>(10000, Vec3(1, 0, 0)));
  ExtendPickedCurves(10000, Vec3(0, 0, 1));
  EXPECT_TRUE(Shown<CSurfaceObject>(kTypeSurface).empty());
  EXPECT_EQ(big->state, kStatePicked);
  EXPECT_EQ(big->pointCount(), 10000);
  RevolvePickedCurves(10000, RevolveStep(1, 60.0f, 0), 1, 1);
  EXPECT_TRUE(Shown<CSurfaceObject>(kTypeSurface).empty());
  EXPECT_EQ(big->state, kStatePicked);
  big->state = kStateShown;

  CCurveObject* empty = AddCurve({});
  RevolvePickedCurves(6, RevolveStep(1, 60.0f, 0), 1, 1);
  const auto surfaces = Shown<CSurfaceObject>(kTypeSurface);
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(surfaces[0]->rows, 6);
  EXPECT_EQ(surfaces[0]->cols, 0);
  EXPECT_EQ(surfaces[0]->normalSign, 1);
  EXPECT_EQ(empty->state, kStateRemoved);
}

}  // namespace
