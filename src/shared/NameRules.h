// The rules the naming sheets of saved themes and formatting sets share: cleaning a typed name,
// checking it against the names in use and proposing a free name for a copy.
#pragma once

#include <QString>
#include <QStringList>

namespace NameRules {

// A set or theme named "-" stands for a separator line in lists and menus.
bool isSeparatorName(const QString& name);

// True when a managing list without a real entry is left: no row, or one separator alone (several
// separators alone are kept as they are).
bool needsDefaultEntry(const QStringList& rowNames);

// Without control characters (C0, DEL, C1), line and paragraph separators, without one "." at
// the start, composed to NFC with the protected characters kept.
QString cleanName(const QString& text);

enum class NameCheck {
    Empty,     // Save disabled, no message
    Separator, // "-": Save disabled, no message
    Taken,     // a name of `taken`, letter case ignored: Save disabled, "This name is used."
    Free,      // Save enabled
};
NameCheck checkName(const QString& text, const QStringList& taken);

// `base` when it is free (letter case ignored), else base1, base2, … the first free one.
QString proposeName(const QString& base, const QStringList& taken);

} // namespace NameRules
