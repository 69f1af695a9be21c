// The rules of the theme sheets' names: cleaning a typed name, checking it against the names in
// use, proposing a copy's name, making an imported name unique and an export's file name.
#pragma once

#include <QString>
#include <QStringList>

namespace ThemeNames {

// Without control characters (C0, DEL, C1), line and paragraph separators, without one "." at
// the start, composed to NFC with the protected characters kept.
QString cleanThemeName(const QString& text);

enum class NameCheck {
    Empty,     // Save disabled, no message
    Separator, // "-": Save disabled, no message
    Taken,     // a name of `taken`, letter case ignored: Save disabled, "This name is used."
    Free,      // Save enabled
};
NameCheck checkName(const QString& text, const QStringList& taken);

// `base` when it is free (letter case ignored), else base1, base2, … the first free one.
QString proposeName(const QString& base, const QStringList& taken);

// One pass over the rows, first to last: each row equal to the name so far (letter case ignored)
// lengthens it by a blank and `id`; rows already passed are not compared again.
QString uniqueImportedName(const QString& name, const QStringList& rows, const QString& id);

// The file name proposed for exporting a theme: its name with "/" and control characters
// replaced by "_", and ".theme".
QString exportFileName(const QString& themeName);

} // namespace ThemeNames
