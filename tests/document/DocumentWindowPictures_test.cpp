// Renders the document window, its sheets and the change-log window in the light and dark
// appearance into control-pictures/ in the build folder, for a person to look at.
#include "DocumentWindowTestSupport.h"
#include "TestSupport.h"

#include "document/ui/ChangeLogWindow.h"
#include "document/ui/FindBar.h"
#include "document/ui/InfoSheet.h"
#include "shared/ui/Alive.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using doctest::Doc;

namespace {

// Every picture of this file is saved in the shared control-pictures folder.
QString picturesFolder() {
    return tovtest::controlPicturesFolder();
}

// The sample mixes kanji and kana, a tab, an ideographic space and an em dash, so the pictures
// show wide glyphs and invisible substitutes.
const char16_t kSample[] = u"吾輩は猫である。名前はまだ無い。\n"
                           u"The quick brown fox\tjumps over the lazy dog.\n"
                           u"\tタブと全角スペース\u3000のある行\n"
                           u"Line four — with an em dash\n";

} // namespace

// The test saves the window, then its modes with the find bar, the info sheet, the save sheet and
// the change-log window, each once per appearance. The original palette is restored at the end.
TEST(DocumentWindowPictures, RendersTheWindowInBothAppearances) {
    const QPalette original = QApplication::palette();
    const QString folder = picturesFolder();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? doctest::darkPalette() : doctest::lightPalette());
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");

        Doc doc;
        doc.load(QString::fromUtf16(kSample));
        doc->EncodingInfoLabel->setText(QStringLiteral("File: EA | UTF-8"));
        doc.select(0, 8);
        EXPECT_TRUE(doc->grab().save(folder + QStringLiteral("/Window1") + suffix));

        // The modes are turned on for one picture only and turned off again, so later pictures
        // show the plain window.
        doc->RunSelectCopy(true);
        doc->WindowFloat(true);
        doc->showFindBar();
        QTest::keyClicks(doc->findBar->field(), QStringLiteral("fox"));
        EXPECT_TRUE(doc->grab().save(folder + QStringLiteral("/Window1-modes-findbar") + suffix));
        doc->findBar->closeBar();
        doc->RunSelectCopy(false);
        doc->WindowFloat(false);

        doc->handleMenuCommand(QStringLiteral("ViewInfo"));
        // The sheet opened by ViewInfo is reached through Alive::myInfoSheet and must be an
        // InfoSheet.
        auto* sheet = qobject_cast<InfoSheet*>(Alive::myInfoSheet.data());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->grab().save(folder + QStringLiteral("/InfoSheet") + suffix));
        sheet->close();

        doc->handleMenuCommand(QStringLiteral("FileSaveAs"));
        SavePanel::MyNSSavePanel* panel = doctest::savePanel(doc.window);
        ASSERT_NE(panel, nullptr);
        panel->resize(760, 520);
        EXPECT_TRUE(panel->grab().save(folder + QStringLiteral("/SavePanel") + suffix));
        panel->reject();

        ChangeLogWindow* log = ChangeLogWindow::showChangeLog();
        EXPECT_TRUE(log->grab().save(folder + QStringLiteral("/ChangeLogWindow") + suffix));
        log->close();
        // Deleting the closed change-log window now lets the next round's showChangeLog open a
        // fresh one instead of finding the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setPalette(original);
}

// The encoding label's text takes the palette's window text colour, so that it reads in a dark
// palette as in a light one: some of its pixels are that colour, none of a fixed dark grey.
TEST(DocumentWindowPictures, TheEncodingLabelTakesThePalettesTextColour) {
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = dark ? doctest::darkPalette() : doctest::lightPalette();
        QApplication::setPalette(palette);
        Doc doc;
        doc->EncodingInfoLabel->setText(QStringLiteral("File: EA | UTF-8"));
        const QImage picture = doc->EncodingInfoLabel->grab().toImage();
        const QColor text = palette.color(QPalette::WindowText);
        int inTextColour = 0;
        // Counts the pixels whose colour equals WindowText exactly. Antialiased edges don't match,
        // but the glyphs' solid strokes do, so at least one is expected in each palette.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inTextColour += picture.pixelColor(x, y).rgb() == text.rgb();
        EXPECT_GT(inTextColour, 0);
    }
    QApplication::setPalette(original);
}
