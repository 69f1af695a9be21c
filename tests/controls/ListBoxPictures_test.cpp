// Renders the lists in the light and dark appearance into control-pictures/ in the build folder,
// for a person to look at.
#include "controls/RowListColumns.h"

#include "ListBoxTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString picturesFolder() {
    return tovtest::controlPicturesFolder();
}

// Six rows are made, and rows 2 and 4 are marked unused. The used flag goes both into column 7,
// through `useText`, and as the second argument of `addRow`.
void fillRows(ListRows& rows) {
    const char* captions[] = {"全角スペースを半角に",  "Trim trailing blanks", "改行の統一",
                              "RegEx: 句読点を全角に", "Remove empty lines",   "ダッシュの統一"};
    for (int i = 0; i < 6; ++i) {
        const bool used = i != 2 && i != 4;
        rows.addRow({QString::fromUtf8(captions[i]),
                     QStringLiteral("non-RegEx"),
                     {},
                     {},
                     {},
                     QStringLiteral("0"),
                     {},
                     RowListColumns::useText(used)},
                    used);
    }
}

} // namespace

TEST(ListBoxPictures, RendersBothListsInBothAppearances) {
    const QPalette original = QApplication::palette();
    const QString folder = picturesFolder();
    // Both appearances are drawn into the same folder, each with its own file suffix. The original
    // palette is restored afterwards because it is application-wide.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? listtest::darkPalette() : listtest::lightPalette());
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");

        ListBoxQB format; // the formatting panel's list, with boxes
        format.rows()->setShowsCheckBoxes(true);
        fillRows(*format.rows());
        format.resize(260, 190);
        format.show();
        format.setSelectedRow(3);
        // Row 3 is selected so the picture also shows the selection colours. The test fails only
        // if a picture cannot be saved.
        EXPECT_TRUE(format.grab().save(folder + QStringLiteral("/ListBoxQB") + suffix));

        ListBoxQB stock; // the stock window's list, without boxes
        fillRows(*stock.rows());
        stock.resize(260, 190);
        stock.show();
        EXPECT_TRUE(stock.grab().save(folder + QStringLiteral("/ListBoxQB-stock") + suffix));

        ListBoxGeneral groups; // the window-group list
        for (const char* name : {"Manuscript", "翻訳の作業", "Notes", "Letters"})
            groups.rows()->addRow({QString::fromUtf8(name)});
        groups.resize(200, 150);
        groups.show();
        groups.setSelectedRow(1);
        EXPECT_TRUE(groups.grab().save(folder + QStringLiteral("/ListBoxGeneral") + suffix));
    }
    QApplication::setPalette(original);
}
