// Trash detection and revealing a file through the freedesktop file manager interface.
#include "shared/FileUtilities.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <sys/stat.h>

namespace Other {
namespace {

bool exists(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The absolute path with links resolved in its folders but not in its last piece: a link lying in
// the trash is in the trash wherever it points.
QString canonicalLocation(const QString& path) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(info.fileName());
}

// The mount table's mount points, with the table's octal escapes (\040 for a space) undone.
QStringList mountPoints() {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return {};
    QStringList points;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        const QByteArray& escaped = fields.at(4);
        QByteArray point;
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped.at(i) == '\\' && i + 3 < escaped.size()) {
                bool ok = false;
                const int code = escaped.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    point.append(char(code));
                    i += 3;
                    continue;
                }
            }
            point.append(escaped.at(i));
        }
        points.append(QFile::decodeName(point));
    }
    return points;
}

// A folder is the top of a mount when the mount table lists it (a bind mount of a folder of the
// same file system too) or when it lies on another device than the folder above it.
bool isMountTop(const QString& folder) {
    if (folder == QLatin1String("/")) return true;
    if (mountPoints().contains(folder)) return true;
    struct stat here {};
    struct stat above {};
    return ::stat(QFile::encodeName(folder).constData(), &here) == 0 &&
           ::stat(QFile::encodeName(folder + QStringLiteral("/..")).constData(), &above) == 0 &&
           here.st_dev != above.st_dev;
}

// A mount's own trash is ".Trash-" and a user number right at the mount's top; a folder so named
// anywhere else (a "~/.Trash-old", a ".Trash-1000" copied into a project) is an ordinary folder.
bool isMountTrashName(const QString& piece) {
    static const QLatin1String prefix(".Trash-");
    if (!piece.startsWith(prefix) || piece.size() == prefix.size()) return false;
    for (qsizetype i = prefix.size(); i < piece.size(); ++i)
        if (piece.at(i) < u'0' || piece.at(i) > u'9') return false;
    return true;
}

// `canonical`: an absolute path without links in its folders.
bool isInMountTrash(const QString& canonical) {
    QString folder = QStringLiteral("/");
    for (const QString& piece : canonical.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (isMountTrashName(piece) && isMountTop(folder)) return true;
        folder = QDir(folder).filePath(piece);
    }
    return false;
}

bool isBelow(const QString& path, const QString& folder) {
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

void openContainingFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

bool IsInTrash(const QString& path) {
    if (!exists(path)) return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString& piece : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece.compare(QLatin1String(".Trash"), Qt::CaseInsensitive) == 0 ||
            piece.compare(QLatin1String(".Trashes"), Qt::CaseInsensitive) == 0)
            return true;
    }
    const QString location = canonicalLocation(path);
    if (isInMountTrash(location)) return true;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return false;
    const QString homeTrash = QFileInfo(data + QStringLiteral("/Trash")).canonicalFilePath();
    return isBelow(location, homeTrash);
}

void ShowInFinder(const QString& path) {
    if (!exists(path)) return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(absolute);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
    // Asynchronous, so that a slow or absent file manager never blocks the caller; starting one
    // through D-Bus activation may take a few seconds.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [absolute](QDBusPendingCallWatcher* w) {
                         if (w->isError()) openContainingFolder(absolute);
                         w->deleteLater();
                     });
}

} // namespace Other
