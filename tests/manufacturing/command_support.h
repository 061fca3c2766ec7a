// The headless application with the design in a current view, for the output commands end to end.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/shell_host.h"
#include "app/ui_strings.h"
#include "model/model_test_support.h"
#include "support/headless_app.h"

namespace command_test {

class CommandTest : public ModelInViewTest<> {
 protected:
  void SetUp() override {
    StartModelTest();
    ShowModel();
    host = std::make_unique<FrameworkShellHost>(*h.app);
    installed = std::make_unique<ShellHostInstallation>(*host);
    LoadBuiltInUIStrings();
    h.backend.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
    h.dialogs.onUnexpected = [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; };
  }
  void TearDown() override {
    installed.reset();
    ResetUIStrings();
    CloseModel();
    FinishModelTest();
  }

  HeadlessApp h;
  std::unique_ptr<FrameworkShellHost> host;
  std::unique_ptr<ShellHostInstallation> installed;
};

}  // namespace command_test
