#include "platform/qt/single_instance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "platform/shell_paths.h"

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
bool ListenForLaterStarts(QLocalServer& server, const std::function<void(const std::string&)>& open) {
  if (!server.listen(HandOverName())) {
    // Another program that listens keeps its name (this start had no file to give it).
    QLocalSocket probe;
    probe.connectToServer(HandOverName());
    if (probe.waitForConnected(500)) return false;
    // A socket left by a program that ended without closing it: nobody answers, so take it.
    QLocalServer::removeServer(HandOverName());
    if (!server.listen(HandOverName())) return false;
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
  return true;
}
