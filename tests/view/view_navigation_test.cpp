// The views as the user drives them: new windows and their orientations, the View menu's
// orientation, zoom, flip and reset commands, TAB drags and the wheel, and the layouts of several
// views, all through the real message path of the headless program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "app/ui_strings.h"
#include "support/headless_app.h"
#include "model/surface_object.h"
#include "support/view_driver.h"
#include "tools/kit/tool_drags.h"
#include "view/current_view.h"
#include "view/draw_caches.h"
#include "view/orva_view.h"
#include "view_test_support.h"

namespace {

class ViewNavigationTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    LoadBuiltInUIStrings();
    app = std::make_unique<HeadlessApp>(1000, 760);
    DocStrings strings;
    strings.filterName = "Orvanite Files (*.ozd)";
    strings.filterExt = ".ozd";
    app->app->AddDocTemplate(std::make_unique<DocTemplate>(
        129, strings, [] { return std::make_unique<COrvaDoc>(); },
        [this]() -> std::unique_ptr<ChildFrame> {
          if (framesLeft == 0) return nullptr;
          if (framesLeft > 0) --framesLeft;
          return std::make_unique<CChildFrame>();
        },
        [] { return std::make_unique<COrvaView>(); }));
  }
  void TearDown() override {
    app.reset();
    ViewStateTest::TearDown();
  }
  COrvaView* Active() { return static_cast<COrvaView*>(app->frame()->GetActiveView()); }
  static std::string Caption(COrvaView* v) { return v->GetParentFrame()->Caption(); }
  void Command(int id) {
    app->frame()->Send(kMsgCommand, static_cast<uint64_t>(id));
    app->RunUntilIdle();
  }
  COrvaView* NewDesign() {
    app->app->OnFileNew();
    app->RunUntilIdle();
    return Active();
  }
  std::vector<COrvaView*> Views() {
    std::vector<COrvaView*> out;
    for (View* v : Active()->GetDocument()->Views()) out.push_back(static_cast<COrvaView*>(v));
    return out;
  }
  COrvaView* ViewWith(int orientation) {
    for (COrvaView* v : Views())
      if (v->orientation == orientation) return v;
    return nullptr;
  }
  // Frames still to be made; -1: no limit.
  int framesLeft = -1;
  std::unique_ptr<HeadlessApp> app;
};

void ExpectMatrix(const Matrix4& a, const Matrix4& b) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(a[k], b[k], 1e-5f) << "element " << k;
}

TEST_F(ViewNavigationTest, NewWindowsAreFrontViewsUnlessTheSameSettingsAreAskedFor) {
  COrvaView* first = NewDesign();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->orientation, 1);
  EXPECT_EQ(first->renderMode, 0);
  EXPECT_EQ(Caption(first), "Front (X/Z)");

  Command(3203);  // Top
  Command(3103);  // Fast Shading
  EXPECT_EQ(Caption(first), "Top (X/Y)");
  Command(kCmdWindowNew);
  COrvaView* plain = Active();
  ASSERT_NE(plain, first);
  EXPECT_EQ(plain->orientation, 1);
  EXPECT_EQ(plain->renderMode, 0);
  EXPECT_EQ(Caption(plain), "Front (X/Z)");

  app->frame()->MDIActivate(first->GetParentFrame());
  Command(3441);
  COrvaView* copy = Active();
  ASSERT_NE(copy, first);
  ASSERT_NE(copy, plain);
  EXPECT_EQ(copy->orientation, 3);
  EXPECT_EQ(copy->renderMode, 100);
  EXPECT_EQ(Caption(copy), "Top (X/Y)");
  EXPECT_EQ(g_newViewSource, nullptr);
  EXPECT_EQ(g_newViewOrientations.top, -1);
}

TEST_F(ViewNavigationTest, ASourceViewThatGoesIsNotCopiedByLaterViews) {
  COrvaView* first = NewDesign();
  Command(kCmdWindowNew);
  COrvaView* second = Active();
  second->renderMode = 20;
  g_newViewSource = second;
  g_newViewOrientations.values[0] = 3;
  g_newViewOrientations.values[1] = 2;
  g_newViewOrientations.top = 1;
  second->GetParentFrame()->Send(kMsgClose);
  app->RunUntilIdle();
  EXPECT_EQ(g_newViewSource, nullptr);
  app->frame()->MDIActivate(first->GetParentFrame());
  Command(kCmdWindowNew);
  EXPECT_EQ(Active()->orientation, 2);
  EXPECT_EQ(Active()->renderMode, 0);
}

