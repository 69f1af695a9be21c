// Colours to and from QColor, and the complementary colour.
#include "text/forNSColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <gtest/gtest.h>

// Each byte of 0x3366CC is divided by 255: 0x33 = 51 gives 0.2, 0x66 = 102 gives 0.4, and 0xCC =
// 204 gives 0.8.
TEST(forNSColorPlatform, ColorToNSColorDividesEachComponentBy255AndIsOpaque) {
    const QColor c = forNSColor::ColorToNSColor(Color(0x3366CC));
    EXPECT_EQ(c.spec(), QColor::Rgb);
    EXPECT_NEAR(c.redF(), 0.2, 1e-6);
    EXPECT_NEAR(c.greenF(), 0.4, 1e-6);
    EXPECT_NEAR(c.blueF(), 0.8, 1e-6);
    EXPECT_EQ(c.alphaF(), 1.0f);
    // All 256 component values are checked, so each integer comes back unchanged from its float
    // form.
    for (int v = 0; v < 256; ++v) {
        const QColor grey = forNSColor::ColorToNSColor(Color::fromRgb(v, v, v));
        EXPECT_EQ(grey.red(), v);
        EXPECT_NEAR(grey.redF(), v / 255.0, 1e-6);
    }
}

// The two values differ only in the top byte (0x80). Equal results with alpha 255 show that this
// byte is dropped, not carried into the alpha.
TEST(forNSColorPlatform, ColorToNSColorIgnoresAlphaOfTheValue) {
    const QColor plain = forNSColor::ColorToNSColor(Color(0x003366CC));
    const QColor withAlpha = forNSColor::ColorToNSColor(Color(0x803366CC));
    EXPECT_EQ(plain, withAlpha);
    EXPECT_EQ(withAlpha.alpha(), 255);
}

TEST(forNSColorPlatform, NSColorToColorConvertsAnyColourAndRounds) {
    struct Case {
        const char* what;
        QColor color;
        quint32 expected;
    };
    // Alpha, named colours, HSV and CMYK specs all reduce to RGB. Floats are scaled by 255 and
    // rounded: 0.5 gives 127.5, which rounds to 0x80. Out-of-range floats are clamped: 1.5 becomes
    // 0xFF, -0.25 becomes 0, and 0.4 becomes 102 (0x66). An invalid QColor gives black.
    const Case cases[] = {
        {"rgb", QColor(0x33, 0x66, 0xCC), 0x3366CC},
        {"translucent", QColor(0x33, 0x66, 0xCC, 10), 0x3366CC},
        {"named", QColor(QStringLiteral("steelblue")), 0x4682B4},
        {"global", QColor(Qt::red), 0xFF0000},
        {"hsv", QColor::fromHsv(0, 255, 255), 0xFF0000},
        {"cmyk", QColor::fromCmyk(0, 0, 0, 255), 0x000000},
        {"half rounds up", QColor::fromRgbF(0.5f, 0.2f, 0.0f), 0x803300},
        {"extended range clamps", QColor::fromRgbF(1.5f, -0.25f, 0.4f), 0xFF0066},
        {"invalid", QColor(), 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forNSColor::NSColorToColor(c.color), Color(c.expected)) << c.what;
}

TEST(forNSColorPlatform, NSColorToColorTakesThePalettesSelectionColour) {
    // The highlight is whatever the running platform palette supplies, so the test compares
    // against that colour's own components rather than a fixed value.
    const QColor highlight = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const Color c = forNSColor::NSColorToColor(highlight);
    EXPECT_EQ(c, Color::fromRgb(highlight.red(), highlight.green(), highlight.blue()));
    // A round trip through ColorToNSColor and back must give the same Color.
    EXPECT_EQ(forNSColor::NSColorToColor(forNSColor::ColorToNSColor(c)), c);
}

TEST(forNSColorPlatform, ComplementaryTurnsTheHueAndKeepsGreys) {
    struct Case {
        quint32 in, out;
    };
    // Every expected value equals min + max minus each component. For 0x3366CC, min + max is 0xFF,
    // so 0x33 becomes 0xCC, 0x66 becomes 0x99 and 0xCC becomes 0x33. For 0x010203 the sum is 4,
    // giving 03, 02, 01. Greys stay as they are: 0x80 + 0x80 - 0x80.
    const Case cases[] = {
        {0x3366CC, 0xCC9933}, {0xFF0000, 0x00FFFF}, {0xFFCC00, 0x0033FF}, {0x808080, 0x808080},
        {0x000000, 0x000000}, {0xFFFFFF, 0xFFFFFF}, {0x010203, 0x030201}, {0x00FF00, 0xFF00FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forNSColor::ColorToComplementary(Color(c.in)), Color(c.out)) << std::hex << c.in;
}

TEST(forNSColorPlatform, ComplementaryTwiceGivesTheColourBack) {
    // The step 0x010305 samples 254 colours (k = 0…253). It moves all three components at once,
    // and the quint32 loop variable ends without overflow.
    for (quint32 v = 0; v <= 0xFFFFFF; v += 0x010305) {
        const Color c(v);
        const Color once = forNSColor::ColorToComplementary(c);
        EXPECT_EQ(forNSColor::ColorToComplementary(once), c) << std::hex << v;
        // Lightness (min + max) is kept.
        EXPECT_EQ(std::min({once.red(), once.green(), once.blue()}) +
                      std::max({once.red(), once.green(), once.blue()}),
                  std::min({c.red(), c.green(), c.blue()}) + std::max({c.red(), c.green(), c.blue()}));
    }
}
