// The font cache on fontconfig. This test program sees only the packaged DejaVu and Noto CJK fonts
// (its own FONTCONFIG_FILE, set before the application starts), so its lists are the same on every
// machine.
#include "themepanel/FontMenu.h"

#include "app/ui/App.h"
#include "shared/Localization.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const bool fontsConfigured = [] {
    qputenv("FONTCONFIG_FILE", TOVAREL_FIXTURES "/themepanel/fonts.conf");
    return true;
}();

TEST(FontMenu, OneEntryPerFaceOrderedByPostScriptName) {
    ASSERT_TRUE(fontsConfigured);
    FontMenu::resetForTesting();
    EXPECT_TRUE(FontMenu::fonts().isEmpty());
    FontMenu::getAllFont();
    const QList<FontMenu::FontEntry>& fonts = FontMenu::fonts();
    ASSERT_FALSE(fonts.isEmpty());

    QSet<QString> names;
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        const FontMenu::FontEntry& f = fonts[i];
        SCOPED_TRACE(f.postScriptName.toStdString());
        EXPECT_FALSE(f.displayName.isEmpty());
        EXPECT_FALSE(f.postScriptName.startsWith(QLatin1Char('.')));
        EXPECT_TRUE(f.postScriptName.startsWith(QLatin1String("DejaVu")) ||
                    f.postScriptName.startsWith(QLatin1String("Noto")));
        EXPECT_FALSE(names.contains(f.postScriptName));
        names.insert(f.postScriptName);
        if (i > 0) {
            EXPECT_LT(fonts[i - 1].postScriptName, f.postScriptName);
        }
    }
    // Faces, not families: the regular and bold faces of one family are two entries, each under
    // its own full name.
    const auto displayOf = [&](const char* ps) {
        for (const FontMenu::FontEntry& f : fonts)
            if (f.postScriptName == QLatin1String(ps)) return f.displayName;
        return QString();
    };
    EXPECT_EQ(displayOf("DejaVuSans"), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(displayOf("DejaVuSans-Bold"), QStringLiteral("DejaVu Sans Bold"));
    EXPECT_EQ(displayOf("NotoSansCJKjp-Regular"), QStringLiteral("Noto Sans CJK JP"));

    // A second fill gives the same list.
    const QList<FontMenu::FontEntry> first = fonts;
    FontMenu::getAllFont();
    ASSERT_EQ(FontMenu::fonts().size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        EXPECT_EQ(FontMenu::fonts()[i].postScriptName, first[i].postScriptName);
}

TEST(FontMenu, DisplayNameOfAFace) {
    // Asked of fontconfig before the cache is filled, and of the cache afterwards.
    FontMenu::resetForTesting();
    for (int filled = 0; filled < 2; ++filled) {
        SCOPED_TRACE(filled);
        EXPECT_EQ(FontMenu::displayNameOf(QStringLiteral("DejaVuSansMono")),
                  QStringLiteral("DejaVu Sans Mono"));
        // Only the exact PostScript name names a face.
        EXPECT_EQ(FontMenu::displayNameOf(QStringLiteral("dejavusansmono")), QString());
        EXPECT_EQ(FontMenu::displayNameOf(QStringLiteral("HiraKakuProN-W3")), QString());
        EXPECT_EQ(FontMenu::displayNameOf(QString()), QString());
        FontMenu::getAllFont();
    }
}

} // namespace