TEST_F(ViewNavigationTest, AFullNewViewStackOverwritesItsTop) {
  for (int i = 0; i < NewViewOrientations::kSlots; ++i) QueueNewView(1);
  QueueNewView(5);
  EXPECT_EQ(g_newViewOrientations.top, 9);
  EXPECT_EQ(g_newViewOrientations.values[9], 5);
  EXPECT_EQ(g_newViewOrientations.values[8], 1);
}

TEST_F(ViewNavigationTest, OrientationsKeepTheOffsetsAlongTheirWorldAxes) {
  COrvaView* v = NewDesign();
  app->frame()->MDIMaximize(v->GetParentFrame());
  app->RunUntilIdle();
  v->worldToView[12] = 1.0f;
  v->worldToView[13] = 2.0f;
  v->worldToView[14] = 3.0f;
  Command(3203);  // top after front: depth offset becomes the vertical one
  Matrix4 top = kIdentityMatrix;
  top[12] = 1.0f;
  top[13] = 3.0f;
  top[14] = 2.0f;
  ExpectMatrix(v->worldToView, top);
  EXPECT_EQ(Caption(v), "Top (X/Y)");

  // Flip Up twice in a top view: relabelled first, then turned by half a degree.
  Command(3420);
  EXPECT_EQ(v->orientation, 0);
  EXPECT_EQ(Caption(v), "3D");
  ExpectMatrix(v->worldToView, top);
  Command(3420);
  EXPECT_NEAR(v->worldToView[5], std::cos(0.0087266f), 1e-6f);
  EXPECT_NEAR(std::fabs(v->worldToView[6]), std::sin(0.0087266f), 1e-6f);
  const Matrix4 own3D = v->worldToView;

  // Leaving 3-D saves the matrix; another view's later exit replaces it; 3200 gives back the last.
  Command(3201);
  ExpectMatrix(g_saved3DMatrix, own3D);
  Command(kCmdWindowNew);
  COrvaView* other = Active();
  other->orientation = 0;
  other->RotateDegrees(30.0f, 1);
  const Matrix4 other3D = other->worldToView;
  Command(3202);
  ExpectMatrix(g_saved3DMatrix, other3D);
  app->frame()->MDIActivate(v->GetParentFrame());
  Command(3200);
  ExpectMatrix(v->worldToView, other3D);
  EXPECT_EQ(Caption(v), "3D");

  // Reset of a 3-D view: front axes at zoom 1, still "3D".
  v->zoomScale = 3.0f;
  Command(3440);
  Matrix4 front;
  for (int k = 0; k < 16; ++k) front[k] = 0.0f;
  front[0] = 1.0f;
  front[9] = 1.0f;
  front[6] = -1.0f;
  front[15] = 1.0f;
  ExpectMatrix(v->worldToView, front);
  EXPECT_FLOAT_EQ(v->zoomScale, 1.0f);
  EXPECT_EQ(Caption(v), "3D");
}

TEST_F(ViewNavigationTest, TheOrientationAViewHasOnlyMaximisesIt) {
  COrvaView* v = NewDesign();
  Command(kCmdWindowNew);
  app->frame()->MDIActivate(v->GetParentFrame());
  app->RunUntilIdle();
  const Matrix4 before = v->worldToView;
  Command(3201);
  EXPECT_TRUE(v->GetParentFrame()->IsMaximized());
  ExpectMatrix(v->worldToView, before);
  // Once maximised, choosing it again draws nothing.
  v->GetCanvas()->Fill(0xFF00FF);
  Command(3201);
  EXPECT_EQ(v->GetCanvas()->CountPixels(0xFF00FF), static_cast<size_t>(v->ClientWidth() * v->ClientHeight()));
}

