// The state rules behind the lists, without widgets: Shift-click ranges and their anchor, the
// use-column mirror, the stripe colours and the row model.
#include "controls/ListCheckState.h"
#include "controls/ListRows.h"
#include "controls/RowListColumns.h"
#include "controls/RowStripes.h"

#include "ListBoxTestSupport.h"

#include <gtest/gtest.h>

using listtest::boxes;
using listtest::column;

namespace {

// A click as the list sees it: the list has toggled the box, then the rule runs. shrinkTo > 0
// instead removes rows from the end, as a holder may do between clicks.
struct Step {
    int row;
    bool check;
    bool shift;
    // A non-zero shrinkTo makes this a removal step; row, check and shift are then ignored.
    int shrinkTo = 0;
};

// The rows are cleared first so the helper can refill a used model. Each row has its index as
// column 0 and "0" in the eighth cell.
void fillEight(ListRows& rows) {
    rows.clear();
    for (int i = 0; i < 8; ++i)
        rows.addRow({QString::number(i), {}, {}, {}, {}, {}, {}, QStringLiteral("0")});
}

void run(ListRows& rows, ListCheckState& state, const QList<Step>& steps, bool mirrorUse) {
    for (const Step& s : steps) {
        if (s.shrinkTo > 0) {
            while (rows.count() > s.shrinkTo)
                rows.removeRow(rows.count() - 1);
            continue;
        }
        // The box is set before the rule runs because checkBoxClicked copies the clicked row's new
        // state over the range. For example, unchecking row 2 with Shift from anchor 4 clears rows
        // 2 to 4.
        rows.setCheckBox(s.row, s.check);
        state.checkBoxClicked(rows, s.row, 0, s.shift, mirrorUse);
    }
}

} // namespace

TEST(ListCheckState, ShiftClickRangesAndTheirAnchor) {
    const struct {
        const char* what;
        QList<Step> steps;
        std::string boxes;
        int anchor;
    } cases[] = {
        {"first Shift-click without anchor changes its row only", {{3, true, true}}, "00010000", 3},
        {"check row 2, Shift-click row 5", {{2, true, false}, {5, true, true}}, "00111100", 5},
        {"Shift-click above the anchor", {{5, true, false}, {2, true, true}}, "00111100", 2},
        {"a range overwrites mixed states",
         {{1, true, false}, {3, true, false}, {2, true, false}, {6, true, true}},
         "01111110",
         6},
        {"unchecking range leaves no anchor",
         {{2, true, false}, {4, true, true}, {2, false, true}},
         "00000000",
         -1},
        {"after the anchor is gone, Shift acts on its row only",
         {{2, true, false}, {4, true, true}, {2, false, true}, {6, true, true}},
         "00000010",
         6},
        {"unchecking while others stay checked moves the anchor",
         {{1, true, false}, {3, true, false}, {1, false, false}},
         "00010000",
         1},
        {"Shift-click on the anchor row itself",
         {{1, true, false}, {4, true, false}, {4, false, true}},
         "01000000",
         4},
        {"a click without Shift is never a range", {{1, true, false}, {5, true, false}}, "01000100", 5},
        {"an anchor past the last row stays within the rows",
         {{7, true, false}, {0, false, false, 5}, {1, true, true}},
         "01111",
         1},
    };
    // In the last case, row 7 becomes the anchor and the list is then cut to rows 0 to 4. A
    // Shift-click on row 1 clamps the anchor to row 4 and checks rows 1 to 4, giving "01111". The
    // anchor falls to -1 only when no box is left checked.
    for (const auto& c : cases) {
        ListRows rows;
        fillEight(rows);
        ListCheckState state;
        // A fresh state starts without an anchor.
        EXPECT_EQ(state.recentCheckRow(), -1);
        run(rows, state, c.steps, true);
        EXPECT_EQ(boxes(rows), c.boxes) << c.what;
        EXPECT_EQ(column(rows, RowListColumns::Use), c.boxes)
            << c.what << ": the use column follows the boxes";
        EXPECT_EQ(state.recentCheckRow(), c.anchor) << c.what;
    }
}

// With the mirror off, the range still applies to the boxes, but the use column stays all "0".
TEST(ListCheckState, WithoutTheMirrorOnlyBoxesChange) {
    ListRows rows;
    fillEight(rows);
    ListCheckState state;
    run(rows, state, {{2, true, false}, {5, true, true}}, false);
    EXPECT_EQ(boxes(rows), "00111100");
    EXPECT_EQ(column(rows, RowListColumns::Use), "00000000");
}

