// The program as it runs on the Qt backend: its start-up offscreen, its registration with the desktop,
// and a later start of the real program handing its file to this one and ending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <filesystem>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "app/program_statics.h"
#include "app/shell_host.h"
#include "app/version.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/single_instance.h"
#include "support/test_paths.h"

namespace {

TEST(QtProgram, ALaterStartHandsItsFileToTheRunningProgramAndEnds) {
  namespace fs = std::filesystem;
  const std::string dir = testing_support::ScratchDirectory();
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir + "/config"));
  ProgramStatics statics;
  QtBackend backend(kMakerName, kApplicationName);
  QtDialogBackend dialogs;
  DialogBackendInstallation dialogsInstalled(dialogs);
  COrvaApp app(backend);
  app.desktopDataHome = dir + "/data";
  FrameworkShellHost host(app);
  ShellHostInstallation hostInstalled(host);
  QLocalServer server;
  ASSERT_TRUE(ListenForLaterStarts(server, [&app](const std::string& path) {
    if (CMainFrame* frame = app.Frame()) frame->QueueShellOpenRequest(path);
  }));
  ASSERT_TRUE(app.InitInstance({}));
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