TEST_F(ViewNavigationTest, ZoomCommandsCapTheirStepsAndFittingKeepsAFinitePositiveZoom) {
  COrvaView* v = NewDesign();
  g_navigationStep = 21.0f;
  Command(3410);
  EXPECT_NEAR(v->zoomScale, std::pow(1.01f, 16.0f), 1e-4f);
  Command(3411);
  EXPECT_NEAR(v->zoomScale, 1.0f, 1e-4f);
  g_navigationStep = 1.0f;
  v->orientation = 0;
  g_navigationStep = 15.0f;
  Command(3430);  // a roll of at most ten steps
  EXPECT_NEAR(std::atan2(v->worldToView[1], v->worldToView[0]), 10 * 0.0087266f, 1e-5f);
  g_navigationStep = 1.0f;
  Command(3440);

  struct Case {
    Vec3 min, max;
    float zoom;
    Vec3 centre;
  };
  const float inf = INFINITY;
  const float nan = NAN;
  const Case cases[] = {
      {{2, 3, 4}, {2, 3, 4}, 1.0f, {2, 3, 4}},        // a point: centred at zoom 1
      {{-5, -1, -1}, {5, 1, 1}, 5.0f, {0, 0, 0}},     // fits the widest half extent
      {{0, 0, 0}, {nan, 1, 1}, 25.0f, {0, 0, 0}},     // not a number
      {{-inf, 0, 0}, {inf, 0, 0}, 1.0f, {0, 0, 0}},   // no size to measure
  };
  for (const Case& c : cases) {
    v->worldToView[12] = v->worldToView[13] = v->worldToView[14] = 0.0f;
    FitCameraToBox(v, c.min, c.max);
    EXPECT_TRUE(std::isfinite(v->zoomScale) && v->zoomScale > 0.0f);
    EXPECT_TRUE(std::isfinite(v->worldToView[12]) && std::isfinite(v->worldToView[13]));
    if (std::isfinite(c.max.x) && !std::isnan(c.max.x)) {
      EXPECT_NEAR(v->zoomScale, c.zoom, 1e-4f);
      const Vec3 shown = TransformPoint(c.centre, v->worldToView);
      EXPECT_NEAR(shown.x, 0.0f, 1e-4f);
      EXPECT_NEAR(shown.y, 0.0f, 1e-4f);
    }
  }
}

TEST_F(ViewNavigationTest, ZoomingToAScreenBoxCentresItsPixel) {
  COrvaView* v = NewDesign();
  const int w = v->viewport[2];
  const int h = v->viewport[3];
  v->ApplyProjection();
  Vec3 before;
  ScreenToPlanePoint(1, static_cast<float>(w / 4), static_cast<float>(h / 4), before);
  ZoomCameraToScreenBox(v, w / 4, h / 4, w / 4, 0);
  EXPECT_NEAR(v->zoomScale, 2.0f, 0.02f);
  v->ApplyProjection();
  Vec3 shown = TransformPoint(before, GetComposedMatrix());
  // The pixel lands on the viewport's centre pixel (integer halves).
  EXPECT_NEAR(shown.x, w / 2, 1.0f);
  EXPECT_NEAR(shown.y, h / 2, 1.0f);
}

}  // namespace

