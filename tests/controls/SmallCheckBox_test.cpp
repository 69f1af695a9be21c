// The small check box: small size and font set before Open, clicks as a plain check box.
#include "controls/ui/SmallCheckBox.h"
#include "text/NSFont.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(SmallCheckBox, TheHoldersOpenHandlerAlreadySeesTheSmallSizeAndFont) {
    SmallCheckBox box(QStringLiteral("Keep backup"));
    // Read before the first show, while the box still has its regular size.
    const double regular = box.font().pixelSize();
    double sizeInOpen = 0;
    bool smallInOpen = false;
    int opened = 0;
    QObject::connect(&box, &SmallCheckBox::Open, [&] {
        ++opened;
        sizeInOpen = box.font().pixelSize();
        smallInOpen = box.testAttribute(Qt::WA_MacSmallSize);
    });
    // Shown, hidden and shown again: Open must fire only on the first show.
    box.show();
    box.hide();
    box.show();
    EXPECT_EQ(opened, 1);
    EXPECT_DOUBLE_EQ(sizeInOpen, NSFont::smallSystemFontSize());
    EXPECT_LT(sizeInOpen, regular);
    EXPECT_TRUE(smallInOpen);
    // Only the small size attribute is on; the normal one is left clear.
    EXPECT_FALSE(box.testAttribute(Qt::WA_MacNormalSize));
}

TEST(SmallCheckBox, ClicksReachTheHolderAsForAPlainCheckBox) {
    SmallCheckBox box(QStringLiteral("Keep backup"));
    box.show();
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    // An x of 6 lands on the indicator at the left edge, halfway down.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(box.isChecked());
    // clicked carries the new checked state as its only argument.
    EXPECT_TRUE(clicked.at(0).at(0).toBool());
}

TEST(SmallCheckBox, ControlSizesMapToTheStyleSizeAttributes) {
    struct Case {
        SmallCheckBox::NSControlSize size;
        Qt::WidgetAttribute set;
    } cases[] = {
        {SmallCheckBox::NSControlSizeRegular, Qt::WA_MacNormalSize},
        {SmallCheckBox::NSControlSizeSmall, Qt::WA_MacSmallSize},
        {SmallCheckBox::NSControlSizeMini, Qt::WA_MacMiniSize},
    };
    // The small size has the value 1 in the enumeration.
    EXPECT_EQ(int(SmallCheckBox::NSControlSizeSmall), 1);
    // setControlSize is static and works on any QCheckBox, not only a SmallCheckBox.
    QCheckBox box;
    for (const Case& c : cases) {
        SmallCheckBox::setControlSize(&box, c.size);
        // After each call exactly one of the three size attributes is set, even though an earlier
        // pass set another one.
        for (Qt::WidgetAttribute a : {Qt::WA_MacNormalSize, Qt::WA_MacSmallSize, Qt::WA_MacMiniSize})
            EXPECT_EQ(box.testAttribute(a), a == c.set);
    }
    // A null box must not make the call fail.
    SmallCheckBox::setControlSize(nullptr, SmallCheckBox::NSControlSizeSmall);
}
