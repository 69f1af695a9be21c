// The substitute table the text views draw invisible characters with, and the Invisible module's
// operations that fill it and activate the shipped substitute fonts.
#include "editor/ui/InvisiblesLayoutManager.h"

#include "editor/InvisibleMapping.h"
#include "shared/ResourcesFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>

const QString* InvisiblesLayoutManager::visibleSubstitute(char32_t codePoint) const {
    const auto it = table_.constFind(codePoint);
    // Absent, empty and one-blank entries all count as nothing to paint, so callers need not check
    // the string themselves.
    if (it == table_.cend() || it->isEmpty() || *it == QLatin1String(" ")) return nullptr;
    // The pointer refers into table_, so it is meant to be read before the table is changed again.
    return &*it;
}

namespace Invisible {

namespace {
constexpr char32_t kBlanked[] = {0x0009, 0x000A, 0x000D, 0x0020, 0x00A0, 0x3000};
}

InvisiblesLayoutManager makeNewNSLayoutManager() {
    InvisiblesLayoutManager manager;
    manager.usesFontLeading = false;
    // The blanks go in first: QHash::insert replaces an existing entry, so a mapping row for the
    // same code point wins over its blank.
    removeInvisiblesMappingDefault(manager);
    setInvisiblesMapping(manager);
    return manager;
}

void setInvisiblesMapping(InvisiblesLayoutManager& manager) {
    // Rows are applied in the order activeSubstitutions() gives them; for a repeated code point
    // the last one stays.
    for (const auto& [codePoint, substitute] : activeSubstitutions())
        manager.setSubstitute(codePoint, substitute);
}

void removeInvisiblesMappingDefault(InvisiblesLayoutManager& manager) {
    for (char32_t codePoint : kBlanked)
        manager.setSubstitute(codePoint, QStringLiteral(" "));
}

void FontActivateLocal(const QString& fontName) {
    const QString fileName = fontName + QStringLiteral(".otf");
    QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    // The copy beside the executable takes precedence; the bundled one is only looked for when it
    // is absent.
    if (!QFileInfo::exists(path)) path = Bundle::resourcePath(QStringLiteral("Fonts/") + fileName);
    // An empty resource path is treated like a file that does not exist.
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    QFontDatabase::addApplicationFont(path);
}

} // namespace Invisible
