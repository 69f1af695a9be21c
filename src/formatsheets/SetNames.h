// The rules of the set naming and set managing sheets that need no window: the names a new name
// must not repeat, the proposed name of each naming mode, and the working list's rules for
// deleting, saving and reselecting.
#pragma once

#include "formatting/Formatting.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SetNames {

// What the naming sheet does (its mode).
enum Mode { SaveAs = 0, Rename = 1, New = 2 };

// The names of `sets` in order; renaming leaves out the current set's own name, which does not
// count as taken by itself.
QStringList takenNames(const QList<Formatting::SetPtr>& sets, int mode, int currentIndex);

// The name the naming sheet starts with. Save As: the current name, a blank and `copyWord`,
// numbered while taken; Rename: the current name, or `untitled` when it is empty; New: nothing.
QString proposal(int mode, const QString& currentName, const QStringList& taken, const QString& copyWord,
                 const QString& untitled);

// Whether renaming to `name` changes anything: the exact characters, letter case counting.
bool renameChanges(const QString& currentName, const QString& name);


// Whether the managing sheet's Save empties the list: no row, or every row a separator named
// exactly "-". A set named "", "--" or anything else is a set.
bool onlySeparators(const QStringList& rowNames);

// The pop-up index the managing sheet's Save selects: the marked row (or 0 without one); when
// that is a separator, the first row that is not; -1 for an empty list.
int indexToSelect(const QStringList& rowNames, int markedRow);

// A new set of the managing sheet (a separator or the "Untitled" set): no rows and an id that no
// set of `known` has.
Formatting::SetPtr newSet(const QString& name, const QList<Formatting::SetPtr>& known);

} // namespace SetNames
