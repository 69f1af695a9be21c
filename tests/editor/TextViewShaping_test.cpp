// The text view's text stays shaped with kerning and ligatures off: a combining mark draws as the
// precomposed letter does, an ideographic variation sequence draws no missing-glyph box, and the
// ligatures the view switches off stay off.
#include "PixelSupport.h"
#include "TestSupport.h"
#include "editor/ui/QuimbrelTextView.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// A shown, read-only view (no caret is drawn) without invisible-character substitutes.
QImage pictureOf(const QString& fontName, const QString& text, bool ligaturesOff) {
    QuimbrelTextView view{tovtest::installedAlerts()};
    if (ligaturesOff) view.basicSettings();
    // Plain settings: a given appearance would apply the tab width, which turns ligatures off.
    view.drawing().setTextFont(NSFont::getNSFont(fontName, 24.0));
    view.drawing().invisibles().show = false;
    view.setEditable(false);
    view.setString(text);
    view.resize(300, 120);
    view.show();
    QCoreApplication::processEvents();
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int differences(const QImage& a, const QImage& b) {
    return tovtest::differingPixels(a, b, a.rect());
}

} // namespace

TEST(TextViewShaping, SequencesDrawAsTheirOneCharacterTwins) {
    struct Case {
        const char* name;
        QString text, twin;
    };
    const Case cases[] = {
        {"combining acute", QStringLiteral(u"e\u0301x"), QStringLiteral(u"\u00E9x")},
        {"ideographic variation sequence", QStringLiteral(u"\u845B\U000E0100x"), QStringLiteral(u"\u845Bx")},
        {"letters that could join", QStringLiteral("ffi fl"), QStringLiteral(u"f\u200Cf\u200Ci f\u200Cl")},
    };
    for (const QString& font : {QStringLiteral("HiraKakuProN-W3"), QStringLiteral("DejaVu Sans")})
        for (const Case& c : cases) {
            SCOPED_TRACE(font.toStdString() + ": " + c.name);
            EXPECT_EQ(differences(pictureOf(font, c.text, true), pictureOf(font, c.twin, true)), 0);
        }
}

// The comparison above means something: with the view's switch not yet applied, the same fonts
// join the letters.
TEST(TextViewShaping, LigaturesAreOnUntilTheViewTurnsThemOff) {
    for (const QString& font : {QStringLiteral("HiraKakuProN-W3"), QStringLiteral("DejaVu Sans")}) {
        SCOPED_TRACE(font.toStdString());
        const QString joined = QStringLiteral("ffi fl"), apart = QStringLiteral(u"f\u200Cf\u200Ci f\u200Cl");
        EXPECT_GT(differences(pictureOf(font, joined, false), pictureOf(font, apart, false)), 0);
        EXPECT_EQ(differences(pictureOf(font, joined, true), pictureOf(font, apart, true)), 0);
    }
}
