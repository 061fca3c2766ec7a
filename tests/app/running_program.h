// The program as it starts itself, on the headless backend (without the desktop registration): its
// main frame 800 x 600, the splash gone, and a dialog that nobody expects failing the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/orva_app.h"
#include "model/type_registry.h"
#include "support/headless_app.h"

class RunningProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgram(); }
  void TearDown() override {
    if (h) h->app->DestroyMainFrame();
    h.reset();
  }
  void StartProgram() {
    h = std::make_unique<HeadlessApp>([](HeadlessBackend& b) { return std::make_unique<COrvaApp>(b); });
    app = static_cast<COrvaApp*>(h->app.get());
    app->registerWithDesktop = false;
    app->frameRect = Rect{0, 0, 800, 600};
    RegisterObjectFactories();
    ASSERT_TRUE(app->InitInstance({}));
    h->RunUntilIdle();
    h->AdvanceTime(1001);  // the splash goes
    h->dialogs.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
  }

  std::unique_ptr<HeadlessApp> h;
  COrvaApp* app = nullptr;
};
