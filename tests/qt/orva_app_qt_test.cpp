// The program as it runs on the Qt backend: its start-up offscreen, its registration with the desktop,
// and a later start of the real program handing its file to this one and ending.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qt/qt_program.h"
#include "platform/qt/single_instance.h"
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

TEST(QtProgram, AFileArgumentKeepsItsBytes) {
  char program[] = "orvanite";
  char option[] = "-style";
  char latin1[] = "caf\xE9.ozd";
  char* argv[] = {program, option, latin1, nullptr};
  EXPECT_EQ(FileArgument(3, argv), (std::filesystem::current_path() / "caf\xE9.ozd").string());
  char* none[] = {program, option, nullptr};
  EXPECT_EQ(FileArgument(2, none), "");
}

TEST(QtProgram, TheHandOverSocketIsTheUsersAlone) {
  // A runtime folder as short as the desktop's own (/run/user/N): a socket path has little room.
  char folder[] = "/tmp/orva-run-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string runtime = folder;
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
  EXPECT_TRUE(HandOverName().startsWith(QString::fromStdString(runtime) + "/")) << HandOverName().toStdString();
  QLocalServer server;
  ASSERT_TRUE(ListenForLaterStarts(server, [](const std::string&) {}));
  struct stat info {};
  ASSERT_EQ(stat(server.fullServerName().toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "no other user may connect";
  server.close();

  // A runtime folder that others may enter is passed over for a folder of our own in TMPDIR.
  chmod(folder, 0755);
  const QByteArray tempBefore = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(runtime));
  const QString ours = QString::fromStdString(runtime + "/orvanite-" + std::to_string(getuid()) + "/");
  EXPECT_TRUE(HandOverName().startsWith(ours)) << HandOverName().toStdString();
  ASSERT_EQ(stat(ours.toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // When that one is open to others too (someone else made it first), the hand-over moves to a
  // private folder nobody could make in advance, and works there.
  chmod(ours.toLocal8Bit().constData(), 0777);
  EXPECT_FALSE(HandOverName().startsWith(ours)) << HandOverName().toStdString();
  EXPECT_TRUE(HandOverName().startsWith(QString::fromStdString(runtime + "/orvanite-hand-over-")))
      << HandOverName().toStdString();
  std::vector<std::string> arrived;
  QLocalServer fallbackServer;
  ASSERT_TRUE(ListenForLaterStarts(fallbackServer, [&arrived](const std::string& file) { arrived.push_back(file); }));
  ASSERT_EQ(stat(fallbackServer.fullServerName().toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "no other user may connect";
  // Names arrive as their bytes are (a Latin-1 name on a UTF-8 desktop); a name with a line break,
  // which would arrive as two names, is never sent.
  EXPECT_FALSE(HandToRunningProgram("/dl/a\n/home/clicked.ozd"));
  const std::string latin1 = "/home/caf\xE9.ozd";
  EXPECT_TRUE(HandToRunningProgram(latin1));
  QElapsedTimer clock;
  clock.start();
  while (arrived.empty() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(arrived, std::vector<std::string>{latin1});
  fallbackServer.close();
  qputenv("TMPDIR", tempBefore);
  qputenv("XDG_RUNTIME_DIR", before);
  std::filesystem::remove_all(runtime);
}

}  // namespace
