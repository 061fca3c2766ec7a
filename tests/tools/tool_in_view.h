// The running program for the tools' tests: the headless application with the design template, new
// designs in a top view, commands through the main frame, and the mouse in a view (ViewDriver).
#pragma once

#include <memory>

#include "app/orva_doc.h"
#include "platform/messages.h"
#include "support/headless_app.h"
#include "support/view_driver.h"
#include "tool_support.h"
#include "view/orva_view.h"

class ToolInViewTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    app = std::make_unique<HeadlessApp>(800, 600);
    recording = std::make_unique<ShellHostInstallation>(*shell);
    AddOrvaDocTemplate(*app);
  }
  void TearDown() override {
    recording.reset();
    app.reset();
    ToolTest::TearDown();
  }
  // A new design in the active window, its view turned to the top (X to the right, Y up).
  COrvaView* NewDesign() {
    app->app->OnFileNew();
    app->RunUntilIdle();
    COrvaView* v = ActiveView();
    if (v) v->SetStandardView(3);
    return v;
  }
  // Another design in a window of 501 x 501 pixels, turned to the front (X to the right, Z up) at
  // zoom 1; its window is the active one.
  COrvaView* NewFrontDesign() {
    COrvaView* v = NewDesign();
    if (!v) return nullptr;
    v->SetWindowRect(Rect{0, 0, 501, 501});
    app->RunUntilIdle();
    v->SetStandardView(1);
    v->zoomScale = 1.0f;
    v->Redraw();
    app->RunUntilIdle();
    return v;
  }
  // The view's window becomes the active one (and its camera the current one).
  void Activate(COrvaView* v) {
    app->frame()->MDIActivate(v->GetParentFrame());
    app->RunUntilIdle();
  }
  COrvaView* ActiveView() { return static_cast<COrvaView*>(app->frame()->GetActiveView()); }
  // A command of the menus, as the main frame receives it, run to idle.
  void Command(int id) {
    app->frame()->Send(kMsgCommand, static_cast<uint64_t>(id));
    app->RunUntilIdle();
  }
  // The view's window closed as its frame's close box does.
  void Close(COrvaView* v) {
    v->GetParentFrame()->Send(kMsgClose, 0);
    app->RunUntilIdle();
  }
  // The mouse in a view of the running program.
  ViewDriver In(COrvaView* v) { return ViewDriver(*app, v); }

  std::unique_ptr<HeadlessApp> app;
  std::unique_ptr<ShellHostInstallation> recording;
};
