// The theme model's records: the list of saved themes, the making of IDs and records, and the
// lookup of a saved theme by its ID.
#pragma once

#include "shared/ThemeClass.h"

#include <QList>
#include <QString>

namespace Theme {

// The saved themes and separators (Name "-"), in menu order. Filled at start-up from Theme.xml.
extern QList<ThemePtr> ALL;

// The current local date and time as "yyyy-MM-dd HH:mm:ss".
QString makeThemeID();

// The built-in theme, a saved theme of its own (ParentThemeID = ID).
ThemePtr makeDefaultThemeClass();

// A working copy: new ID, the theme's ParentThemeID, its Name + " Child", its 15 values.
ThemePtr makeNewThemeClassChild(const ThemeClass& theme);

// A saved theme named `name` with the theme's 15 values. Its new ID is already unique in ALL
// (see makeUniqueThemeID) and its ParentThemeID equals it.
ThemePtr makeNewThemeClassParent(const QString& name, const ThemeClass& theme);

// The theme for new windows rebuilt from the stored editor preferences, named "prefs"; it keeps
// the stored ID and ParentThemeID.
ThemePtr makeNewThemeClassPrefs();

// The first position in ALL whose ID equals `id` with letter case ignored; 0 (the first entry)
// for the empty ID and for an ID that no entry has.
qint64 ThemeID2ArrayIndex(const QString& id);

// `id`, advanced one second at a time while an entry of `list` other than the one at
// `ignoreIndex` has it (letter case ignored). An ID that is not a date-time text starts again
// from the present time.
QString makeUniqueThemeID(const QString& id, const QList<ThemePtr>& list, qsizetype ignoreIndex = -1);

// For a new or imported record about to enter `list` (at the end, or in place of the entry at
// `ignoreIndex`): the record itself when its ID is unique there, else a copy with a unique ID
// whose ParentThemeID follows when it equalled the old ID (a saved theme).
ThemePtr withUniqueID(const ThemePtr& theme, const QList<ThemePtr>& list, qsizetype ignoreIndex = -1);

// The integer value of a real: truncated toward zero, 0 for a value that is not a number, and
// held to the 64-bit range.
qint64 truncateToInteger(double value);

} // namespace Theme
