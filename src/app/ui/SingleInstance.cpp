// The single running program: a user-only local socket, the peer's uid checked, absolute paths only.
#include "app/ui/SingleInstance.h"

#include "shared/ResourcesFolder.h"
#include "text/LongWork.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0x54565231; // "TVR1"
constexpr qint64 kMaxBatchBytes = 16 * 1024 * 1024;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kRetryPauseMs = 200;
// A launch that has waited this long for the running program tells so on stderr.
constexpr int kWaitingNoticeMs = 1000;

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

// Waits with the event loop running: the launch never sleeps the thread of the interface.
void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    stopListening();
}

// The lock is the kernel's (flock), so it goes with the process however the process ends, and no
// lock is ever judged stale by its age or a process number that may have been reused. The file
// stays: removing it while another launch has it open would let two launches lock two files.
SingleInstance::Lock SingleInstance::takeLock() {
    if (lockFd_ >= 0) return Lock::Taken;
    const int fd = ::open(QFile::encodeName(lockPath()).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) return Lock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Lock::HeldByAnother : Lock::Unavailable;
    }
    lockFd_ = fd;
    return Lock::Taken;
}

void SingleInstance::releaseLock() {
    if (lockFd_ < 0) return;
    ::close(lockFd_);
    lockFd_ = -1;
}

QString SingleInstance::socketPath() {
    return QDir(runtimeFolder()).filePath(Bundle::executableName() + QStringLiteral(".socket"));
}

QString SingleInstance::lockPath() {
    return socketPath() + QStringLiteral(".lock");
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
    if (takeLock() != Lock::Taken) return false;
    receiver_ = std::move(receiver);
    if (!server_) server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        // With the lock in hand, a socket there was left by a program that ended without removing it.
        QLocalServer::removeServer(socketPath());
        if (!server_->listen(socketPath())) {
            releaseLock();
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept, Qt::UniqueConnection);
    return true;
}

void SingleInstance::stopListening() {
    if (server_) server_->close();
    releaseLock();
}

SingleInstance::Role SingleInstance::start(const QStringList& files, Receiver receiver, int patienceMs) {
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    for (;;) {
        switch (takeLock()) {
        case Lock::Taken:
            return listen(std::move(receiver)) ? Role::Listening : Role::Alone;
        case Lock::Unavailable:
            // Without a lock nothing tells whether a socket there is alive: it is never removed.
            return sendToRunning(files) ? Role::Sent : Role::Alone;
        case Lock::HeldByAnother:
            break;
        }
        // A program runs: it takes the files once it answers. It may be busy, its queue of waiting
        // launches full, or it may have taken the lock a moment ago and not listen yet.
        if (sendToRunning(files)) return Role::Sent;
        if (waited.elapsed() >= patienceMs) return Role::Unanswered;
        if (!told && waited.elapsed() >= kWaitingNoticeMs) {
            std::fprintf(stderr, "%s: the running %s does not answer yet; waiting for it.\n",
                         qPrintable(Bundle::executableName()), qPrintable(Bundle::executableName()));
            told = true;
        }
        pause(kRetryPauseMs);
    }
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
            // Files that come while long work runs open once it has ended.
            if (files && receiver_)
                LongWork::whenIdle(this, [receiver = receiver_, files = *files] { receiver(files); });
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        connect(socket, &QLocalSocket::readChannelFinished, this, finish);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        if (socket->bytesAvailable() > 0) read();
        if (socket->state() == QLocalSocket::UnconnectedState) finish();
    }
}