namespace {

class ViewLayoutTest : public ViewNavigationTest {
 protected:
  Rect Area() const {
    MdiClient* c = app->frame()->GetMdiClient();
    return Rect{0, 0, c->ClientWidth(), c->ClientHeight()};
  }
};

TEST_F(ViewLayoutTest, FourViewsFromOneFrontView) {
  COrvaView* front = NewDesign();
  app->frame()->MDIMaximize(front->GetParentFrame());
  Command(3103);
  Command(3300);
  ASSERT_EQ(Views().size(), 4u);
  const int hw = Area().right / 2;
  const int hh = Area().bottom / 2;
  struct Expected {
    int orientation;
    Rect rect;
    const char* caption;
  };
  const Expected expected[] = {
      {1, {0, hh, hw, 2 * hh}, "Front (X/Z)"},
      {2, {hw, hh, 2 * hw, 2 * hh}, "Right (Y/Z)"},
      {3, {0, 0, hw, hh}, "Top (X/Y)"},
      {0, {hw, 0, 2 * hw, hh}, "3D"},
  };
  for (const Expected& e : expected) {
    COrvaView* v = ViewWith(e.orientation);
    ASSERT_NE(v, nullptr) << e.orientation;
    ChildFrame* f = v->GetParentFrame();
    EXPECT_FALSE(f->IsMaximized());
    EXPECT_EQ(f->WindowRect().left, e.rect.left);
    EXPECT_EQ(f->WindowRect().top, e.rect.top);
    EXPECT_EQ(f->WindowRect().right, e.rect.right);
    EXPECT_EQ(f->WindowRect().bottom, e.rect.bottom);
    EXPECT_EQ(f->Caption(), e.caption);
    EXPECT_EQ(v->renderMode, 100);
    EXPECT_EQ(v->viewport[2], v->ClientWidth());
  }
  EXPECT_EQ(Active(), front);
  EXPECT_EQ(g_newViewOrientations.top, -1);
  EXPECT_EQ(g_newViewSource, nullptr);

  // A wheel notch over one view draws that view alone.
  auto* probe = new ProbeObject(2, {-1, -1, -1}, {1, 1, 1});
  LinkObject(probe);
  app->RunUntilIdle();
  const int draws = probe->draws;
  COrvaView* top = ViewWith(3);
  const float zoom = top->zoomScale;
  app->PostWheel(top, 120, 10, 10);
  app->RunUntilIdle();
  EXPECT_EQ(probe->draws, draws + 1);
  EXPECT_NEAR(top->zoomScale, zoom * 1.1f, 1e-5f);
}

TEST_F(ViewLayoutTest, TwoViewsFromALoneFreeViewUseIt) {
  COrvaView* v = NewDesign();
  Command(3200);
  v->RotateDegrees(20.0f, 0);
  const Matrix4 own = v->worldToView;
  Command(3310);
  ASSERT_EQ(Views().size(), 2u);
  EXPECT_EQ(v->orientation, 1);
  ExpectMatrix(g_saved3DMatrix, own);
  COrvaView* right = ViewWith(2);
  ASSERT_NE(right, nullptr);
  const int hw = Area().right / 2;
  EXPECT_EQ(v->GetParentFrame()->WindowRect().right, hw);
  EXPECT_EQ(v->GetParentFrame()->WindowRect().bottom, Area().bottom);
  EXPECT_EQ(right->GetParentFrame()->WindowRect().left, hw);
  EXPECT_EQ(Active(), v);
}

TEST_F(ViewLayoutTest, ViewsBeyondTheSlotsStayWhereTheyAre) {
  COrvaView* first = NewDesign();
  for (int i = 0; i < 4; ++i) Command(kCmdWindowNew);
  ASSERT_EQ(Views().size(), 5u);
  std::vector<Rect> before;
  for (COrvaView* v : Views()) before.push_back(v->GetParentFrame()->WindowRect());
  app->frame()->MDIActivate(first->GetParentFrame());
  Command(3311);
  EXPECT_EQ(Views().size(), 5u);
  int placed = 0;
  int untouched = 0;
  for (size_t i = 0; i < Views().size(); ++i) {
    const Rect r = Views()[i]->GetParentFrame()->WindowRect();
    if (r.left == 0 && r.right == Area().right && r.Height() == Area().bottom / 2) ++placed;
    else if (r.left == before[i].left && r.top == before[i].top && r.right == before[i].right) ++untouched;
  }
  EXPECT_EQ(placed, 2);
  EXPECT_EQ(untouched, 3);
  EXPECT_EQ(first->orientation, 1);
}

TEST_F(ViewLayoutTest, ALayoutWhoseViewsCannotBeMadeGivesUpAfterOneMoreRun) {
  COrvaView* front = NewDesign();
  framesLeft = 0;
  Command(3300);  // bounded: a layout that posted itself for ever would never let the queue run dry
  EXPECT_EQ(Views().size(), 1u);
  EXPECT_EQ(g_newViewOrientations.top, -1);
  EXPECT_EQ(g_newViewSource, nullptr);
  framesLeft = -1;
  Command(3203);
  Command(kCmdWindowNew);
  EXPECT_NE(Active(), front);
  EXPECT_EQ(Active()->orientation, 1);
  EXPECT_EQ(Active()->renderMode, 0);
}

TEST_F(ViewLayoutTest, MinimisingAViewKeepsItsCameraAndDepthBuffer) {
  COrvaView* v = NewDesign();
  Command(kCmdWindowNew);
  const int w = v->viewport[2];
  const int h = v->viewport[3];
  ASSERT_NE(v->depthBuffer, nullptr);
  app->frame()->MDIMinimize(v->GetParentFrame());
  app->RunUntilIdle();
  EXPECT_EQ(v->viewport[2], w);
  EXPECT_EQ(v->viewport[3], h);
  EXPECT_EQ(v->depthBuffer->width, w);
  EXPECT_EQ(v->depthBuffer->height, h);
}

}  // namespace

