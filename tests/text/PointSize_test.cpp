// Sizes in points drawn as logical pixels: the rule, and fonts made by it.
#include "text/PointSize.h"

#include "text/NSFont.h"

#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>

#include <limits>

// The table fixes the rounding of PointSize::pixels: halves round up (12.5 gives 13, 12.4 gives
// 12), a positive size under one half still gives 1 (0.2 gives 1), zero, negatives and NaN give 0,
// and 1e300 gives 1000000.
TEST(PointSize, APointIsAPixel) {
    struct Case {
        double points;
        int pixels;
    };
    const Case cases[] = {
        {10, 10}, {11, 11}, {12, 12},     {13, 13},         {14, 14},
        {18, 18}, {58, 58}, {12.4, 12},   {12.5, 13},       {0.2, 1},
        {0, 0},   {-3, 0},  {1000, 1000}, {1e300, 1000000}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointSize::pixels(c.points), c.pixels) << c.points;
}

TEST(PointSize, FontsMadeByTheRuleReportTheirPointsAsPixels) {
    for (const double points : {9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 20.0, 58.0}) {
        // PointSize::sized gives the font a pixel size equal to the points. The requested size,
        // the size Qt resolves and PointSize::of must then agree. Both NSFont builders must follow
        // the same rule.
        const QFont font = PointSize::sized(QFont(QStringLiteral("DejaVu Sans")), points);
        EXPECT_EQ(font.pixelSize(), int(points)) << points;
        EXPECT_EQ(QFontInfo(font).pixelSize(), int(points)) << points;
        EXPECT_DOUBLE_EQ(PointSize::of(font), points) << points;
        // Qt's own points are never set: they would be a third larger at 96 dpi.
        EXPECT_LT(font.pointSizeF(), 0.0) << points;
        EXPECT_EQ(NSFont::getNSFont(QStringLiteral("HiraKakuProN-W3"), points).pixelSize(), int(points));
        EXPECT_EQ(NSFont::getSystemFont(points).pixelSize(), int(points));
    }
}

TEST(PointSize, ASizeThatIsNoSizeLeavesTheFontAlone) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    // Zero, a negative size and NaN are each applied, and the 17 pixels set before must remain.
    PointSize::apply(font, 0);
    PointSize::apply(font, -2);
    PointSize::apply(font, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(font.pixelSize(), 17);
}

TEST(PointSize, AFontInQtPointsIsReadAtItsDrawnPixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in Qt's own points, the font is read by PointSize::of at the pixel size Qt resolves for
    // drawing, not as 12.
    font.setPointSizeF(12);
    EXPECT_DOUBLE_EQ(PointSize::of(font), QFontInfo(font).pixelSize());
}

TEST(PointSize, TheInterfaceFontIsTheSystemFontAtThirteen) {
    // Both the requested and the resolved pixel size of the application font must be 13.
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
    EXPECT_EQ(QFontInfo(QApplication::font()).pixelSize(), 13);
}
