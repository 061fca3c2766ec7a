// A fixture with one design view in the headless harness: a 3-D view (seen like the front view, so
// without grid or axes) of a given size, made the current camera and the drawing target.
#pragma once

#include <memory>

#include "support/headless_app.h"
#include "view/orva_view.h"
#include "view_test_support.h"

class ViewWindowTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    app = std::make_unique<HeadlessApp>(800, 600);
    doc = std::make_unique<COrvaDoc>();
    OpenView(320, 240);
  }
  void TearDown() override {
    CloseView();
    doc.reset();
    app.reset();
    ViewStateTest::TearDown();
  }
  void OpenView(int w, int h) {
    view = std::make_unique<COrvaView>();
    view->Create(app->frame()->GetMdiClient(), Rect{0, 0, w, h}, "", true);
    doc->AddView(view.get());
    view->OnActivateView(true, view.get(), nullptr);
    view->SetStandardView(0);
    view->orientation = 0;
  }
  void CloseView() {
    if (!view) return;
    view->Destroy();
    view.reset();
  }
  // A full paint, as the framework asks for one.
  void Paint() {
    view->Invalidate();
    view->Update();
  }
  const Canvas& canvas() { return *view->GetCanvas(); }

  std::unique_ptr<HeadlessApp> app;
  std::unique_ptr<COrvaDoc> doc;
  std::unique_ptr<COrvaView> view;
};
