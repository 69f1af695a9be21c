// Check-box clicks on a list: the Shift-click range, its anchor row and the mirror of each box
// into the row's use column.
#pragma once

#include <QList>

class ListRows;

class ListCheckState {
public:
    // The anchor of Shift-click ranges; -1 when there is none.
    int recentCheckRow() const { return recentCheckRow_; }

    // The anchor becomes row while any row of the list has its box checked, else -1.
    void setRecentCheckRow(const ListRows& rows, int row);

    // The rows whose box takes the clicked box's state, ascending: the clicked row alone without
    // Shift, without an anchor or on the anchor itself; else every row from the lower to the
    // higher of anchor and clicked row, both included, kept within the rows that exist.
    static QList<int> range(int anchor, int row, bool shiftHeld, int rowCount);

    // After the list toggled the box of (row, column): gives the rows of the range the clicked
    // box's new state, writes "1" or "0" into their use column when mirrorUse, then moves the
    // anchor.
    void checkBoxClicked(ListRows& rows, int row, int column, bool shiftHeld, bool mirrorUse);

    // Writes "1" into the use column of row when check is true, else "0".
    static void setCellCheck(ListRows& rows, bool check, int row);

private:
    int recentCheckRow_ = -1;
};
