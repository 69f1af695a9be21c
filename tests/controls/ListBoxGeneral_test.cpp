// The general striped list: Shift-click ranges without a use column, focus, no drops, stripes.
#include "controls/RowDragText.h"
#include "text/NSFont.h"

#include "ListBoxTestSupport.h"

#include <QDropEvent>
#include <QFocusEvent>
#include <QMimeData>
#include <gtest/gtest.h>

using listtest::boxes;
using listtest::column;
using GeneralProbe = listtest::Probe<ListBoxGeneral>;

namespace {
void fill(GeneralProbe& list, int columns) {
    list.rows()->setColumnCount(columns);
    list.rows()->setShowsCheckBoxes(true);
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        list.rows()->addRow({QLatin1String(name), {}, {}, {}, {}, {}, {}, QStringLiteral("0")});
    list.resize(200, 220);
    list.show();
}
} // namespace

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
    list.clickBox(1, true);
    EXPECT_EQ(boxes(*list.rows()), "011110");
    list.clickBox(1, false);
    EXPECT_EQ(boxes(*list.rows()), "001110");
    list.clickBox(3, true); // anchor 1: rows 1 to 3 take the clicked box's new state (off)
    EXPECT_EQ(boxes(*list.rows()), "000010");
    EXPECT_EQ(column(*list.rows(), 7), "000000") << "only ListBoxQB mirrors the use column";
    EXPECT_EQ(anchorsSeen, (QList<int>{4, 1, 1, 3}));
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
    item.setText(RowDragText::join({QStringLiteral("x"), QStringLiteral("non-RegEx")}));
    EXPECT_FALSE(list.rows()->dropMimeData(&item, Qt::CopyAction, 0, 0, {}));
    EXPECT_EQ(list.rows()->count(), 6);
}

TEST(ListBoxGeneral, StripesFollowTheAppearanceAtEveryPaint) {
    const QPalette original = QApplication::palette();
    GeneralProbe list;
    fill(list, 1);
    list.rows()->setShowsCheckBoxes(false);
    QApplication::setPalette(listtest::lightPalette());
    EXPECT_EQ(listtest::rowColour(list, 1).rgb(), QColor(0xF1, 0xF2, 0xF2).rgb());
    QApplication::setPalette(listtest::darkPalette());
    EXPECT_EQ(listtest::rowColour(list, 1).rgb(), QColor(0x16, 0x16, 0x16).rgb());
    EXPECT_EQ(listtest::rowColour(list, 5).rgb(), QColor(0x16, 0x16, 0x16).rgb());
    QApplication::setPalette(original);
}
