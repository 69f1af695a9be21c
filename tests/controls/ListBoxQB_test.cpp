// The list of formatting rows as a widget: focus, Shift-click checking with the use column,
// the drag text, drops and reordering through real drop events, and its stripes.
#include "controls/RowDragText.h"
#include "controls/RowListColumns.h"
#include "text/NSFont.h"

#include "ListBoxTestSupport.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

using listtest::boxes;
using listtest::column;
using listtest::QBProbe;

namespace {

// Builds the eight cells of a test row. The caption is repeated in the third cell, the find and
// replace cells are "f" and "r", and the note is left empty. The use cell comes last and defaults
// to "0"; the drop tests rely on it to decide whether an added row arrives checked.
QStringList rowCells(const QString& caption, const QString& kind, const QString& use = QStringLiteral("0")) {
    return {caption, kind, caption, QStringLiteral("f"), QStringLiteral("r"), QStringLiteral("0"), {}, use};
}

// A formatting-panel list of five rows A to E with boxes, shown offscreen.
void fill(QBProbe& list) {
    // Boxes are switched on first. While they are hidden, ListRows gives no check state and no
    // checkable flag (see the ListRows test), so clickBox would have no indicator to hit.
    list.rows()->setShowsCheckBoxes(true);
    for (const char* name : {"A", "B", "C", "D", "E"})
        list.rows()->addRow(rowCells(QLatin1String(name), QStringLiteral("non-RegEx")));
    // A fixed size and show() give the rows real visual rects. dropOn, clickBox and the pixel
    // reads in the stripe test all work from those rects.
    list.resize(240, 200);
    list.show();
}

// Drops the item on the list at the lower half of row (or below the rows when row is -1).
void dropOn(QBProbe& list, const QMimeData& item, int row) {
    // The default point is 20 pixels in and 2 pixels above the viewport's bottom edge. The row ==
    // -1 case uses it to aim below the last row.
    QPoint at(20, list.viewport()->height() - 2);
    // The row's centre shifted down 2 pixels lands in its lower half, so the drop goes after that
    // row. The reordering test depends on this to place A after D.
    if (row >= 0) at = list.visualRect(list.rows()->index(row, 0)).center() + QPoint(0, 2);
    // As a drag arrives: enter (which makes the viewport the drag's target), move, then drop.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    // Because dropOn returns void, this ASSERT only leaves the helper. The move and drop are
    // skipped, while the calling test goes on and reports the failure.
    ASSERT_TRUE(enter.isAccepted()) << "the list takes dropped text";
    QDragMoveEvent move(at, actions, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
    QDropEvent drop(at, actions, &item, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &drop);
}

} // namespace

TEST(ListBoxQB, StartsWithTheRowLayoutAndTheSystemFont) {
    QBProbe list;
    EXPECT_EQ(list.rows()->columnCount(), RowListColumns::Count);
    // Only column 0 is visible. Every other cell of a row is kept in a hidden column.
    EXPECT_FALSE(list.isColumnHidden(0));
    for (int c = 1; c < RowListColumns::Count; ++c)
        EXPECT_TRUE(list.isColumnHidden(c)) << c;
    // Both the widget's own font record and the font Qt uses take the system default family.
    EXPECT_EQ(list.myFont().family(), NSFont::getSystemFontDefault().family());
    EXPECT_EQ(list.font().family(), NSFont::getSystemFontDefault().family());
    EXPECT_FALSE(list.HasFocus());
    EXPECT_FALSE(list.DragRowInMyself());
    // -1 means there is no Shift-click anchor yet.
    EXPECT_EQ(list.recentCheckRow(), -1);
    // Drops must be accepted on the viewport, since that is where dropOn sends its drag events.
    EXPECT_TRUE(list.viewport()->acceptDrops());
}

// A slot connected to GotFocus or LostFocus must already read the new HasFocus value, true and
// false respectively. The flag is therefore set before each signal is emitted.
TEST(ListBoxQB, FocusFlagIsSetBeforeTheFocusSignals) {
    QBProbe list;
    QList<bool> seen;
    QObject::connect(&list, &ListBoxQB::GotFocus, [&] { seen << list.HasFocus(); });
    QObject::connect(&list, &ListBoxQB::LostFocus, [&] { seen << list.HasFocus(); });
    // Sending focus events directly drives the focus handlers without showing or activating the
    // widget.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(&list, &in);
    EXPECT_TRUE(list.HasFocus());
    QApplication::sendEvent(&list, &out);
    EXPECT_FALSE(list.HasFocus());
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST(ListBoxQB, ShiftClickChecksARangeAndMirrorsTheUseColumn) {
    QBProbe list;
    fill(list);
    QList<int> anchorsSeen;
    QList<std::pair<int, int>> actions;
    QObject::connect(&list, &ListBoxQB::CellAction, [&](int row, int col) {
        actions << std::pair{row, col};
        anchorsSeen << list.recentCheckRow();
    });
    // A plain click on row 1 checks it and makes row 1 the anchor.
    list.clickBox(1, false);
    // The Shift-click toggles row 3 on, then copies that new state over the range from anchor 1 to
    // row 3. B, C and D end up checked ("01110") and the anchor moves to 3.
    list.clickBox(3, true);
    EXPECT_EQ(boxes(*list.rows()), "01110");
    EXPECT_EQ(column(*list.rows(), RowListColumns::Use), "01110");
    list.clickBox(2, true); // unchecks 2 to 3, the anchor's range
    EXPECT_EQ(boxes(*list.rows()), "01000");
    EXPECT_EQ(column(*list.rows(), RowListColumns::Use), "01000");
    // A plain click unchecks row 1, the last checked row. With no box left checked, the anchor is
    // cleared to -1.
    list.clickBox(1, false);
    EXPECT_EQ(boxes(*list.rows()), "00000");
    EXPECT_EQ(list.recentCheckRow(), -1);
    // Every click reports column 0, the only column that carries a box. The recorded anchors show
    // the signal is emitted after the range and anchor have been updated.
    EXPECT_EQ(actions, (QList<std::pair<int, int>>{{1, 0}, {3, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(anchorsSeen, (QList<int>{1, 3, 2, -1})) << "CellAction comes after the list's own work";
    // Only the use cell is checked here: setCellCheck is expected to write "1" into row 4's use
    // column.
    list.setCellCheck(true, 4);
    EXPECT_EQ(list.rows()->cell(4, RowListColumns::Use), QStringLiteral("1"));
}

TEST(ListBoxQB, DragTextOfARow) {
    QBProbe list;
    fill(list);
    // A non-ASCII note makes the joined text cover a multibyte cell as well.
    list.rows()->setCell(2, RowListColumns::Note, QStringLiteral("メモ"));
    QString textSeen;
    int rowSeen = -1;
    QObject::connect(&list, &ListBoxQB::DragRow, [&](QMimeData* item, int row) {
        textSeen = item->text();
        rowSeen = row;
    });
    QMimeData item;
    EXPECT_FALSE(list.dragRow(&item, 2)) << "an unhandled drag goes ahead";
    // The mime text is the row's cells joined by RowDragText. acceptedRow parses this same format
    // when the row is dropped.
    EXPECT_EQ(item.text(), RowDragText::join(list.rows()->cells(2)));
    EXPECT_EQ(textSeen, item.text()) << "the text is set before the holder hears of the drag";
    EXPECT_EQ(rowSeen, 2);
    // This second connection uses the signal form with a bool* answer. Setting it to true makes
    // dragRow report the drag as handled. The first slot stays connected.
    QObject::connect(&list, &ListBoxQB::DragRow, [](QMimeData*, int, bool* answer) { *answer = true; });
    EXPECT_TRUE(list.dragRow(&item, 2));
}

TEST(ListBoxQB, DropAcceptanceTable) {
    QStringList withSeparator =
        rowCells(QStringLiteral("S"), QStringLiteral("non-RegEx"), QStringLiteral("1"));
    // A separator inside the find cell makes the joined text split into nine fields instead of
    // eight, so this row must be refused.
    withSeparator[RowListColumns::Find] =
        QStringLiteral("a") + RowDragText::separator() + QStringLiteral("b");
    const QString sep = RowDragText::separator();
    const struct {
        const char* what;
        QString text;
        bool added;
        bool checked;
    } cases[] = {
        {"non-RegEx, used", RowDragText::join(rowCells("N", "non-RegEx", "1")), true, true},
        {"Perl kind in other letter case, unused", RowDragText::join(rowCells("P", "regex: PERL", "0")), true,
         false},
        {"PCRE with a use cell other than 1", RowDragText::join(rowCells("P", "RegEx: PCRE", "true")), true,
         false},
        {"seven fields", QStringList(rowCells("7", "non-RegEx").mid(0, 7)).join(sep), false, false},
        {"nine fields", QStringList(rowCells("9", "non-RegEx") << "x").join(sep), false, false},
        {"wrong kind", RowDragText::join(rowCells("W", "BOL: DelWhite", "1")), false, false},
        {"separator inside a field", RowDragText::join(withSeparator), false, false},
        {"plain text", QStringLiteral("hello"), false, false},
        {"empty text", QString(), false, false},
    };
    // Each case gets a fresh list of rows A to E with row 0 selected, so counts and selection
    // never carry over between cases.
    for (const auto& c : cases) {
        QBProbe list;
        fill(list);
        // The window is activated so that the focus an accepted drop gives the list can actually
        // be observed offscreen.
        QApplication::setActiveWindow(&list);
        list.setSelectedRow(0);
        int drops = 0;
        int countAtDrop = -1;
        // The row count is read at signal time. A count of 6 means the row was appended before
        // DropObject fired; 5 means nothing was added.
        QObject::connect(&list, &ListBoxQB::DropObject, [&](const QMimeData*, int action) {
            ++drops;
            countAtDrop = list.rows()->count();
            EXPECT_EQ(action, int(Qt::CopyAction));
        });
        QMimeData item;
        item.setText(c.text);
        dropOn(list, item, 1); // anywhere: an accepted row still goes to the end
        EXPECT_EQ(drops, 1) << c.what << ": the holder hears of every drop";
        EXPECT_EQ(countAtDrop, c.added ? 6 : 5) << c.what;
        // A to E always stay first. An accepted row is therefore appended at the end, not inserted
        // at row 1 where it was dropped.
        EXPECT_EQ(column(*list.rows(), 0).substr(0, 5), "ABCDE") << c.what;
        if (!c.added) {
            // A refused drop leaves the selection where it was.
            EXPECT_EQ(list.selectedRow(), 0) << c.what;
            continue;
        }
        // An accepted row holds exactly the split fields. Its box is checked only when the use
        // cell is "1", so "true" leaves it unchecked. The new row becomes the selection and takes
        // focus.
        EXPECT_EQ(list.rows()->cells(5), RowDragText::split(c.text)) << c.what;
        EXPECT_EQ(list.rows()->checkBox(5), c.checked) << c.what;
        EXPECT_EQ(list.selectedRow(), 5) << c.what;
        EXPECT_TRUE(list.hasFocus()) << c.what;
        EXPECT_TRUE(list.HasFocus()) << c.what;
    }
}

TEST(ListBoxQB, RowsDraggedToAnotherListAreCopiedNotMoved) {
    QBProbe stock, format;
    fill(stock);
    fill(format);
    stock.setRowsReorderable(true);
    format.setRowsReorderable(true);
    // D's use cell is set to "1" only in stock. A checked box on the copy in format therefore
    // comes from the dragged text.
    stock.rows()->setCell(3, RowListColumns::Use, QStringLiteral("1"));
    QMimeData item;
    stock.dragRow(&item, 3);
    bool reordered = false;
    QObject::connect(&format, &ListBoxQB::DragRecorderRows, [&] { reordered = true; });
    // The drag started on stock, so format handles it as a drop from elsewhere. Even with
    // reordering on, it never reports a reorder.
    dropOn(format, item, 0);
    EXPECT_FALSE(reordered);
    // The copy of D is appended to format, and stock keeps its five rows.
    EXPECT_EQ(column(*format.rows(), 0), "ABCDED");
    EXPECT_TRUE(format.rows()->checkBox(5));
    EXPECT_EQ(column(*stock.rows(), 0), "ABCDE");
}

TEST(ListBoxQB, ReorderingMovesTheRowAndReportsBeforeTheDrop) {
    QBProbe list;
    fill(list);
    list.setRowsReorderable(true);
    list.setSelectedRow(0);
    QStringList events;
    QObject::connect(&list, &ListBoxQB::DragRecorderRows, [&](int position, int parent) {
        events << QStringLiteral("reorder %1 %2 flag=%3 rows=%4")
                      .arg(position)
                      .arg(parent)
                      .arg(list.DragRowInMyself())
                      .arg(QString::fromStdString(column(*list.rows(), 0)));
    });
    QObject::connect(&list, &ListBoxQB::DropObject, [&](const QMimeData*, int) {
        events << QStringLiteral("drop flag=%1 rows=%2")
                      .arg(list.DragRowInMyself())
                      .arg(QString::fromStdString(column(*list.rows(), 0)));
    });
    QMimeData item;
    list.dragRow(&item, 0);
    dropOn(list, item, 3); // below the middle of D: A goes after D
    // The reorder is reported with position 3 and parent -1 while the flag is still set and the
    // rows are unmoved. By the time DropObject fires, the flag is cleared and A has moved after D,
    // giving "BCDAE".
    EXPECT_EQ(events, (QStringList{"reorder 3 -1 flag=1 rows=ABCDE", "drop flag=0 rows=BCDAE"}));
    EXPECT_EQ(list.rows()->count(), 5) << "no copy of the row";
    EXPECT_EQ(list.selectedRow(), 3) << "the selection follows the moved row";

    // A holder that answers the reordering itself keeps the rows where they are.
    QObject::connect(&list, &ListBoxQB::DragRecorderRows, [](int, int, bool* answer) { *answer = true; });
    // A is now at row 3. Dropping it below the last row would move it, but the new slot answers
    // true, so the order stays put and the flag is still cleared.
    list.dragRow(&item, 3);
    dropOn(list, item, -1);
    EXPECT_EQ(column(*list.rows(), 0), "BCDAE");
    EXPECT_FALSE(list.DragRowInMyself());
}

TEST(ListBoxQB, RowsOfItsOwnAreNotReorderedWhenReorderingIsOff) {
    QBProbe list;
    fill(list);
    list.setSelectedRow(1);
    QMimeData item;
    list.dragRow(&item, 1);
    dropOn(list, item, 3);
    // With reordering off, dragging B within its own list appends a copy of B instead of moving
    // it.
    EXPECT_EQ(column(*list.rows(), 0), "ABCDEB") << "taken as a drop from elsewhere";
}

TEST(ListBoxQB, StripesInLightAndDarkAppearance) {
    // setPalette is application-wide, so the original palette is restored after the loop rather
    // than left for later tests.
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? listtest::darkPalette() : listtest::lightPalette());
        QBProbe list;
        fill(list);
        // Row 3 is selected so the test can show that a selected row gets neither a stripe nor a
        // CellBackgroundPaint signal.
        list.setSelectedRow(3);
        QList<int> paintedRows;
        QObject::connect(&list, &ListBoxQB::CellBackgroundPaint,
                         [&](QPainter*, QSize size, int row, int col) {
                             paintedRows << row;
                             EXPECT_EQ(col, 0);
                             EXPECT_EQ(size.height(), list.visualRect(list.rows()->index(row, 0)).height());
                         });
        const QColor base = list.palette().color(QPalette::Base);
        // This is the even-row stripe, white at alpha 12 laid over the base colour. On the dark
        // base 0x1E (30): 30 + 225·12/255 = 30 + 10 = 40. On a white base it stays 255.
        auto blend = [](int c) { return c + (255 - c) * 12 / 255; };
        const QColor row0 = listtest::rowColour(list, 0);
        const QColor row1 = listtest::rowColour(list, 1);
        // A tolerance of 1 absorbs rounding in the alpha blend.
        EXPECT_NEAR(row0.red(), blend(base.red()), 1) << "dark " << dark;
        EXPECT_NEAR(row0.blue(), blend(base.blue()), 1) << "dark " << dark;
        // Odd rows use fixed opaque colours that do not depend on the palette's base.
        EXPECT_EQ(row1.rgb(), dark ? QColor(0x16, 0x16, 0x16).rgb() : QColor(0xF1, 0xF2, 0xF2).rgb());
        // Row 2 repeats row 0's colour, since stripes follow parity.
        EXPECT_EQ(listtest::rowColour(list, 2).rgb(), row0.rgb());
        EXPECT_NE(listtest::rowColour(list, 3).rgb(), row1.rgb()) << "a selected row has no stripe";
        EXPECT_FALSE(paintedRows.isEmpty());
        EXPECT_FALSE(paintedRows.contains(3)) << "no paint event for the selected row";
    }
    QApplication::setPalette(original);
}
