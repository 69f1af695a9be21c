// The data-file read and write shared by the theme, mapping and formatting files.
#include "shared/DataFile.h"
#include "shared/Alerts.h"
#include "shared/AtomicWrite.h"
#include "shared/UnreadableFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace DataFile {

XmlDocument read(Other::AlertSink& sink, const QString& path, Source source) {
    QString error;
    XmlDocument doc;
    // Only a regular file within the size limit is read: a pipe or a device at a data file's name
    // would hang or swamp the program.
    if (const std::optional<QByteArray> bytes = Other::readDataFile(path, &error))
        doc = XmlDocument::parse(*bytes, &error);
    if (doc.isNull()) {
        reportXmlError(sink, error, path);
        if (source == Source::OwnData) Other::noteUnreadableFile(path);
    }
    return doc;
}

UserOrDefault readUserOrDefault(Other::AlertSink& sink, const QString& usersPath,
                                const QString& defaultPath) {
    UserOrDefault result;
    result.usersFile = !usersPath.isEmpty() && QFileInfo::exists(usersPath);
    const QString path = result.usersFile ? usersPath : defaultPath;
    if (path.isEmpty() || !QFileInfo::exists(path)) return result;
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0) return result;
    result.doc = read(sink, path, result.usersFile ? Source::OwnData : Source::Other);
    return result;
}

int write(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return ENOENT;
    const int code = Other::setAsideUnreadableFile(path);
    return code != 0 ? code : writeFileAtomically(path, bytes);
}

void reportXmlError(Other::AlertSink& sink, const QString& message, const QString& path) {
    Other::ShowModalOK(sink, QStringLiteral("XML error: ") + message, QDir::toNativeSeparators(path));
}

void reportSaveError(Other::AlertSink& sink, int code, const QString& path) {
    QString explanation = QDir::toNativeSeparators(path);
    if (code != 0) {
        if (!explanation.isEmpty()) explanation += QLatin1Char('\n');
        explanation += QString::fromLocal8Bit(std::strerror(code));
    }
    Other::ShowModalOK(sink, QStringLiteral("Save error: ") + QString::number(code), explanation);
}

} // namespace DataFile
