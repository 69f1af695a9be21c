// The rules of the theme sheets' names of their own: making an imported name unique and an
// export's file name (cleaning, checking and proposing are shared with the set sheets: NameRules).
#pragma once

#include <QString>
#include <QStringList>

namespace ThemeNames {

// One pass over the rows, first to last: each row equal to the name so far (letter case ignored)
// lengthens it by a blank and `id`; rows already passed are not compared again.
QString uniqueImportedName(const QString& name, const QStringList& rows, const QString& id);

// The file name proposed for exporting a theme: its name with "/" and control characters
// replaced by "_", and ".theme".
QString exportFileName(const QString& themeName);

} // namespace ThemeNames
