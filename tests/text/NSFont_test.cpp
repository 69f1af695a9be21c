// Fonts by PostScript or family name, their fallbacks and Japanese glyph forms, and font identity.
#include "TestSupport.h"
#include "text/NSFont.h"

#include "text/PointSize.h"
#include "themepanel/FontMenu.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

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
        EXPECT_EQ(font.pixelSize(), PointSize::pixels(c.size)) << c.name;
    }
}

// Every face the theme panel's font list offers draws as itself when a theme names it, including
// the faces of a family installed twice (Type 1 and OpenType), which Qt lists only per foundry.
TEST(NSFont, EveryListedFaceDrawsAsItself) {
    FontMenu::resetForTesting();
    FontMenu::getAllFont();
    const QList<FontMenu::FontEntry> faces = FontMenu::fonts();
    FontMenu::resetForTesting();
    ASSERT_FALSE(faces.isEmpty());
    bool twice = false;
    for (const FontMenu::FontEntry& face : faces) {
        const QFont font = NSFont::getNSFont(face.postScriptName, 12);
        EXPECT_EQ(NSFont::postScriptName(font), face.postScriptName) << face.displayName.toStdString();
        twice = twice || face.postScriptName == QLatin1String("C059-Roman");
    }
    if (!twice) GTEST_SKIP() << "the URW base fonts (fonts-urw-base35) are not installed";
    // The OpenType copy lists its PostScript name among its full names; the list shows the other.
    const auto listedAs = [&faces](const char* ps) {
        for (const FontMenu::FontEntry& face : faces)
            if (face.postScriptName == QLatin1String(ps)) return face.displayName;
        return QString();
    };
    EXPECT_EQ(listedAs("C059-BdIta"), QStringLiteral("C059 Bold Italic"));
    EXPECT_EQ(listedAs("NimbusMonoPS-BoldItalic"), QStringLiteral("Nimbus Mono PS Bold Italic"));
    const QFont c059 = NSFont::getNSFont(QStringLiteral("C059-Bold"), 12);
    EXPECT_TRUE(c059.family().startsWith(QLatin1String("C059"))) << c059.family().toStdString();
    EXPECT_EQ(drawingFamilies(c059, QStringLiteral("Ab")).substr(0, 4), "C059");
    // By family name too, as a theme may store it.
    EXPECT_EQ(NSFont::postScriptName(NSFont::getNSFont(QStringLiteral("Nimbus Mono PS"), 12)),
              QStringLiteral("NimbusMonoPS-Regular"));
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
    ASSERT_TRUE(child.waitForFinished(tovtest::kPatientMs));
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

// A point is a pixel: the system fonts are 13 and 11 pixels whatever the desktop's resolution.
TEST(NSFont, SystemFontsKeepTheirSizes) {
    EXPECT_EQ(NSFont::getSystemFont(15).pixelSize(), 15);
    EXPECT_EQ(NSFont::getSystemFontDefault().pixelSize(), 13);
    EXPECT_EQ(NSFont::getSmallSystemFont().pixelSize(), 11);
    EXPECT_DOUBLE_EQ(NSFont::systemFontSize(), 13.0);
    EXPECT_DOUBLE_EQ(NSFont::smallSystemFontSize(), 11.0);
    EXPECT_FALSE(NSFont::postScriptName(NSFont::getSystemFont(12)).isEmpty());
}

// Sizes from a theme or the preferences file are held to what a font can be made at; sizes that
// are no size give the default one.
TEST(NSFont, SizesAreBoundedWhereFontsAreMade) {
    struct Case {
        double size, expected; // expected -1: the default size, the regular system size
    };
    const Case cases[] = {
        {12.4, 12},
        {12.5, 13},
        {1e300, NSFont::kMaxPointSize},
        {std::numeric_limits<double>::max(), NSFont::kMaxPointSize},
        {std::numeric_limits<double>::infinity(), NSFont::kMaxPointSize},
        {1e-300, NSFont::kMinPointSize},
        {0.0, -1},
        {-1e300, -1},
        {-std::numeric_limits<double>::infinity(), -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const Case& c : cases) {
        const int wanted = c.expected < 0 ? 13 : int(c.expected);
        EXPECT_EQ(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), c.size).pixelSize(), wanted) << c.size;
        EXPECT_EQ(NSFont::getNSFont(QStringLiteral("NoSuchFont"), c.size).pixelSize(), wanted) << c.size;
        EXPECT_EQ(NSFont::getSystemFont(c.size).pixelSize(), wanted) << c.size;
    }
}

