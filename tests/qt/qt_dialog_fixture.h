// A Qt application with a main frame and the Qt dialogs installed, for tests that run dialogs
// offscreen. Should a step of a test miss its dialog, every dialog still open is cancelled a little
// later, so that the test fails instead of waiting for ever.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <memory>

#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"

class QtDialogFixture : public ::testing::Test {
 protected:
  explicit QtDialogFixture(const char* name) : name_(name) {}

  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", QByteArray(ORVANITE_TEST_BINARY_DIR) + "/qt-config");
    backend = std::make_unique<QtBackend>("Tamsford", name_);
    app = std::make_unique<Application>(*backend, name_);
    app->SetMainFrame(std::make_unique<MainFrame>());
    app->GetMainFrame()->CreateFrame(Rect{0, 0, 640, 480}, name_);
    dialogsInstalled = std::make_unique<DialogBackendInstallation>(dialogs);
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    rescue.start(5000);
  }
  void TearDown() override {
    app->DestroyMainFrame();
    app.reset();
    backend.reset();
    dialogsInstalled.reset();
  }

  QtDialogBackend dialogs;
  std::unique_ptr<DialogBackendInstallation> dialogsInstalled;
  std::unique_ptr<QtBackend> backend;
  std::unique_ptr<Application> app;
  QTimer rescue;

 private:
  const char* name_;
};
