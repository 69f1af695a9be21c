/*
 * Helpers for the set naming and set managing sheets that work only on the names, indexes and set
 * pointers they are given. takenNames and proposal give the naming sheet its list of names to
 * avoid and its starting text. onlySeparators and indexToSelect decide what the managing sheet's
 * Save keeps and which set it selects. newSet makes that sheet's new rows, with ids checked
 * against a given list.
 */
#include "formatsheets/SetNames.h"

#include "shared/NameRules.h"

#include <algorithm>

namespace SetNames {

QStringList takenNames(const QList<Formatting::SetPtr>& sets, int mode, int currentIndex) {
    QStringList names;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        if (mode == Rename && i == currentIndex) continue;
        // A null set still takes its place as an empty name, so the indexes stay aligned with
        // `sets`.
        names.append(sets.at(i) ? sets.at(i)->setname : QString());
    }
    return names;
}

QString proposal(int mode, const QString& currentName, const QStringList& taken, const QString& copyWord,
                 const QString& untitled) {
    // A mode outside 0 to 2 gives the empty text before it is cast to Mode.
    if (mode < SaveAs || mode > New) return QString();
    switch (Mode(mode)) {
    case SaveAs:
        // For example, "Main" with copyWord "copy" starts from "Main copy", and NameRules numbers
        // it while that name is taken.
        return NameRules::proposeName(currentName + u' ' + copyWord, taken);
    case Rename:
        return currentName.isEmpty() ? untitled : currentName;
    case New:
        return QString();
    }
    return QString();
}

bool renameChanges(const QString& currentName, const QString& name) {
    return currentName.compare(name, Qt::CaseSensitive) != 0;
}

bool onlySeparators(const QStringList& rowNames) {
    return std::all_of(rowNames.cbegin(), rowNames.cend(), NameRules::isSeparatorName);
}

int indexToSelect(const QStringList& rowNames, int markedRow) {
    if (rowNames.isEmpty()) return -1;
    // A marked row outside the list counts as no mark and falls back to row 0.
    const int index = markedRow >= 0 && markedRow < rowNames.size() ? markedRow : 0;
    if (!NameRules::isSeparatorName(rowNames.at(index))) return index;
    const auto first = std::find_if_not(rowNames.cbegin(), rowNames.cend(), NameRules::isSeparatorName);
    // Example: rows {"-", "A"} with row 0 marked select 1; when every row is a separator, the
    // separator's own index is returned.
    return first != rowNames.cend() ? int(first - rowNames.cbegin()) : index;
}

Formatting::SetPtr newSet(const QString& name, const QList<Formatting::SetPtr>& known) {
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = name;
    set->id = Formatting::makeUniqueSetID(Formatting::makeSetID(), known);
    return set;
}

} // namespace SetNames