namespace {

struct Glyph {
    quint32 index;
    double x;
    QRectF ink; // in the line's coordinates
};

// The glyphs a one-line layout of the text draws, in order, and the text's advance.
std::vector<Glyph> glyphsOf(const QFont& font, const QString& text, double* advance = nullptr) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (advance) *advance = line.naturalTextWidth();
    std::vector<Glyph> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            glyphs.push_back(
                {run.glyphIndexes().at(i), run.positions().at(i).x(),
                 run.rawFont().boundingRect(run.glyphIndexes().at(i)).translated(run.positions().at(i))});
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    return glyphs;
}

} // namespace

// Kerning and ligatures off keeps the text shaped: a combining mark sits over its base letter, an
// ideographic variation sequence draws no missing-glyph box, and "ffi" stays three letters.
TEST(NSFont, LigaturesOffKeepsMarksAndVariationSequencesShaped) {
    for (const char* name : {"DejaVu Sans", "HiraKakuProN-W3"}) {
        SCOPED_TRACE(name);
        const QFont plain = NSFont::getNSFont(QString::fromLatin1(name), 24.0);
        const QFont off = NSFont::withoutKerningAndLigatures(plain);
        EXPECT_FALSE(off.kerning());

        // "e" and a combining acute draw as "é" does.
        const std::vector<Glyph> sequence = glyphsOf(off, QStringLiteral(u"e\u0301x"));
        const std::vector<Glyph> precomposed = glyphsOf(off, QStringLiteral(u"\u00E9x"));
        ASSERT_EQ(sequence.size(), precomposed.size());
        for (size_t k = 0; k < sequence.size(); ++k) {
            EXPECT_EQ(sequence[k].index, precomposed[k].index) << k;
            EXPECT_DOUBLE_EQ(sequence[k].x, precomposed[k].x) << k;
        }
        // "x" has no precomposed accented form: in a font that places marks on their letters, the
        // accent stays a glyph of its own over the "x", which keeps its width.
        if (plain.family() == u"DejaVu Sans") {
            double xAdvance = 0.0, accentedAdvance = 0.0;
            glyphsOf(off, QStringLiteral("x"), &xAdvance);
            const std::vector<Glyph> accented = glyphsOf(off, QStringLiteral(u"x\u0301"), &accentedAdvance);
            ASSERT_EQ(accented.size(), 2u);
            EXPECT_GT(accented[1].ink.center().x(), 0.0);
            EXPECT_LT(accented[1].ink.center().x(), xAdvance);
            EXPECT_DOUBLE_EQ(accentedAdvance, xAdvance);
        }

        // The variation sequence draws the ideograph and no missing-glyph box, and takes its width
        // only (Qt 6.4 picks the base character's own form). A selector that falls to another
        // font than its ideograph is an empty glyph there.
        double kanjiAdvance = 0.0, sequenceAdvance = 0.0;
        const std::vector<Glyph> kanji = glyphsOf(off, QStringLiteral(u"\u845B"), &kanjiAdvance);
        const std::vector<Glyph> ivs = glyphsOf(off, QStringLiteral(u"\u845B\U000E0100"), &sequenceAdvance);
        ASSERT_EQ(kanji.size(), 1u);
        ASSERT_FALSE(ivs.empty());
        EXPECT_EQ(ivs[0].index, kanji[0].index);
        for (const Glyph& glyph : ivs)
            EXPECT_NE(glyph.index, 0u);
        EXPECT_DOUBLE_EQ(sequenceAdvance, kanjiAdvance);

        // Both fonts join "ffi" when ligatures are on; off, it is the glyphs of its letters.
        EXPECT_LT(glyphsOf(plain, QStringLiteral("ffi")).size(), 3u);
        const std::vector<Glyph> letters = glyphsOf(off, QStringLiteral("ffi"));
        ASSERT_EQ(letters.size(), 3u);
        const quint32 f = glyphsOf(off, QStringLiteral("f"))[0].index,
                      i = glyphsOf(off, QStringLiteral("i"))[0].index;
        EXPECT_EQ(letters[0].index, f);
        EXPECT_EQ(letters[1].index, f);
        EXPECT_EQ(letters[2].index, i);
    }
}
