/*
 * Gives an imported theme name a suffix while it clashes with a row, and names an export file
 * through Other::exportFileName with ".theme".
 */
#include "themepanel/ThemeNames.h"

#include "shared/IndentedXml.h"

namespace ThemeNames {

QString uniqueImportedName(const QString& name, const QStringList& rows, const QString& id) {
    QString unique = name;
    for (const QString& row : rows)
        if (row.compare(unique, Qt::CaseInsensitive) == 0) unique += u' ' + id;
    return unique;
}

QString exportFileName(const QString& themeName) {
    return Other::exportFileName(themeName, QStringLiteral(".theme"));
}

} // namespace ThemeNames