namespace {

class MouseNavigationTest : public ViewNavigationTest {
 protected:
  void SetUp() override {
    ViewNavigationTest::SetUp();
    view = NewDesign();
    // A new base tool takes the base slot of the current view itself.
    auto* tool = MakeTool<RecordingTool>("tool", &log);
    ASSERT_EQ(g_baseTool.get(), tool);
    probe = new ProbeObject(2, {-1, -1, -1}, {1, 1, 1});
    LinkObject(probe);
    app->RunUntilIdle();
  }
  // A drag from (300, 300) by (dx, dy) with the left (true) or right button; `flags` adds Ctrl.
  void Drag(bool left, int dx, int dy, uint32_t flags = 0, bool tab = true) {
    ViewDriver mouse(*app, view);
    const Button button = left ? Button::kLeft : Button::kRight;
    if (tab) mouse.KeyDown(kVkTab);
    mouse.Press({300, 300}, flags, button);
    app->RunUntilIdle();
    mouse.Move({300 + dx, 300 + dy}, flags, button);
    app->RunUntilIdle();
    mouse.Release({300 + dx, 300 + dy}, flags, button);
    if (tab) mouse.KeyUp(kVkTab);
    app->RunUntilIdle();
  }
  // A drag with the right button upward by `up` pixels.
  void RightDragUp(int up, uint32_t flags = 0, bool tab = true) { Drag(false, 0, -up, flags, tab); }
  // What the tool was given of the mouse, without its feedback draws.
  std::vector<std::string> Inputs() const {
    std::vector<std::string> out;
    for (const std::string& e : log)
      if (e.find(" ldown") != std::string::npos || e.find(" lup") != std::string::npos ||
          e.find(" move") != std::string::npos)
        out.push_back(e);
    return out;
  }
  // The tools drew only their resting feedback while the view moved.
  bool OnlyRestingFeedback() const {
    for (const std::string& e : log)
      if (e.find(" move") == std::string::npos && e.find(" ldown") == std::string::npos &&
          e.find(" lup") == std::string::npos && e.back() != '0')
        return false;
    return true;
  }
  void TearDown() override {
    g_baseTool.reset();
    ViewNavigationTest::TearDown();
  }
  COrvaView* view = nullptr;
  ProbeObject* probe = nullptr;
  std::vector<std::string> log;
};

TEST_F(MouseNavigationTest, TabDragsZoomOrRollAndTheToolSeesNothing) {
  RightDragUp(100);
  EXPECT_NEAR(view->zoomScale, std::pow(1.1f, 5.0f), 1e-4f);
  EXPECT_EQ(view->orientation, 1);
  EXPECT_EQ(Caption(view), "Front (X/Z)");
  EXPECT_EQ(view->mouseButtons, 0);
  EXPECT_EQ(g_navigationFlags, 0);
  EXPECT_EQ(Window::GetCapture(), nullptr);
  EXPECT_TRUE(Inputs().empty()) << Inputs().front();
  EXPECT_TRUE(OnlyRestingFeedback());

  RightDragUp(100, kMkControl);
  EXPECT_EQ(view->orientation, 0);
  EXPECT_EQ(Caption(view), "3D");
  // Rolled about the screen z axis: the world x axis leaves the screen's x direction.
  EXPECT_GT(std::fabs(view->worldToView[1]), 0.1f);
  EXPECT_TRUE(Inputs().empty());

  // Without TAB the drag belongs to the tool.
  const float zoom = view->zoomScale;
  RightDragUp(50, 0, false);
  EXPECT_FLOAT_EQ(view->zoomScale, zoom);
  ASSERT_EQ(Inputs().size(), 1u);
  EXPECT_EQ(Inputs()[0].rfind("tool move", 0), 0u);
}

// The direction in the world whose dot product gives a point's view coordinate k.
Vec3 ViewDirection(const Matrix4& m, int k) { return Vec3(m[k], m[4 + k], m[8 + k]); }

float DegreesBetween(Vec3 a, Vec3 b) {
  const float c = DotVec3(a.Normalized(), b.Normalized());
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f;
}

// A left drag with TAB held turns the view about the screen axis across the drag, 100 degrees for a
// drag of the view's height; Ctrl with the wheel rolls it about the screen's depth axis, 10 degrees a
// notch. Each turn leaves the front view a free 3-D view, and the tool sees none of it.
TEST_F(MouseNavigationTest, TabLeftDragsTurnAndTheCtrlWheelRolls) {
  struct Case {
    const char* name;
    std::function<void()> act;
    int fixed;         // the view coordinate the turn keeps
    int turned;        // one it turns
    float degrees;     // a drag's for a view 100 pixels high
  };
  const Case cases[] = {
      {"left drag up", [this] { Drag(true, 0, -60); }, 0, 1, 60.0f},
      {"left drag right", [this] { Drag(true, 60, 0); }, 1, 0, 60.0f},
      {"Ctrl and two wheel notches",
       [this] {
         app->PostWheel(view, 240, 100, 100, kMkControl, kModControl);
         app->RunUntilIdle();
       },
       2, 0, 20.0f},
  };
  for (const Case& c : cases) {
    Command(3201);
    ASSERT_EQ(view->orientation, 1);
    const Matrix4 before = view->worldToView;
    // The front view is maximised now, and the turn of a drag scales with its height.
    const float degrees = c.fixed == 2 ? c.degrees : c.degrees * 100.0f / static_cast<float>(view->viewport[3]);
    c.act();
    EXPECT_EQ(view->orientation, 0) << c.name;
    EXPECT_EQ(Caption(view), "3D") << c.name;
    EXPECT_NEAR(DegreesBetween(ViewDirection(before, c.fixed), ViewDirection(view->worldToView, c.fixed)), 0.0f, 0.01f)
        << c.name;
    EXPECT_NEAR(view->worldToView[12 + c.fixed], before[12 + c.fixed], 1e-4f) << c.name;
    EXPECT_NEAR(DegreesBetween(ViewDirection(before, c.turned), ViewDirection(view->worldToView, c.turned)), degrees,
                0.01f)
        << c.name;
    EXPECT_FLOAT_EQ(view->zoomScale, 1.0f) << c.name;
    EXPECT_EQ(view->mouseButtons, 0);
    EXPECT_EQ(g_navigationFlags, 0);
  }
  // The wheel the other way rolls back to where it started.
  Command(3201);
  const Matrix4 front = view->worldToView;
  app->PostWheel(view, 240, 100, 100, kMkControl, kModControl);
  app->RunUntilIdle();
  app->PostWheel(view, -240, 100, 100, kMkControl, kModControl);
  app->RunUntilIdle();
  ExpectMatrix(view->worldToView, front);
  EXPECT_TRUE(Inputs().empty()) << Inputs().front();
}

// With Ctrl a left drag with TAB held pans: the picture follows the mouse at every zoom and the view
// keeps its orientation. The drag is measured against the view's height in pixels, the projection
// spans one pixel less, so the picture moves by the drag times (height - 1) / height.
TEST_F(MouseNavigationTest, TabCtrlLeftDragsPanThePictureWithTheMouse) {
  const Vec3 point(3, 0, 2);
  auto pixel = [&] {
    view->ApplyProjection();
    return TransformPoint(point, GetComposedMatrix());
  };
  const float h = static_cast<float>(view->viewport[3]);
  for (const float zoom : {1.0f, 4.0f}) {
    view->zoomScale = zoom;
    const Vec3 before = pixel();
    Drag(true, 40, -25, kMkControl);
    const Vec3 after = pixel();
    EXPECT_NEAR(after.x - before.x, 40.0f * (h - 1) / h, 0.01f) << zoom;
    EXPECT_NEAR(after.y - before.y, -25.0f * (h - 1) / h, 0.01f) << zoom;
    EXPECT_EQ(view->orientation, 1);
    EXPECT_EQ(Caption(view), "Front (X/Z)");
    EXPECT_FLOAT_EQ(view->zoomScale, zoom);
  }
  EXPECT_TRUE(Inputs().empty()) << Inputs().front();
}

TEST_F(MouseNavigationTest, ReleasingWithTabHeldEndsADragAsNavigation) {
  ViewDriver mouse(*app, view);
  mouse.Press({200, 200});
  mouse.Move({210, 200});
  mouse.KeyDown(kVkTab);
  app->RunUntilIdle();
  mouse.Move({220, 200});
  mouse.Move({230, 200});  // the first is dropped: this one catches up
  app->RunUntilIdle();
  mouse.Release({230, 200});
  app->RunUntilIdle();
  const std::vector<std::string> inputs = Inputs();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].rfind("tool ldown", 0), 0u);
  EXPECT_EQ(inputs[1].rfind("tool move 1 210 200", 0), 0u);
  EXPECT_EQ(inputs[2].rfind("tool move 1 230 200", 0), 0u);  // a drag begun without TAB stays the tool's
  EXPECT_EQ(view->mouseButtons, 0);
  EXPECT_EQ(Window::GetCapture(), nullptr);
}

