// The general striped list: Shift-click ranges without a use column, focus, no drops, stripes.
#include "controls/RowDragText.h"
#include "text/NSFont.h"

#include "ListBoxTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>
#include <gtest/gtest.h>

using listtest::boxes;
using listtest::column;
using GeneralProbe = listtest::Probe<ListBoxGeneral>;

namespace {
// Every row gets eight cells, and the last cell (column 7) is set to "0" in all six rows. This
// lets the click test check that column stays all zeros. The list is shown at 200 by 220 so the
// rows have real positions for clicks and grabs.
void fill(GeneralProbe& list, int columns) {
    list.rows()->setColumnCount(columns);
    list.rows()->setShowsCheckBoxes(true);
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        list.rows()->addRow({QLatin1String(name), {}, {}, {}, {}, {}, {}, QStringLiteral("0")});
    list.resize(200, 220);
    list.show();
}
} // namespace

// A new list has one column, the system font, no focus, no Shift-click anchor (-1), no dragging
// and no selection.
TEST(ListBoxGeneral, StartsPlain) {
    GeneralProbe list;
    EXPECT_EQ(list.rows()->columnCount(), 1);
    EXPECT_EQ(list.font().family(), NSFont::getSystemFontDefault().family());
    EXPECT_FALSE(list.HasFocus());
    EXPECT_EQ(list.recentCheckRow(), -1);
    EXPECT_FALSE(list.dragEnabled());
    EXPECT_EQ(list.selectedRow(), -1);
}

TEST(ListBoxGeneral, ClicksChangeBoxesOnlyAndNeverTheUseColumn) {
    GeneralProbe list;
    fill(list, 8);
    QList<int> anchorsSeen;
    QObject::connect(&list, &ListBoxGeneral::CellAction,
                     [&](int, int) { anchorsSeen << list.recentCheckRow(); });
    list.clickBox(4, true); // no anchor yet: its row only
    EXPECT_EQ(boxes(*list.rows()), "000010");
    // With the anchor at row 4, a Shift-click on row 1 turns its box on and gives rows 1 to 4 that
    // same state: "011110".
    list.clickBox(1, true);
    EXPECT_EQ(boxes(*list.rows()), "011110");
    // A plain click toggles only row 1 and moves the anchor there.
    list.clickBox(1, false);
    EXPECT_EQ(boxes(*list.rows()), "001110");
    list.clickBox(3, true); // anchor 1: rows 1 to 3 take the clicked box's new state (off)
    EXPECT_EQ(boxes(*list.rows()), "000010");
    EXPECT_EQ(column(*list.rows(), 7), "000000") << "only ListBoxQB mirrors the use column";
    EXPECT_EQ(anchorsSeen, (QList<int>{4, 1, 1, 3}));
    // With every box now off, setting the anchor to row 2 leaves it at -1.
    list.rows()->setCheckBox(4, false);
    list.setRecentCheckRow(2);
    EXPECT_EQ(list.recentCheckRow(), -1);
}

TEST(ListBoxGeneral, FocusFlagAndSignals) {
    GeneralProbe list;
    int got = 0, lost = 0;
    QObject::connect(&list, &ListBoxGeneral::GotFocus, [&] {
        ++got;
        EXPECT_TRUE(list.HasFocus());
    });
    QObject::connect(&list, &ListBoxGeneral::LostFocus, [&] {
        ++lost;
        EXPECT_FALSE(list.HasFocus());
    });
    // The focus events are sent directly, so no window has to be active. Each handler checks that
    // `HasFocus` was already updated when its signal was raised.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(&list, &in);
    QApplication::sendEvent(&list, &out);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(lost, 1);
}

TEST(ListBoxGeneral, TakesNoDropsAndGivesNoDragData) {
    GeneralProbe list;
    fill(list, 1);
    EXPECT_FALSE(list.acceptDrops());
    EXPECT_FALSE(list.viewport()->acceptDrops());
    EXPECT_EQ(list.rows()->mimeData({list.rows()->index(0, 0)}), nullptr);
    QMimeData item;
    // Even text in the row-drag format is refused by the model, and the row count stays at the six
    // rows from `fill`.
    item.setText(RowDragText::join({QStringLiteral("x"), QStringLiteral("non-RegEx")}));
    EXPECT_FALSE(list.rows()->dropMimeData(&item, Qt::CopyAction, 0, 0, {}));
    EXPECT_EQ(list.rows()->count(), 6);
}

TEST(ListBoxGeneral, StripesFollowTheAppearanceAtEveryPaint) {
    // The application palette is global, so it is saved here and restored at the end to keep later
    // tests in the light or dark palette they expect.
    const QPalette original = QApplication::palette();
    GeneralProbe list;
    fill(list, 1);
    list.rows()->setShowsCheckBoxes(false);
    QApplication::setPalette(listtest::lightPalette());
    EXPECT_EQ(listtest::rowColour(list, 1).rgb(), QColor(0xF1, 0xF2, 0xF2).rgb());
    // The palette changes after the list was shown, so the new stripe colour shows the colours are
    // taken at each paint. Rows 1 and 5, both odd, are grey.
    QApplication::setPalette(listtest::darkPalette());
    EXPECT_EQ(listtest::rowColour(list, 1).rgb(), QColor(0x16, 0x16, 0x16).rgb());
    EXPECT_EQ(listtest::rowColour(list, 5).rgb(), QColor(0x16, 0x16, 0x16).rgb());
    QApplication::setPalette(original);
}

