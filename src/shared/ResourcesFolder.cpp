// Finding the Resources folder from the running executable.
#include "shared/ResourcesFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Bundle {
namespace {
// A function-local static, so the override starts empty, lasts for the whole process and needs no
// setup; setResourcesFolder writes it and resourcesFolder checks it before looking anywhere.
QString& overrideFolder() {
    static QString folder;
    return folder;
}
QString& overrideName() {
    static QString name;
    return name;
}
} // namespace

QString resourcesFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty()) return {};
    // The build-tree folder is tried before the installed one, and the first directory found wins.
    // It comes back canonical, so /usr/bin/../share/tovarel/Resources reads as
    // /usr/share/tovarel/Resources.
    const QString candidates[] = {exeDir + QStringLiteral("/Resources"),
                                  exeDir + QStringLiteral("/../share/tovarel/Resources")};
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isDir()) return info.canonicalFilePath();
    }
    return {};
}

QString resourcePath(const QString& relative) {
    const QString folder = resourcesFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(relative);
}

void setResourcesFolder(const QString& folder) { overrideFolder() = folder; }

// The override wins. Otherwise the running file's name is used, with the fixed name when no path
// is known.
QString executableName() {
    if (!overrideName().isEmpty()) return overrideName();
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QStringLiteral("Tovarel") : QFileInfo(path).fileName();
}

void setExecutableName(const QString& name) { overrideName() = name; }

} // namespace Bundle
