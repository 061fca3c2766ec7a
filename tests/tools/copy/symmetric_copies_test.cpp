// The copy commands without the mouse in a top or front view of the running program: mirrored,
// half-turned and four-fold copies, Extend and Revolve Copy through their dialogs, and hidden
// copies.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/surface_object.h"
#include "platform/headless/headless_dialogs.h"
#include "tools/copy/symmetric_copies.h"
#include "tools/input/input_view_fixture.h"
#include "tools/kit/tool_parameter_dialogs.h"
#include "tools/kit/tool_services.h"

namespace {

// Most tests here put source objects in the list, run a copy command by number and compare what
// then follows the source with the source's points under a matrix written out by hand. The order
// of the list matters, because a copy is matched to its expected matrix by its place after the
// source. Extend and Revolve Copy take two runs: the first opens the dialog, and after OK the test
// issues the command again, which makes the copies. Extend's settings live in g_copyStepMemory,
// which outlasts the command until ResetProgramState.
constexpr int kTop = 3, kFront = 1;

// A matrix written out row by row.
Matrix4 Rows(std::initializer_list<float> elements) {
  Matrix4 m;
  int k = 0;
  // Elements land in m[0] onwards, so a full matrix needs sixteen values; nothing here counts
  // them. Points are row vectors, which puts a translation in elements 12 to 14.
  for (float e : elements) m[k++] = e;
  return m;
}

// The source net: every coordinate distinct and non-zero, so that each negation shows.
CSurfaceObject* MakeSourceSurface() {
  // The caller owns the raw pointer until Add wraps it in a unique_ptr.
  auto* s = new CSurfaceObject();
  s->rows = 2;
  s->cols = 2;
  const std::vector<Vec3> net = {Vec3(1, 2, 3), Vec3(4, 2, 5), Vec3(1, 6, 7), Vec3(4, 6, 9)};
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  return s;
}

// p with the coordinates of the world axes in `axes` (x 1, y 2, z 4) negated.
Vec3 Negated(Vec3 p, int axes) { return Vec3(axes & 1 ? -p.x : p.x, axes & 2 ? -p.y : p.y, axes & 4 ? -p.z : p.z); }

class SymmetricCopiesTest : public InputViewTest {
 protected:
  Dialog* Open(int id) { return app->dialogs.FindOpen(id); }
  void Play(Dialog* d, DialogAction::Kind kind, int id, std::string text = {}) {
    DialogAction a;
    a.kind = kind;
    a.id = id;
    a.text = std::move(text);
    // A failed ASSERT leaves Play alone, not the test that called it, so later steps still run
    // after a refused action.
    ASSERT_TRUE(HeadlessDialogs::Play(*d, a));
    app->RunUntilIdle();
  }
  template <typename T>
  T* Add(T* object) {
    T* added = AddNewObject(std::unique_ptr<T>(object));
    // Starts a new step after the insertion, so the command under test does not share one with the
    // creation of its source.
    BeginUndoStep();
    return added;
  }
  // The objects after `source` in the list.
  std::vector<CSceneObject*> After(CSceneObject* source) {
    std::vector<CSceneObject*> out;
    // No state is filtered out, so hidden copies are found too, and so is any other source added
    // after this one.
    for (CSceneObject* o = source->next; o; o = o->next) out.push_back(o);
    return out;
  }
  void ExpectPoints(const CPointListObject* copy, const CPointListObject* source, const Matrix4& m) {
    // The sizes must agree before the loop, which indexes both lists by the source's count.
    ASSERT_EQ(copy->points.size(), source->points.size());
    for (int32_t i = 0; i < source->points.size(); ++i) {
      const Vec3 want = TransformPoint(source->points[i], m);
      EXPECT_NEAR(copy->points[i].x, want.x, 1e-5) << i;
      EXPECT_NEAR(copy->points[i].y, want.y, 1e-5) << i;
      EXPECT_NEAR(copy->points[i].z, want.z, 1e-5) << i;
    }
  }
};

struct SymmetricCase {
  const char* name;
  int view;  // standard view
  int command;
  // The bits are world axes, so the front view uses x and z where the top view uses x and y: the
  // front cycle is 1, 5, 4 against 1, 3, 2 from the top.
  std::vector<int> negated;  // per copy: world axes negated (x 1, y 2, z 4)
  // One negated axis is a mirror and turns the normal over; two make a half turn and keep it. The
  // cycle's 1, 3, 2 therefore gives 1, 0, 1.
  std::vector<int> flipped;  // per copy: normal sign turned over
};

TEST_F(SymmetricCopiesTest, EachCommandGivesItsMirroredOrTurnedCopiesInTopAndFrontViews) {
  const SymmetricCase cases[] = {
      {"top vertical mirror", kTop, 4001, {1}, {1}},     {"top horizontal mirror", kTop, 4002, {2}, {1}},
      {"top revolve 180", kTop, 4003, {3}, {0}},         {"top cycle", kTop, 4004, {1, 3, 2}, {1, 0, 1}},
      {"front vertical mirror", kFront, 4001, {1}, {1}}, {"front horizontal mirror", kFront, 4002, {4}, {1}},
      {"front revolve 180", kFront, 4003, {5}, {0}},     {"front cycle", kFront, 4004, {1, 5, 4}, {1, 0, 1}},
  };
  for (const SymmetricCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, the copies of earlier cases would stay in the design for the next
    // command.
    ResetObjectList();
    // The view has to be set before the command runs, since the same command number mirrors along
    // different world axes in different views.
    view->SetStandardView(c.view);
    app->RunUntilIdle();
    CSurfaceObject* source = Add(MakeSourceSurface());
    Command(c.command);
    const std::vector<CSceneObject*> copies = After(source);
    ASSERT_EQ(copies.size(), c.negated.size());
    for (size_t k = 0; k < copies.size(); ++k) {
      ASSERT_EQ(copies[k]->TypeCode(), kTypeSurface);
      const auto* copy = static_cast<const CSurfaceObject*>(copies[k]);
      // Negating (1, 1, 1) yields the diagonal of the expected matrix: mask 5 gives (-1, 1, -1), a
      // half turn about y.
      const Vec3 d = Negated(Vec3(1, 1, 1), c.negated[k]);
      Matrix4 m = kIdentityMatrix;
      m[0] = d.x;
      m[5] = d.y;
      m[10] = d.z;
      ExpectPoints(copy, source, m);
      EXPECT_EQ(copy->normalSign, c.flipped[k] ? -source->normalSign : source->normalSign) << k;
      EXPECT_EQ(copy->state, kStatePicked);
    }
  }
}

TEST_F(SymmetricCopiesTest, CopiesOfOnePassAreNotCopiedAgain) {
  CCurveObject* a = Add(MakeLine(Vec3(1, 1, 0), Vec3(2, 3, 0)));
  Add(MakeLine(Vec3(3, 1, 0), Vec3(4, 1, 0)));
  Command(4004);
  // The 1 is the second line itself, which also follows a. Each of the two lines then gets three
  // copies, 7 objects in all; copying the new ones again would give more.
  EXPECT_EQ(After(a).size(), 1u + 3u * 2u);
}

TEST_F(SymmetricCopiesTest, ExtendCopyRepeatsThePickedObjectsAlongTheDialogsVector) {
  CCurveObject* a = Add(MakeLine(Vec3(0, 0, 0), Vec3(1, 1, 0)));
  CCurveObject* b = Add(MakeLine(Vec3(0, 3, 0), Vec3(1, 4, 0)));
  // The curve command's Extend keeps a count of its own.
  Command(7005);
  Dialog* d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  // Both Extend commands use the same dialog id, so a count of 5 left here would show up in the
  // copy command's dialog if they shared their memory.
  Play(d, DialogAction::kText, kExtendCountEditId, "5");
  Play(d, DialogAction::kClick, kIdOk);
  Command(7005);
  ReturnToPickTool();
  // The copy command works on picked objects, so both lines are picked by hand after the curve
  // tool has gone.
  a->state = b->state = kStatePicked;
  app->RunUntilIdle();
  Command(4005);
  d = Open(kExtendDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetItemText(kExtendCountEditId),
            "2");  // the copy command's own memory
  Play(d, DialogAction::kText, kExtendCountEditId, "3");
  Play(d, DialogAction::kText, kExtendFirstEditId, "2");
  Play(d, DialogAction::kText, kExtendFirstEditId + 1, "0");
  Play(d, DialogAction::kText, kExtendFirstEditId + 2, "0");
  // Cleared so that the last posted command can only come from the OK below.
  shell->postedCommands.clear();
  Play(d, DialogAction::kClick, kIdOk);
  ASSERT_FALSE(shell->postedCommands.empty());
  EXPECT_EQ(shell->postedCommands.back(), 4005);
  Command(4005);
  const std::vector<CSceneObject*> copies = After(b);
  // The count of 3 includes the originals: two further passes over two lines make 4 copies.
  ASSERT_EQ(copies.size(), 4u);
  for (int pass = 0; pass < 2; ++pass) {
    Matrix4 shift = kIdentityMatrix;
    // The passes lie at x shifts of 2 and 4. Within a pass the sources keep their order, so the
    // list reads a+2, b+2, a+4, b+4.
    shift[12] = 2.0f * static_cast<float>(pass + 1);
    ExpectPoints(static_cast<CCurveObject*>(copies[2 * pass]), a, shift);
    ExpectPoints(static_cast<CCurveObject*>(copies[2 * pass + 1]), b, shift);
  }
  EXPECT_EQ(g_copyStepMemory.extendCount, 3);
  ResetProgramState();
  EXPECT_EQ(g_copyStepMemory.extendCount, 2);
  EXPECT_EQ(g_copyStepMemory.extendVector.x, 1.0f);
}

TEST_F(SymmetricCopiesTest, CycleAndRevolveCopyOfACurveAgainstTheirOwnMatrices) {
  auto* curve = MakeLine(Vec3(1, 2, 0), Vec3(2, 4, 0));
  // With x and y unlike in both points, a swapped or wrongly negated axis cannot go unnoticed.
  curve->points[1] = Vec3(3, 1, 0);
  CCurveObject* source = Add(curve);
  Command(4004);
  std::vector<CSceneObject*> copies = After(source);
  ASSERT_EQ(copies.size(), 3u);
  const Matrix4 mirrorX = Rows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const Matrix4 turn = Rows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const Matrix4 mirrorY = Rows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  ExpectPoints(static_cast<CCurveObject*>(copies[0]), source, mirrorX);
  ExpectPoints(static_cast<CCurveObject*>(copies[1]), source, turn);
  ExpectPoints(static_cast<CCurveObject*>(copies[2]), source, mirrorY);

  ResetObjectList();
  auto* again = MakeLine(Vec3(1, 2, 0), Vec3(2, 4, 0));
  again->points[1] = Vec3(3, 1, 0);
  source = Add(again);
  Command(4006);
  Dialog* d = Open(kRevolveDialogId);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetItemText(kRevolveNumberId), "4");
  EXPECT_EQ(d->GetItemText(kRevolveDegreeId), "90");
  Play(d, DialogAction::kClick, kIdOk);
  Command(4006);
  copies = After(source);
  // The number 4 counts the source as well, which leaves copies at 90, 180 and 270 degrees.
  ASSERT_EQ(copies.size(), 3u);
  // A quarter turn counter-clockwise as the top view shows it: (x, y) to (-y, x).
  const Matrix4 quarter = Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  Matrix4 running = kIdentityMatrix;
  for (CSceneObject* copy : copies) {
    // The turns accumulate from copy to copy: (1, 2) goes to (-2, 1), then (-1, -2), then (2, -1).
    running = MultiplyMatrix4(running, quarter);
    ExpectPoints(static_cast<CCurveObject*>(copy), source, running);
  }
}

TEST_F(SymmetricCopiesTest, CopyToHideAddsHiddenPickedCopiesAndCountsThem) {
  std::vector<CCurveObject*> sources;
  // The lines differ in y, so the index-by-index comparison below also proves that the copies keep
  // the order of their sources.
  for (int i = 0; i < 3; ++i) sources.push_back(Add(MakeLine(Vec3(0, float(i), 0), Vec3(1, float(i), 0))));
  Command(4011);
  ASSERT_FALSE(shell->messages.empty());
  EXPECT_EQ(shell->messages.back(), "3 Picked objects are copied to hidden layer!");
  const std::vector<CSceneObject*> copies = After(sources.back());
  ASSERT_EQ(copies.size(), 3u);
  for (size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i]->state, kStateHiddenPicked);
    ExpectPoints(static_cast<CCurveObject*>(copies[i]), sources[i], kIdentityMatrix);
  }
}

}  // namespace
