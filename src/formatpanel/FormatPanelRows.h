// The formatting panel's row list as data: the cells a set's row shows as, the rows the cells
// stand for, the comparison with the stored set, the rows a run takes, the recent-state file and
// the kinds of the kind menu.
#pragma once

#include "formatting/Formatting.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Other {
class AlertSink;
}

namespace FormatPanelRows {

// The caption "➔ ➔ " that a row running another set shows before that set's name.
QString userSetArrows();
// What a row running a set that no longer exists shows: the arrows and "User set deleted".
QString deletedUserSetCaption();

// The names of the sets of Formatting::ALL by id (letter case ignored, the first set of an id
// winning), made once for a whole filling so that a row costs no search of the sets.
class SetNames {
public:
    SetNames();
    // The set's name, or the localized "User set deleted".
    QString nameOf(const QString& id) const;

private:
    QHash<QString, QString> names_;
};

// A list row for a stored row: the caption (its name; else the kind's caption; for a "UserSet"
// row the arrows and the name of the set it runs) and cells 1 to 7; the check box is `use` == "1".
QStringList cellsOfRow(const Formatting::RowClass& row, const SetNames& names);
// The stored row cells 1 to 7 stand for (the caption is display only).
Formatting::RowClass rowOfCells(const QStringList& cells);
// The rows that are no placeholder (kind cell not empty), in list order.
QList<Formatting::RowClass> rowsWithKind(const QList<QStringList>& cells);

// Whether the list's rows that have a kind equal the stored rows, in order: kinds ignoring letter
// case, every other field exactly. One pass, nothing built.
bool isSameRows(const QList<QStringList>& cells, const QList<Formatting::RowClass>& stored);

// The rows a run takes: ticked and with a kind, in list order, cells copied as they are.
QList<Formatting::RowClass> runRows(const QList<QStringList>& cells, const QList<bool>& ticked);

// Whether the stored set at `index` of Formatting::ALL holds a "UserSet" row (letter case
// ignored); false for an index outside the list.
bool IsHaveUserset(qsizetype index);

// What RecentFormatting.xml holds: the id of the set the panel showed and the rows of its list.
struct RecentState {
    QString id;
    QList<Formatting::RowClass> rows;
};
// The recent state, read by element position (the root's first element is the set, each of its
// element children a row). Nothing for a missing or zero-byte file, a root without a set or a set
// without rows; a file that does not read shows "XML error: " through `sink` and gives nothing.
std::optional<RecentState> readRecentState(Other::AlertSink& sink);

// The kind key the kind menu writes for an item tag (2 to 6, 8 to 31); null for any other tag.
const char* kindOfTag(int tag);

} // namespace FormatPanelRows
