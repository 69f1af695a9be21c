// Notes of unreadable data files and their renaming out of the way.
#include "shared/UnreadableFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>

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

} // namespace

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
