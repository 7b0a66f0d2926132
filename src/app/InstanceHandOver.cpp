#include "app/InstanceHandOver.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>
#include <filesystem>

namespace tarvel {
namespace {

// The paths as raw bytes: a file name need not be UTF-8.
QByteArray Encode(const std::vector<std::string>& paths) {
  QList<QByteArray> list;
  for (const std::string& path : paths) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    const std::string text = absolute.empty() ? path : absolute.lexically_normal().string();
    list.append(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  }
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << list;
  return bytes;
}

std::vector<std::string> Decode(const QByteArray& bytes) {
  QDataStream in(bytes);
  QList<QByteArray> list;
  in >> list;
  std::vector<std::string> paths;
  if (in.status() != QDataStream::Ok) return paths;
  for (const QByteArray& path : list)
    if (!path.isEmpty()) paths.emplace_back(path.constData(), static_cast<size_t>(path.size()));
  return paths;
}

}  // namespace

TInstanceServer::TInstanceServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &TInstanceServer::TakeConnection);
}

bool TInstanceServer::Listen(const std::string& socketPath) {
  const QString path = QString::fromStdString(socketPath);
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

// A hand-over is whole when its sender has closed the connection.
void TInstanceServer::TakeConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      const std::vector<std::string> paths = Decode(socket->readAll());
      socket->deleteLater();
      if (OnHandOver) OnHandOver(paths);
    });
  }
}

bool HandOver(const std::string& socketPath, const std::vector<std::string>& paths, int waitMs) {
  const QByteArray message = Encode(paths);
  const QDeadlineTimer deadline(waitMs);
  QLocalSocket socket;
  do {
    socket.connectToServer(QString::fromStdString(socketPath));
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())))) {
      socket.write(message);
      socket.disconnectFromServer();
      return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(waitMs);
    }
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return false;
}

}  // namespace tarvel
