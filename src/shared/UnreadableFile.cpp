// Reading data files safely, notes of unreadable ones and their renaming out of the way.
#include "shared/UnreadableFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Other {
namespace {

QSet<QString>& notes() {
    static QSet<QString> paths;
    return paths;
}

QString key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

bool existsWithoutFollowing(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString systemMessage(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString quotedName(const QString& path) {
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D");
}

// The size test of one examined file; false with the reason when it is no data file.
bool acceptable(const QString& path, const struct stat& st, QString* error) {
    if (!S_ISREG(st.st_mode)) {
        setError(error, quotedName(path) + QStringLiteral(" is not a regular file."));
        return false;
    }
    if (st.st_size > kDataFileSizeLimit) {
        setError(error, quotedName(path) + QStringLiteral(" is larger than ") +
                            QString::number(kDataFileSizeLimit / (1024 * 1024)) + QStringLiteral(" MiB."));
        return false;
    }
    return true;
}

// Closes the descriptor when the reading is over, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool isReadableDataFile(const QString& path, QString* error) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        setError(error, systemMessage(path.isEmpty() ? ENOENT : errno));
        return false;
    }
    return acceptable(path, st, error);
}

std::optional<QByteArray> readDataFile(const QString& path, QString* error) {
    // Examined before it is opened, so that no device is ever opened; then the open file itself,
    // without waiting for a writer, in case something else took the name meanwhile.
    if (!isReadableDataFile(path, error)) return std::nullopt;
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        setError(error, systemMessage(errno));
        return std::nullopt;
    }
    if (!acceptable(path, st, error)) return std::nullopt;

    // Up to one byte past the limit, so that a file that grew since is refused, not cut short.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (true) {
        if (got == bytes.size()) {
            if (bytes.size() > kDataFileSizeLimit) break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kDataFileSizeLimit + 1));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, systemMessage(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        got += n;
    }
    if (got > kDataFileSizeLimit) {
        st.st_size = got;
        acceptable(path, st, error);
        return std::nullopt;
    }
    bytes.truncate(got);
    return bytes;
}

void noteUnreadableFile(const QString& path) {
    if (!path.isEmpty()) notes().insert(key(path));
}

bool isNotedUnreadable(const QString& path) {
    return !path.isEmpty() && notes().contains(key(path));
}

int setAsideUnreadableFile(const QString& path) {
    if (!isNotedUnreadable(path)) return 0;
    if (!existsWithoutFollowing(path)) {
        notes().remove(key(path));
        return 0;
    }
    QDateTime when = QDateTime::currentDateTime();
    for (int attempt = 0; attempt < 1000; ++attempt, when = when.addSecs(1)) {
        const QString target =
            path + QStringLiteral(".unreadable-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
        if (existsWithoutFollowing(target)) continue;
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
            return errno;
        notes().remove(key(path));
        return 0;
    }
    return EEXIST;
}

} // namespace Other
