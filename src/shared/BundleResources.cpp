// Reading each shipped Resources file once and keeping its bytes for the run.
#include "shared/BundleResources.h"

#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"

#include <QDir>
#include <QHash>

namespace BundleResources {
namespace {

struct CachedFile {
    QByteArray permaText;
    bool loaded = false;
};

QHash<QString, CachedFile>& caches() {
    static QHash<QString, CachedFile> files;
    return files;
}

QByteArray cachedFile(const QString& fileName) {
    CachedFile& cache = caches()[fileName];
    if (cache.loaded) return cache.permaText;
    // Marked before reading: a file that cannot be read stays empty for the whole run.
    cache.loaded = true;
    const QString folder = Bundle::resourcesFolder();
    if (folder.isEmpty()) return cache.permaText;
    if (const std::optional<QByteArray> bytes = Other::readDataFile(QDir(folder).filePath(fileName)))
        cache.permaText = *bytes;
    return cache.permaText;
}

} // namespace

QByteArray Add() {
    return cachedFile(QStringLiteral("Add.svg"));
}
QByteArray AddDisabled() {
    return cachedFile(QStringLiteral("AddDisabled.svg"));
}
QByteArray AddPressed() {
    return cachedFile(QStringLiteral("AddPressed.svg"));
}
QByteArray Remove() {
    return cachedFile(QStringLiteral("Remove.svg"));
}
QByteArray RemoveDisabled() {
    return cachedFile(QStringLiteral("RemoveDisabled.svg"));
}
QByteArray RemovePressed() {
    return cachedFile(QStringLiteral("RemovePressed.svg"));
}
QByteArray DMAdd() {
    return cachedFile(QStringLiteral("DMAdd.svg"));
}
QByteArray DMAddDisabled() {
    return cachedFile(QStringLiteral("DMAddDisabled.svg"));
}
QByteArray DMAddPressed() {
    return cachedFile(QStringLiteral("DMAddPressed.svg"));
}
QByteArray DMRemove() {
    return cachedFile(QStringLiteral("DMRemove.svg"));
}
QByteArray DMRemoveDisabled() {
    return cachedFile(QStringLiteral("DMRemoveDisabled.svg"));
}
QByteArray DMRemovePressed() {
    return cachedFile(QStringLiteral("DMRemovePressed.svg"));
}
QByteArray Setting() {
    return cachedFile(QStringLiteral("Setting.svg"));
}
QByteArray DMSetting() {
    return cachedFile(QStringLiteral("DMSetting.svg"));
}
QByteArray Advance() {
    return cachedFile(QStringLiteral("Advance.svg"));
}
QByteArray DMAdvance() {
    return cachedFile(QStringLiteral("DMAdvance.svg"));
}
QByteArray HamburgerButton() {
    return cachedFile(QStringLiteral("HamburgerButton.svg"));
}
QByteArray iconopen() {
    return cachedFile(QStringLiteral("icon-open.svg"));
}
QByteArray iconsave() {
    return cachedFile(QStringLiteral("icon-save.svg"));
}
QByteArray iconnew() {
    return cachedFile(QStringLiteral("icon-new.svg"));
}
QByteArray DefaultInvisibleCharMapping() {
    return cachedFile(QStringLiteral("DefaultInvisibleCharMapping.txt"));
}

void setUnicodeChecker(const QStringList& parameters) {
    // The outside code-point application exists on macOS only; its callers find it "not running"
    // here and take their own path, so there is nothing to hand the code point to.
    Q_UNUSED(parameters);
}

void resetCachesForTesting() {
    caches().clear();
}

} // namespace BundleResources
