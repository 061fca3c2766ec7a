// The program as it runs on the Qt backend: its start-up offscreen, its registration with the desktop,
// and a later start of the real program handing its file to this one and ending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>

#include "platform/qt/qt_program.h"
#include "support/test_paths.h"

namespace {

TEST(QtProgram, ALaterStartHandsItsFileToTheRunningProgramAndEnds) {
  namespace fs = std::filesystem;
  const std::string dir = testing_support::ScratchDirectory();
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
  const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const QByteArray userDataHome = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir + "/data"));
  QtProgram program;
  COrvaApp& app = program.app;
  ASSERT_TRUE(program.listening);
  const bool started = app.InitInstance({});
  if (hadDataHome) qputenv("XDG_DATA_HOME", userDataHome);
  else qunsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(started);
  EXPECT_TRUE(fs::exists(dir + "/data/applications/orvanite.desktop"));
  EXPECT_TRUE(fs::exists(dir + "/data/mime/packages/orvanite-document.xml"));

  const std::string file = dir + "/x.ozd";
  fs::copy_file(testing_support::TestSourceDirectory() + "/../data/samples/ring.ozd", file);
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_DATA_HOME", QString::fromStdString(dir + "/second-data"));
  second.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  second.start(ORVANITE_PROGRAM_PATH, {QString::fromStdString(file)});
  ASSERT_TRUE(second.waitForStarted(5000));
  const std::string wanted = std::string(kApplicationName) + " - x.ozd";
  while (clock.elapsed() < 15000 && (second.state() != QProcess::NotRunning || app.GetMainFrame()->Caption() != wanted)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app.PumpPending();
  }
  EXPECT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_LT(clock.elapsed(), 10000);
  // The second start ended before it made a window of its own or registered anything.
  EXPECT_FALSE(fs::exists(dir + "/second-data/applications/orvanite.desktop"));
  EXPECT_EQ(app.GetMainFrame()->Caption(), wanted);
  app.DestroyMainFrame();
}

}  // namespace
