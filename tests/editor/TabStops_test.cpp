// The tab interval rule and the places of the tab lines.
#include "editor/TabStops.h"

#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

// Base 0 repeats the half-width ｱ, base 1 the ideographic space U+3000 and base 2 the ASCII space,
// each count times; a count of zero or below, or a base outside 0 to 2, gives an empty string.
TEST(TabStops, MeasuringTextIsTheUnitCharacterCountTimes) {
    struct Case {
        qint64 base, count;
        QString expected;
    };
    const Case cases[] = {
        {0, 3, QStringLiteral(u"ｱｱｱ")},
        {1, 2, QStringLiteral(u"\u3000\u3000")},
        {2, 4, QStringLiteral("    ")},
        {1, 0, QString()},
        {2, -1, QString()},
        {3, 2, QString()},
        {-1, 2, QString()},
    };
    // The base and the count are streamed so that a failure names its case.
    for (const Case& c : cases)
        EXPECT_EQ(TabStops::measuringText(c.base, c.count), c.expected) << c.base << " " << c.count;
}

TEST(TabStops, IntervalIsTheMeasuredWidthNotRounded) {
    // Each UTF-16 unit measures 7.25, so the interval keeps its fraction: base 1 with count 2
    // gives 2 × 7.25 = 14.5.
    const auto measure = [](const QString& text) { return 7.25 * double(text.size()); };
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 2, measure), 14.5);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(0, 4, measure), 29.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(2, 1, measure), 7.25);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 0, measure), 0.0);
    // Base 5 has no measuring text, so the measure sees an empty string and the interval is 0,
    // just as with count 0.
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(5, 3, measure), 0.0);

    // The em units are measured in the Japanese font at the text font's size, Space in the text font.
    QFont text = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 14.0);
    QFont japanese(NSFont::japaneseFamily());
    japanese.setPointSizeF(14.0);
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(1, 2, text),
                     QFontMetricsF(japanese).horizontalAdvance(QStringLiteral(u"\u3000\u3000")));
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(0, 3, text),
                     QFontMetricsF(japanese).horizontalAdvance(QStringLiteral(u"ｱｱｱ")));
    EXPECT_DOUBLE_EQ(TabStops::tabInterval(2, 4, text),
                     QFontMetricsF(text).horizontalAdvance(QStringLiteral("    ")));
}

TEST(TabStops, LinesStandEveryIntervalFromTheOffset) {
    // Interval 28 from offset 9 across a width of 8000 puts lines at 9 + 28k for k = 0 to 285,
    // since 9 + 28 × 285 = 7989 and the next one, 8017, is past 8000.
    const std::vector<double> lines = TabStops::tabLinePositions(28.0, 9.0, 8000.0);
    ASSERT_EQ(lines.size(), 286u);
    EXPECT_DOUBLE_EQ(lines[0], 9.0);
    EXPECT_DOUBLE_EQ(lines[1], 37.0);
    EXPECT_DOUBLE_EQ(lines[2], 65.0);
    EXPECT_DOUBLE_EQ(lines.back(), 7989.0);
    // Intervals of 0.5 and 0 give no lines at all.
    EXPECT_TRUE(TabStops::tabLinePositions(0.5, 9.0, 8000.0).empty());
    EXPECT_TRUE(TabStops::tabLinePositions(0.0, 9.0, 8000.0).empty());
}
