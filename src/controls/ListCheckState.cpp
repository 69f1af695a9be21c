// The Shift-click range rule of the check-box lists.
#include "controls/ListCheckState.h"

#include "controls/ListRows.h"
#include "controls/RowListColumns.h"

#include <algorithm>

void ListCheckState::setRecentCheckRow(const ListRows& rows, int row) {
    recentCheckRow_ = rows.firstCheckedRow() >= 0 ? row : -1;
}

QList<int> ListCheckState::range(int anchor, int row, bool shiftHeld, int rowCount) {
    if (!shiftHeld || anchor < 0 || anchor == row) return {row};
    // An anchor left behind by rows the holder removed must not reach past the last row.
    const int first = std::max(std::min(anchor, row), 0);
    const int last = std::min(std::max(anchor, row), rowCount - 1);
    QList<int> rows;
    for (int i = first; i <= last; ++i)
        rows << i;
    return rows;
}

void ListCheckState::checkBoxClicked(ListRows& rows, int row, int column, bool shiftHeld, bool mirrorUse) {
    Q_UNUSED(column); // only column 0 carries boxes
    const bool c = rows.checkBox(row);
    // The clicked box already holds c, so giving it c again changes nothing.
    for (int i : range(recentCheckRow_, row, shiftHeld, rows.count())) {
        rows.setCheckBox(i, c);
        if (mirrorUse) setCellCheck(rows, c, i);
    }
    setRecentCheckRow(rows, row);
}

void ListCheckState::setCellCheck(ListRows& rows, bool check, int row) {
    rows.setCell(row, RowListColumns::Use, RowListColumns::useText(check));
}