TEST_F(MouseNavigationTest, TheWheelSumsWaitingNotchesAndForgetsHalfOnes) {
  int draws = probe->draws;
  app->PostWheel(view, 60, 100, 100);
  app->RunUntilIdle();
  EXPECT_FLOAT_EQ(view->zoomScale, 1.0f);
  EXPECT_EQ(g_wheelDelta, 0);
  app->PostWheel(view, 60, 100, 100);
  app->RunUntilIdle();
  EXPECT_FLOAT_EQ(view->zoomScale, 1.0f);  // the first half was forgotten

  app->PostWheel(view, 120, 100, 100);
  app->RunUntilIdle();
  EXPECT_NEAR(view->zoomScale, 1.1f, 1e-5f);
  draws = probe->draws;
  for (int i = 0; i < 3; ++i) app->PostWheel(view, 120, 100, 100);
  app->RunUntilIdle();
  EXPECT_NEAR(view->zoomScale, 1.1f * 1.1f * 1.1f * 1.1f, 1e-4f);
  EXPECT_EQ(probe->draws, draws + 1);
  app->PostWheel(view, -240, 100, 100);
  app->RunUntilIdle();
  EXPECT_NEAR(view->zoomScale, 1.1f * 1.1f, 1e-4f);
}

TEST_F(MouseNavigationTest, TheHelpBoxShowsOncePerTabPressUntilThePaint) {
  app->PostKeyDown(view, kVkTab);
  app->RunUntilIdle();
  Canvas* canvas = view->GetCanvas();
  EXPECT_EQ(canvas->Pixel(5, 5), 0xBBFFFFu);
  EXPECT_GT(canvas->CountPixels(0xBB0000), 50u);  // the two lines of text
  // Both lines end inside the box, the right column ("... = Zoom", "... = Roll") included.
  int rightmostInk = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < canvas->Width(); ++x)
      if (canvas->Pixel(x, y) == 0xBB0000u) rightmostInk = std::max(rightmostInk, x);
  ASSERT_LT(rightmostInk + 5, canvas->Width());
  EXPECT_EQ(canvas->Pixel(rightmostInk + 5, 5), 0xBBFFFFu);
  canvas->SetPixel(5, 5, 0x123456);
  app->PostKeyDown(view, kVkTab, 0, true);  // the key repeats
  app->RunUntilIdle();
  EXPECT_EQ(canvas->Pixel(5, 5), 0x123456u);
  app->PostKeyUp(view, kVkTab);
  app->RunUntilIdle();
  EXPECT_EQ(g_navigationFlags, 0);
  view->Invalidate();
  app->RunUntilIdle();
  EXPECT_EQ(canvas->Pixel(5, 5), g_settings.ColorBack);
}

