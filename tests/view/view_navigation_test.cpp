// The views as the user drives them: new windows and their orientations, the View menu's
// orientation, zoom, flip and reset commands, TAB drags and the wheel, and the layouts of several
// views, all through the real message path of the headless program.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/ui_strings.h"
#include "support/headless_app.h"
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
  for (int i = 0; i < 12; ++i) {
    g_newViewOrientations.top = std::min(g_newViewOrientations.top, 9);
    if (g_newViewOrientations.top < 9) ++g_newViewOrientations.top;
    g_newViewOrientations.values[g_newViewOrientations.top] = 1;
  }
  QueueNewView(5);
  EXPECT_EQ(g_newViewOrientations.top, 9);
  EXPECT_EQ(g_newViewOrientations.values[9], 5);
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
