// The view windows as the program's template makes them: a new document's first view, a second
// window on the same design, what a maximised window hides, and closing the last view.
#include <gtest/gtest.h>

#include <memory>

#include "support/headless_app.h"
#include "view/orva_view.h"
#include "view_test_support.h"

namespace {

class OrvaViewTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    app = std::make_unique<HeadlessApp>(800, 600);
    AddOrvaDocTemplate(*app);
  }
  void TearDown() override {
    app.reset();
    ViewStateTest::TearDown();
  }
  COrvaView* ActiveView() { return static_cast<COrvaView*>(app->frame()->GetActiveView()); }
  std::unique_ptr<HeadlessApp> app;
};

TEST_F(OrvaViewTest, WindowsOfOneDesignPaintItAndAMaximisedOneHidesTheOthersFeedback) {
  ASSERT_TRUE(app->app->OpenDocumentFile(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
  app->RunUntilIdle();
  COrvaView* first = ActiveView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->orientation, 1);
  EXPECT_EQ(first->renderMode, 0);
  EXPECT_EQ(g_currentCamera, first);
  EXPECT_EQ(first->model, dynamic_cast<CSceneModel*>(first->GetDocument()));
  EXPECT_GT(first->GetCanvas()->CountPixels(g_layerColors[0]), 100u);  // the band

  app->frame()->Send(kMsgCommand, kCmdWindowNew);
  app->RunUntilIdle();
  COrvaView* second = ActiveView();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->orientation, 1);
  EXPECT_EQ(g_currentCamera, second);
  EXPECT_EQ(GetDrawView(), second);
  EXPECT_GT(second->GetCanvas()->CountPixels(g_layerColors[0]), 100u);

  EXPECT_TRUE(first->IsVisible());
  app->frame()->MDIMaximize(second->GetParentFrame());
  EXPECT_FALSE(first->IsVisible());
  EXPECT_TRUE(second->IsVisible());
  first->feedbackState = 1;
  first->Refresh(0);
  EXPECT_EQ(first->feedbackState, 1);  // nothing happened

  // The model reaches every view: a redraw of all views paints both again.
  first->GetCanvas()->Fill(0xFF00FF);
  second->GetCanvas()->Fill(0xFF00FF);
  RedrawAllViews();
  EXPECT_EQ(first->GetCanvas()->CountPixels(0xFF00FF), 0u);
  EXPECT_EQ(second->GetCanvas()->CountPixels(0xFF00FF), 0u);
  EXPECT_EQ(GetDrawView(), second);

  // Closing the windows closes the document, and the design goes with it.
  ASSERT_NE(g_objectListHead, nullptr);
  first->GetDocument()->OnCloseDocument();
  app->RunUntilIdle();
  EXPECT_EQ(g_objectListHead, nullptr);
  EXPECT_EQ(GetDrawView(), nullptr);
  EXPECT_EQ(g_currentCamera, nullptr);
}

TEST_F(OrvaViewTest, ANewDocumentOverAMaximisedOnePaintsItsView) {
  app->app->OnFileNew();
  app->RunUntilIdle();
  app->frame()->MDIMaximize(ActiveView()->GetParentFrame());
  app->RunUntilIdle();
  app->app->OnFileNew();
  app->RunUntilIdle();
  COrvaView* view = ActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewport[2], view->ClientWidth());
  EXPECT_EQ(view->viewport[3], view->ClientHeight());
  EXPECT_GT(view->GetCanvas()->CountPixels(g_settings.ColorBack), 1000u);
}

}  // namespace