TEST_F(MouseNavigationTest, ReleasingANavigationDragRendersOnlyTheSlowModesAgain) {
  struct Case {
    int mode;
    int redrawsOnRelease;
  };
  for (const Case c : {Case{0, 0}, Case{100, 0}, Case{400, 1}}) {
    view->renderMode = c.mode;
    ViewDriver mouse(*app, view);
    mouse.KeyDown(kVkTab);
    mouse.Press({300, 300});
    app->RunUntilIdle();
    const int before = probe->draws;
    mouse.Release({300, 300});
    mouse.KeyUp(kVkTab);
    app->RunUntilIdle();
    EXPECT_EQ(probe->draws - before, c.redrawsOnRelease) << c.mode;
  }
}

// A base tool whose left drags redraw every view at each move, as a tool that moves objects does, and
// draw nothing at the release.
class RedrawingDragTool : public CInteractiveTool {
 public:
  explicit RedrawingDragTool(const ToolKey& key) : CInteractiveTool(key, kToolBase) {}
  void OnLButtonDown(uint32_t, int x, int y) override { drag.Begin(1, x, y); }
  void OnMouseMove(uint32_t, int, int) override {
    if (drag.Running()) RedrawAllViews();
  }
  void OnLButtonUp(uint32_t, int, int) override { drag.End(); }
  ToolDrag drag{this};
};

