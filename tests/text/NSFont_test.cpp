// Fonts by PostScript or family name, their fallbacks and Japanese glyph forms, and font identity.
#include "text/NSFont.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The families of the faces that actually draw the text.
std::string drawingFamilies(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.append(run.rawFont().familyName());
    return families.join(QStringLiteral(", ")).toStdString();
}

const QString kJapanese = QStringLiteral("Noto Sans CJK JP");

} // namespace

TEST(NSFont, ResolvesNamesToInstalledFaces) {
    struct Case {
        const char* name;
        double size;
        const char* family;
        const char* postScript; // the face actually drawn
        bool bold;
    };
    const Case cases[] = {
        {"DejaVuSans-Bold", 13, "DejaVu Sans", "DejaVuSans-Bold", true},
        {"DejaVuSans", 11, "DejaVu Sans", "DejaVuSans", false},
        {"DejaVuSansCondensed-Oblique", 9.5, "DejaVu Sans", "DejaVuSansCondensed-Oblique", false},
        {"NotoSansCJKjp-Regular", 14, "Noto Sans CJK JP", "NotoSansCJKjp-Regular", false},
        {"NotoSansCJKjp-Bold", 14, "Noto Sans CJK JP", "NotoSansCJKjp-Bold", true},
        {"DejaVu Serif", 12, "DejaVu Serif", "DejaVuSerif", false},            // a family name
        {"dejavu sans mono", 12, "DejaVu Sans Mono", "DejaVuSansMono", false}, // family, any case
        {"SourceHanCodeJP-Regular", 12, "Noto Sans Mono CJK JP", "NotoSansMonoCJKjp-Regular", false},
        {"HiraKakuProN-W3", 16, "Noto Sans CJK JP", "NotoSansCJKjp-Regular", false},
        {"Invisibles2-R", 12, "DejaVu Sans Mono", "DejaVuSansMono", false},
        {"Invisibles5-R", 12, "Noto Sans Mono CJK JP", "NotoSansMonoCJKjp-Regular", false},
        {"NoSuchFont-W9", 17, "Noto Sans CJK JP", "NotoSansCJKjp-Regular", false},
        {"dejavusans-bold", 12, "Noto Sans CJK JP", "NotoSansCJKjp-Regular",
         false}, // PostScript names are exact
        {"", 12, "Noto Sans CJK JP", "NotoSansCJKjp-Regular", false},
    };
    for (const Case& c : cases) {
        const QFont font = NSFont::getNSFont(QString::fromUtf8(c.name), c.size);
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family)) << c.name;
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << c.name;
        EXPECT_EQ(NSFont::postScriptName(font), QString::fromUtf8(c.postScript)) << c.name;
        EXPECT_EQ(font.bold(), c.bold) << c.name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.size) << c.name;
    }
}

TEST(NSFont, EveryFontFallsBackToJapaneseFirst) {
    const QStringList names = {QStringLiteral("DejaVuSans-Bold"), QStringLiteral("DejaVu Serif"),
                               QStringLiteral("SourceHanCodeJP-Regular"), QStringLiteral("NoSuchFont")};
    for (const QString& name : names) {
        const QFont font = NSFont::getNSFont(name, 12);
        const QStringList families = font.families();
        ASSERT_FALSE(families.isEmpty()) << name.toStdString();
        EXPECT_EQ(families.first(), font.family()) << name.toStdString();
        EXPECT_EQ(families.count(kJapanese), 1) << name.toStdString();
        if (font.family() != kJapanese) {
            EXPECT_EQ(families.value(1), kJapanese) << name.toStdString();
        }
    }
    for (const QFont& font :
         {NSFont::getSystemFont(20), NSFont::getSmallSystemFont(), NSFont::getSystemFontDefault()})
        EXPECT_EQ(font.families().value(1), kJapanese);
}

TEST(NSFont, KanjiTakeTheirJapaneseForms) {
    // U+76F4 and U+9AA8 are drawn differently in Chinese and Japanese fonts.
    const QString text = QStringLiteral("直骨");
    for (const QString& name : {QStringLiteral("DejaVuSans"), QStringLiteral("DejaVuSansMono-Bold")})
        EXPECT_EQ(drawingFamilies(NSFont::getNSFont(name, 12), text), kJapanese.toStdString())
            << name.toStdString();
    EXPECT_EQ(drawingFamilies(NSFont::getSystemFont(12), text), kJapanese.toStdString());
    if (qEnvironmentVariableIsSet("TOVAREL_TEST_CHINESE_LOCALE")) return;

    // fontconfig reads the locale once, so the same checks run again in a process started under a
    // Chinese locale, where fontconfig's own fallback would pick the Chinese forms.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"LANG", "LC_ALL", "LC_CTYPE"})
        env.insert(QString::fromLatin1(key), QStringLiteral("zh_CN.UTF-8"));
    env.insert(QStringLiteral("TOVAREL_TEST_CHINESE_LOCALE"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NSFont.KanjiTakeTheirJapaneseForms")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(NSFont, SameNameGivesTheSameFontAgain) {
    const QFont first = NSFont::getNSFont(QStringLiteral("DejaVuSans-Bold"), 12);
    const QFont second = NSFont::getNSFont(QStringLiteral("DejaVuSans-Bold"), 12);
    EXPECT_EQ(first, second);
    EXPECT_EQ(NSFont::postScriptName(first), NSFont::postScriptName(second));
    EXPECT_NE(NSFont::postScriptName(first),
              NSFont::postScriptName(NSFont::getNSFont(QStringLiteral("DejaVuSans"), 12)));
}

TEST(NSFont, SystemFontsKeepTheirSizes) {
    EXPECT_DOUBLE_EQ(NSFont::getSystemFont(15).pointSizeF(), 15.0);
    EXPECT_DOUBLE_EQ(NSFont::getSystemFontDefault().pointSizeF(), NSFont::systemFontSize());
    EXPECT_DOUBLE_EQ(NSFont::getSmallSystemFont().pointSizeF(), NSFont::smallSystemFontSize());
    EXPECT_LT(NSFont::smallSystemFontSize(), NSFont::systemFontSize());
    EXPECT_FALSE(NSFont::postScriptName(NSFont::getSystemFont(12)).isEmpty());
}
