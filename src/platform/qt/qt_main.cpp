#include "platform/qt/qt_main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <clocale>
#include <functional>

#include "app/main_frame.h"
#include "app/orva_app.h"
#include "app/program_statics.h"
#include "app/shell.h"
#include "app/shell_host.h"
#include "app/version.h"
#include "platform/framework.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/shell_paths.h"

namespace {

// One running program per user data folder takes the files that later starts are given: the name of
// its local socket follows the folder, so separate folders (tests) never meet.
QString HandOverName() {
  return QString("orvanite-%1").arg(qHash(QString::fromStdString(UserDataDirectory())), 0, 16);
}

// The first file argument, made absolute against this start's folder.
QString FileArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    QString a = QString::fromLocal8Bit(argv[i]);
    if (a.isEmpty() || a.startsWith('-')) continue;
    return QFileInfo(a).absoluteFilePath();
  }
  return QString();
}

// Hands the file to a running program; true when one took it.
bool HandToRunningProgram(const QString& file) {
  QLocalSocket socket;
  socket.connectToServer(HandOverName());
  if (!socket.waitForConnected(1000)) return false;
  socket.write(file.toUtf8() + '\n');
  bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return sent;
}

// Listens for the files of later starts; each line that arrives is one file, opened as the desktop's
// open request would be.
void ListenForLaterStarts(QLocalServer& server, const std::function<void(const std::string&)>& open) {
  if (!server.listen(HandOverName())) {
    // A socket left by a program that ended without closing it: nobody answered above, so take it.
    QLocalServer::removeServer(HandOverName());
    if (!server.listen(HandOverName())) return;
  }
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, open] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] { buffer->append(socket->readAll()); });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, open] {
        buffer->append(socket->readAll());
        for (const QByteArray& line : buffer->split('\n'))
          if (!line.isEmpty()) open(line.toStdString());
        socket->deleteLater();
      });
    }
  });
}

}  // namespace

int RunQtProgram(int argc, char** argv) {
  QApplication qapp(argc, argv);
  // The toolkit takes the user's locale for the C library too; numbers in dialogs and in the files we
  // write must keep the decimal point ("0.5", never "0,5"), whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(kApplicationName);

  const QString file = FileArgument(argc, argv);
  if (!file.isEmpty() && HandToRunningProgram(file)) return 0;

  ProgramStatics statics;
  QtBackend backend(kMakerName, kApplicationName);
  QtDialogBackend dialogs;
  DialogBackendInstallation dialogsInstalled(dialogs);
  COrvaApp app(backend);
  // Installed until the end, so documents that close with the main frame can still ask the user.
  FrameworkShellHost host(app);
  ShellHostInstallation hostInstalled(host);

  QLocalServer server;
  ListenForLaterStarts(server, [&app](const std::string& path) {
    if (CMainFrame* frame = app.Frame()) frame->QueueShellOpenRequest(path);
  });

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  int code = 1;
  if (app.InitInstance(args)) {
    app.Run();
    code = app.ExitInstance();
  }
  app.DestroyMainFrame();
  return code;
}
