// The tab interval rule and the places of the tab lines.
#include "text/TabStops.h"

#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QList>

#include <limits>

// unitText maps base 0 to half-width katakana ｱ, 1 to the ideographic space U+3000 and 2 to an
// ASCII space. Every other base, negative ones included, gives an empty text.
TEST(TabStops, UnitTextIsTheUnitCharacter) {
    struct Case {
        qint64 base;
        QString expected;
    };
    const Case cases[] = {
        {0, QStringLiteral(u"ｱ")}, {1, QStringLiteral(u"\u3000")}, {2, QStringLiteral(" ")}, {3, QString()},
        {-1, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabStops::unitText(c.base), c.expected) << c.base;
}

TEST(TabStops, IntervalIsTheMeasuredWidthNotRounded) {
    // At 7.25 per character, base 1 count 2 gives 2 × 7.25 = 14.5, kept unrounded. A count of zero
    // or below, or a base without a unit text, gives 0.
    const auto measure = [](const QString& text) { return 7.25 * double(text.size()); };
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 2, measure), 14.5);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(0, 4, measure), 29.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(2, 1, measure), 7.25);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 0, measure), 0.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(2, -1, measure), 0.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(5, 3, measure), 0.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(-1, 2, measure), 0.0);

    // The em units are measured in the Japanese font at the text font's size, Space in the text font.
    QFont text = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 14.0);
    // The Japanese family is set to the 14 pixels of the text font, the size at which the expected
    // em-unit widths are measured.
    QFont japanese(NSFont::japaneseFamily());
    japanese.setPixelSize(14);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 2, text),
                     QFontMetricsF(japanese).horizontalAdvance(QStringLiteral(u"\u3000\u3000")));
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(0, 3, text),
                     QFontMetricsF(japanese).horizontalAdvance(QStringLiteral(u"ｱｱｱ")));
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(2, 4, text),
                     QFontMetricsF(text).horizontalAdvance(QStringLiteral("    ")));
}

// A count from a theme or the preferences file may be in the billions: one unit is measured, never a
// text of that many characters, and the interval stays one Qt can lay out.
TEST(TabStops, HugeCountsMeasureOneUnitAndStopAtTheWidestInterval) {
    // Each case records the lengths of the texts handed to the measure. It must be asked at most
    // once, for one character, whatever the count. 565 × 7.25 = 4096.25 is cut to kMaxInterval,
    // 564 gives 4089 unchanged, and the most negative count gives 0.
    struct Case {
        qint64 base, count;
        double expected;
    };
    const Case cases[] = {
        {0, 4000000000, TabStops::kMaxInterval},
        {1, std::numeric_limits<qint64>::max(), TabStops::kMaxInterval},
        {2, 565, TabStops::kMaxInterval}, // 565 × 7.25 = 4096.25
        {2, 564, 564 * 7.25},
        {1, std::numeric_limits<qint64>::min(), 0.0},
    };
    for (const Case& c : cases) {
        QList<qsizetype> measured;
        const auto measure = [&](const QString& text) {
            measured.append(text.size());
            return 7.25 * double(text.size());
        };
        EXPECT_DOUBLE_EQ(TabStops::tabInterval(c.base, c.count, measure), c.expected) << c.count;
        EXPECT_LE(measured.size(), 1);
        for (qsizetype size : measured)
            EXPECT_EQ(size, 1) << c.count;
    }
    // Measured in real fonts, at the largest font size too.
    for (double size : {12.0, 1e9}) {
        const QFont text = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), size);
        for (qint64 base : {0, 1, 2}) {
            const double interval = TabStops::tabInterval(base, 4000000000, text);
            EXPECT_DOUBLE_EQ(interval, TabStops::kMaxInterval) << base << " " << size;
        }
    }
    // boundedInterval caps a huge or infinite width at kMaxInterval and turns NaN into 0. An
    // ordinary width such as 28.5 passes unchanged.
    EXPECT_DOUBLE_EQ(TabStops::boundedInterval(1e300), TabStops::kMaxInterval);
    EXPECT_DOUBLE_EQ(TabStops::boundedInterval(std::numeric_limits<double>::infinity()),
                     TabStops::kMaxInterval);
    EXPECT_DOUBLE_EQ(TabStops::boundedInterval(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_DOUBLE_EQ(TabStops::boundedInterval(28.5), 28.5);
}

TEST(TabStops, LinesStandEveryIntervalFromTheOffset) {
    // Lines start at the offset 9 and step by the interval 28: 9, 37, 65 and on to 7989, which is
    // 9 + 285 × 28. The next, 8017, would pass the 8000 width, so there are 286.
    const std::vector<double> lines = TabStops::tabLinePositions(28.0, 9.0, 8000.0);
    ASSERT_EQ(lines.size(), 286u);
    EXPECT_DOUBLE_EQ(lines[0], 9.0);
    EXPECT_DOUBLE_EQ(lines[1], 37.0);
    EXPECT_DOUBLE_EQ(lines[2], 65.0);
    EXPECT_DOUBLE_EQ(lines.back(), 7989.0);
    // An interval of 0.5 or 0 yields no lines at all.
    EXPECT_TRUE(TabStops::tabLinePositions(0.5, 9.0, 8000.0).empty());
    EXPECT_TRUE(TabStops::tabLinePositions(0.0, 9.0, 8000.0).empty());
}
