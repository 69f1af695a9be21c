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
            piece.compare(QLatin1String(".Trashes"), Qt::CaseInsensitive) == 0 ||
            piece.startsWith(QLatin1String(".Trash-")))
            return true;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return false;
    const QString homeTrash = QFileInfo(data + QStringLiteral("/Trash")).canonicalFilePath();
    return isBelow(canonicalLocation(path), homeTrash);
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
