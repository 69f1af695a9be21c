// The single running program: a user-only local socket, the peer's uid checked, absolute paths only.
#include "app/ui/SingleInstance.h"

#include "shared/ResourcesFolder.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x54565231; // "TVR1"
constexpr qint64 kMaxBatchBytes = 16 * 1024 * 1024;
constexpr int kConnectTimeoutMs = 2000;

QString runtimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// Only a process of this same user may hand files over, and files are only ever handed to a
// program of this same user.
bool peerIsSameUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof credentials && credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

QString SingleInstance::socketPath() {
    return QDir(runtimeFolder()).filePath(Bundle::executableName() + QStringLiteral(".socket"));
}

QByteArray SingleInstance::encode(const QStringList& absolutePaths) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << absolutePaths;
    return bytes;
}

std::optional<QStringList> SingleInstance::decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    QStringList paths;
    in >> magic >> paths;
    if (in.status() != QDataStream::Ok || magic != kMagic) return std::nullopt;
    QStringList absolute;
    for (const QString& path : paths)
        if (!path.isEmpty() && QDir::isAbsolutePath(path)) absolute.append(QDir::cleanPath(path));
    return absolute;
}

bool SingleInstance::sendToRunning(const QStringList& files) {
    QStringList absolute;
    for (const QString& file : files)
        absolute.append(QFileInfo(file).absoluteFilePath());
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    if (!peerIsSameUser(&socket)) return false;
    socket.write(encode(absolute));
    if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool SingleInstance::listen(Receiver receiver) {
    receiver_ = std::move(receiver);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        // A socket left by a program that ended without removing it.
        QLocalServer::removeServer(socketPath());
        if (!server_->listen(socketPath())) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::stopListening() {
    if (server_) server_->close();
}

SingleInstance::Role SingleInstance::start(const QStringList& files, Receiver receiver) {
    // Two launches at the same moment: the lock lets one of them make the socket; the other then
    // finds it and hands its files over.
    QLockFile lock(socketPath() + QStringLiteral(".lock"));
    lock.tryLock(kConnectTimeoutMs);
    if (sendToRunning(files)) return Role::Sent;
    return listen(std::move(receiver)) ? Role::Listening : Role::Alone;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const auto read = [socket] {
            const QByteArray batch = socket->property("batch").toByteArray() + socket->readAll();
            socket->setProperty("batch", batch);
            if (batch.size() > kMaxBatchBytes) socket->abort();
        };
        // A launch that sends quickly may have written and closed before this accept: its bytes
        // wait in the buffer and the end of the stream may already have been seen.
        const auto finish = [this, socket, read] {
            if (socket->property("done").toBool()) return;
            socket->setProperty("done", true);
            if (socket->isReadable()) read();
            const QByteArray batch = socket->property("batch").toByteArray();
            socket->deleteLater();
            const std::optional<QStringList> files =
                batch.size() <= kMaxBatchBytes ? decode(batch) : std::nullopt;
            if (files && receiver_) receiver_(*files);
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        connect(socket, &QLocalSocket::readChannelFinished, this, finish);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        if (socket->bytesAvailable() > 0) read();
        if (socket->state() == QLocalSocket::UnconnectedState) finish();
    }
}
