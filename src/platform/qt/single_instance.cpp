#include "platform/qt/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/hand_over.h"
#include "platform/shell_paths.h"

// One running program per user data folder takes the files that later starts are given: the name of
// its local socket follows the folder, so separate folders (tests) never meet. The socket lives in a
// folder of this user's alone (the runtime folder, else one of our own in the temporary folder), so
// no other user can take its name first and receive the files, nor reach the socket; both ends also
// make sure the other one runs as this user. Without such a folder there is no hand-over (empty).
QString HandOverName() {
  const QString name = QString("orvanite-%1").arg(qHash(QString::fromStdString(UserDataDirectory())), 0, 16);
  const QString folder = QString::fromStdString(HandOverFolder());
  // A socket path must fit the address of a local socket (108 bytes with its end).
  if (folder.isEmpty() || folder.toLocal8Bit().size() + 1 + name.size() >= 100) return QString();
  return folder + "/" + name;
}

// The first file argument, made absolute against this start's folder. Its bytes are kept as they are:
// a name that is no text of the locale (a Latin-1 name on a UTF-8 desktop) must still name its file.
std::string FileArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.empty() || a[0] == '-') continue;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(a, error);
    return error ? a : absolute.lexically_normal().string();
  }
  return std::string();
}

namespace {

// A connection to the running program of this user; false when none answers.
bool ConnectToRunningProgram(QLocalSocket& socket) {
  const QString name = HandOverName();
  if (name.isEmpty()) return false;
  socket.connectToServer(name);
  if (!socket.waitForConnected(1000)) return false;
  if (!PeerIsThisUser(static_cast<int>(socket.socketDescriptor()))) {
    socket.abort();
    return false;
  }
  return true;
}

}  // namespace

bool RunningProgramListens() {
  QLocalSocket socket;
  if (!ConnectToRunningProgram(socket)) return false;
  socket.abort();
  return true;
}

// Hands the file to a running program; true when one took it.
bool HandToRunningProgram(const std::string& file) {
  // A name with a line break would arrive as two names, the second another file.
  const std::string message = HandOverMessage(file);
  if (message.empty()) return false;
  QLocalSocket socket;
  if (!ConnectToRunningProgram(socket)) return false;
  socket.write(QByteArray::fromStdString(message));
  bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
  return sent;
}

// Listens for the files of later starts; each line that arrives is one file, opened as the desktop's
// open request would be.
bool ListenForLaterStarts(QLocalServer& server, const std::function<void(const std::string&)>& open) {
  const QString name = HandOverName();
  if (name.isEmpty()) return false;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server.listen(name)) {
    // Another program that listens keeps its name (this start had no file to give it).
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) return false;
    // A socket left by a program that ended without closing it: nobody answers, so take it.
    QLocalServer::removeServer(name);
    if (!server.listen(name)) return false;
  }
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, open] {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
      if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      auto buffer = std::make_shared<QByteArray>();
      // Up to one message's length is kept; a sender that goes on is cut off.
      auto take = [socket, buffer] {
        buffer->append(socket->read(static_cast<qint64>(kMaxHandOverMessage + 1) - buffer->size()));
        if (buffer->size() > static_cast<qsizetype>(kMaxHandOverMessage)) socket->abort();
      };
      QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
      QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, buffer, open, take] {
        take();
        for (const std::string& file : ParseHandOverMessage(buffer->constData(), static_cast<size_t>(buffer->size())))
          open(file);
        socket->deleteLater();
      });
    }
  });
  return true;
}