// range returns the rows to set in ascending order whichever way the click went. Without Shift,
// with no anchor, or with the anchor on the clicked row, it returns the clicked row alone. An
// anchor past the end is clamped: anchor 9 with 4 rows and row 2 gives {2, 3}.
TEST(ListCheckState, RangeTable) {
    const struct {
        int anchor, row;
        bool shift;
        int count;
        QList<int> rows;
    } cases[] = {
        {-1, 3, true, 8, {3}},         {3, 3, true, 8, {3}},          {2, 5, false, 8, {5}},
        {2, 5, true, 8, {2, 3, 4, 5}}, {5, 2, true, 8, {2, 3, 4, 5}}, {9, 2, true, 4, {2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListCheckState::range(c.anchor, c.row, c.shift, c.count), c.rows)
            << c.anchor << " " << c.row;
}

// An anchor is stored only while some box is checked; the stored row itself may be unchecked, as
// row 3 is here.
TEST(ListCheckState, SetRecentCheckRowNeedsACheckedRow) {
    ListRows rows;
    ListCheckState state;
    state.setRecentCheckRow(rows, 3);
    EXPECT_EQ(state.recentCheckRow(), -1) << "no rows";
    fillEight(rows);
    state.setRecentCheckRow(rows, 3);
    EXPECT_EQ(state.recentCheckRow(), -1) << "nothing checked";
    rows.setCheckBox(6, true);
    state.setRecentCheckRow(rows, 3);
    EXPECT_EQ(state.recentCheckRow(), 3);
    // The static setCellCheck writes only the use column: row 2 becomes "1", row 3 stays "0", and
    // no box changes.
    ListCheckState::setCellCheck(rows, true, 2);
    ListCheckState::setCellCheck(rows, false, 3);
    EXPECT_EQ(column(rows, RowListColumns::Use), "00100000");
}

// Unselected rows of the other parity get translucent white. The grey parity gets the light or
// dark colour by appearance. Selected rows get nothing, leaving the selection highlight. Odd or
// Even picks which parity is grey, so row 4 under Odd is white and row 6 under Even is light.
TEST(RowStripes, ColoursByRowSelectionAndAppearance) {
    using enum RowStripes::GreyRows;
    const QColor white(255, 255, 255, 12), light(0xF1, 0xF2, 0xF2), dark(0x16, 0x16, 0x16);
    const struct {
        int row;
        bool selected, dark;
        RowStripes::GreyRows grey;
        std::optional<QColor> colour;
    } cases[] = {
        {0, false, false, Odd, white},
        {0, false, true, Odd, white},
        {1, false, false, Odd, light},
        {1, false, true, Odd, dark},
        {4, false, true, Odd, white},
        {7, false, false, Odd, light},
        {1, true, false, Odd, std::nullopt},
        {2, true, true, Odd, std::nullopt},
        // Lists that grey the even rows: the same two colours on the other parity.
        {0, false, false, Even, light},
        {0, false, true, Even, dark},
        {1, false, true, Even, white},
        {6, false, false, Even, light},
        {0, true, false, Even, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> got = RowStripes::background(c.row, c.selected, c.dark, c.grey);
        ASSERT_EQ(got.has_value(), c.colour.has_value()) << c.row;
        if (got) {
            // rgba is compared so the alpha of 12 is checked too.
            EXPECT_EQ(got->rgba(), c.colour->rgba())
                << c.row << " dark " << c.dark << " grey even " << (c.grey == Even);
        }
    }
}

TEST(ListRows, CellsChecksAndWhatTheViewSees) {
    ListRows rows;
    rows.setColumnCount(3);
    rows.addRow({QStringLiteral("a")});
    rows.addRow({QStringLiteral("b"), QStringLiteral("x")}, true);
    // A row shorter than the column count reads empty past its own cells.
    EXPECT_EQ(rows.cell(0, 2), QString());
    EXPECT_EQ(rows.cell(5, 0), QString()) << "a missing row reads empty";
    // Writing past the column count still stores the cell, which reads back afterwards.
    rows.setCell(0, 9, QStringLiteral("far"));
    EXPECT_EQ(rows.cell(0, 9), QStringLiteral("far"));
    // The second addRow argument checks the box, so row 1 is the first checked row.
    EXPECT_EQ(rows.firstCheckedRow(), 1);

    const QModelIndex b = rows.index(1, 0);
    // While boxes are hidden, a checked row gives no check data and is not user-checkable.
    EXPECT_FALSE(rows.data(b, Qt::CheckStateRole).isValid()) << "no boxes shown";
    EXPECT_FALSE(rows.flags(b) & Qt::ItemIsUserCheckable);
    rows.setShowsCheckBoxes(true);
    EXPECT_EQ(rows.data(b, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(rows.flags(b) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(rows.data(rows.index(1, 1), Qt::CheckStateRole).isValid()) << "only column 0 has a box";
    // setData with CheckStateRole reports success and sets the box.
    EXPECT_TRUE(rows.setData(rows.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(rows.checkBox(0));
    // Only the root index accepts drops, so rows can be dropped between items but not onto them.
    EXPECT_TRUE(rows.flags({}) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(rows.flags(b) & Qt::ItemIsDropEnabled) << "drops go between rows";
}

TEST(ListRows, MoveRowsTo) {
    const struct {
        QList<int> rows;
        int target;
        std::string order;
        int newPosition;
    } cases[] = {
        {{1}, 4, "02314", 3},    {{3}, 0, "30124", 0}, {{0}, 5, "12340", 4},
        {{0, 2}, 4, "13024", 2}, {{2}, 2, "01234", 2}, {{2}, 3, "01234", 2},
        {{4, 3}, 1, "03412", 1}, {{}, 1, "01234", -1}, {{7}, 1, "01234", -1},
    };
    // target is a position in the original order, and the result is the moved block's first new
    // row. For example, {1} to 4 gives "02314" at 3, and {0, 2} to 4 gives "13024" at 2. {4, 3}
    // keeps the original order, giving "03412". An empty list or an out-of-range row changes
    // nothing and returns -1.
    for (const auto& c : cases) {
        ListRows rows;
        for (int i = 0; i < 5; ++i)
            rows.addRow({QString::number(i)}, i == 3);
        const QPersistentModelIndex three = rows.index(3, 0);
        EXPECT_EQ(rows.moveRowsTo(c.rows, c.target), c.newPosition) << c.order;
        EXPECT_EQ(column(rows, 0), c.order);
        EXPECT_EQ(three.row(), int(c.order.find('3'))) << "persistent indexes follow";
        EXPECT_TRUE(rows.checkBox(three.row())) << "the box moves with its row";
    }
}