TEST(ListBoxGeneral, GreyRowsFollowTheListsParity) {
    const QPalette original = QApplication::palette();
    QApplication::setPalette(listtest::lightPalette());
    GeneralProbe list;
    fill(list, 1);
    list.rows()->setShowsCheckBoxes(false);
    const QRgb grey = QColor(0xF1, 0xF2, 0xF2).rgb();
    // By default the odd rows are grey. After switching to Even, rows 0 and 2 are grey and row 1
    // is not.
    EXPECT_EQ(listtest::rowColour(list, 1).rgb(), grey);
    EXPECT_NE(listtest::rowColour(list, 2).rgb(), grey);
    list.setGreyRows(RowStripes::GreyRows::Even);
    EXPECT_EQ(listtest::rowColour(list, 2).rgb(), grey);
    EXPECT_EQ(listtest::rowColour(list, 0).rgb(), grey);
    EXPECT_NE(listtest::rowColour(list, 1).rgb(), grey);
    QApplication::setPalette(original);
}

// The holder colours a cell's text and may strike it through; the selected row is never asked.
TEST(ListBoxGeneral, CellTextTakesTheHoldersColourAndStrikeLine) {
    const QPalette original = QApplication::palette();
    QApplication::setPalette(listtest::lightPalette());
    GeneralProbe list;
    list.rows()->setColumnCount(1);
    // Full blocks draw solid pixels of the text colour; the empty rows show the strike line alone.
    for (const char16_t* text : {u"\u2588\u2588\u2588", u"", u"", u"\u2588\u2588\u2588"})
        list.rows()->addRow({QString::fromUtf16(text)});
    list.resize(200, 220);
    list.show();
    const QColor purple(0x80, 0x00, 0x80);
    QList<int> asked;
    QObject::connect(&list, &ListBoxGeneral::CellTextPaint,
                     [&](int row, int column, ListBoxGeneral::CellText* text) {
                         asked << row;
                         EXPECT_EQ(column, 0);
                         // Every row the handler is asked about becomes purple, and rows 1 and 3
                         // are also struck through. Row 3 is selected below, so its strike request
                         // must never take effect.
                         text->colour = purple;
                         text->strikeLine = row == 1 || row == 3;
                     });
    list.setSelectedRow(3);
    const QImage image = list.viewport()->grab().toImage();
    EXPECT_FALSE(asked.contains(3)) << "the selected row keeps the selection colours";
    EXPECT_TRUE(asked.contains(0) && asked.contains(1) && asked.contains(2));

    // This counts the pixels in a row's cell that exactly match a colour. Cell rectangles from
    // `visualRect` are in viewport coordinates, which match the grabbed viewport image.
    auto count = [&](int row, QRgb colour) {
        const QRect cell = list.visualRect(list.rows()->index(row, 0));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(0, purple.rgb()), 20) << "the text is drawn in the holder's colour";
    EXPECT_EQ(count(2, purple.rgb()), 0) << "an empty cell without a strike line shows no colour";
    // Row 3 would be purple and struck if it were asked, so finding no purple there confirms the
    // selected row keeps the selection colours.
    EXPECT_EQ(count(3, purple.rgb()), 0);

    // The strike line: 9 points below the cell's top, from its left edge to 5 points short of its
    // right edge, one pixel high.
    const QRect cell = list.visualRect(list.rows()->index(1, 0));
    const int y = cell.top() + 9;
    EXPECT_EQ(image.pixel(cell.left(), y), purple.rgb());
    EXPECT_EQ(image.pixel(cell.right() - 5, y), purple.rgb());
    EXPECT_NE(image.pixel(cell.right() - 4, y), purple.rgb());
    EXPECT_NE(image.pixel(cell.left() + 10, y - 1), purple.rgb());
    EXPECT_NE(image.pixel(cell.left() + 10, y + 1), purple.rgb());
    // The line covers x from `left` to `right - 5` inclusive, which is `width - 5` pixels. A cell
    // 180 pixels wide gives 175. An equal count over the whole empty cell means no other purple
    // pixel was drawn.
    EXPECT_EQ(count(1, purple.rgb()), cell.width() - 5);
    QApplication::setPalette(original);
}

// A name that its column is too narrow for shows whole in a tooltip over its row; a name that
// shows whole has none.
TEST(ListBoxGeneral, CutNamesShowWholeInATooltip) {
    GeneralProbe list;
    list.rows()->setColumnCount(1);
    list.rows()->setShowsCheckBoxes(true);
    const QString longName = QStringLiteral("Control Character excluding a line break and tab");
    list.rows()->addRow({QStringLiteral("Emoji")});
    list.rows()->addRow({longName});
    // At 160 pixels wide, the long name is cut and "Emoji" is not.
    list.resize(160, 120);
    list.show();
    // A tooltip help event is sent to the viewport at the centre of the row's cell, with the
    // matching global position, just as a hovering mouse would produce.
    const auto askTip = [&](int row) {
        const QPoint at = list.visualRect(list.rows()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
    };
    askTip(0);
    EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
    askTip(1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), longName.toStdString());
    // The tooltip is hidden so that it does not stay visible into later tests.
    QToolTip::hideText();
}