// A wavy sheet of 20 x 20 points, 6 units a side, facing the front view, at level 8: a jeweller's
// net, whose exact mesh has quads well under a pixel at this zoom.
CSurfaceObject* DenseSheet() {
  auto* s = new CSurfaceObject();
  s->rows = s->cols = 20;
  std::vector<Vec3> net;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      net.emplace_back(0.3f * static_cast<float>(i) - 3.0f,
                       std::sin(0.9f * static_cast<float>(i)) * std::cos(0.7f * static_cast<float>(j)),
                       0.3f * static_cast<float>(j) - 3.0f);
  s->SetPoints(static_cast<int64_t>(net.size()), net.data());
  s->uLevel = s->vLevel = 8;
  return s;
}

// A tool's drag and a TAB turn in Fast Shading draw their frames from the coarse meshes; once the
// button is up the exact picture is back, also when the tool draws nothing at its release.
TEST_F(MouseNavigationTest, FastShadingDragsDrawCoarseFramesAndTheExactPictureComesBack) {
  MakeTool<RedrawingDragTool>();
  CSurfaceObject* sheet = DenseSheet();
  LinkObject(sheet);
  view->renderMode = 100;
  // The picture's digest (FNV-1a over its pixels).
  auto pixels = [&] {
    const Canvas* canvas = view->GetCanvas();
    uint64_t hash = 14695981039346656037ull;
    for (size_t k = 0; k < static_cast<size_t>(canvas->Width()) * canvas->Height(); ++k)
      hash = (hash ^ canvas->Data()[k]) * 1099511628211ull;
    return hash;
  };
  auto exactPicture = [&] {
    view->Redraw();
    return pixels();
  };
  const uint64_t still = exactPicture();
  const size_t exactTriangles = SurfaceCacheOf(*sheet).shaded.triangles.size();
  ASSERT_GT(exactTriangles, 0u);
  for (const bool tab : {false, true}) {
    ViewDriver mouse(*app, view);
    if (tab) mouse.KeyDown(kVkTab);
    mouse.Press({300, 300});
    app->RunUntilIdle();
    mouse.Move({tab ? 301 : 320, 300});  // a TAB turn by a seventh of a degree; the tool moves nothing
    app->RunUntilIdle();
    EXPECT_TRUE(view->coarsePicture) << tab;
    const size_t coarseTriangles = SurfaceCacheOf(*sheet).coarseShaded.triangles.size();
    EXPECT_GT(coarseTriangles, 0u) << tab;
    EXPECT_LT(coarseTriangles * 4, exactTriangles) << tab;
    if (!tab) {
      EXPECT_NE(pixels(), still);
    }
    mouse.Release({tab ? 301 : 320, 300});
    if (tab) mouse.KeyUp(kVkTab);
    app->RunUntilIdle();
    EXPECT_FALSE(view->coarsePicture) << tab;
    const uint64_t after = pixels();
    EXPECT_EQ(after, tab ? exactPicture() : still) << tab;
  }
}

}  // namespace
