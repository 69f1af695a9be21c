// The colour well: toggling by click and by a press from the keyboard, Action and the Value its handler sees,
// presses that end outside, the well's own enabled state, and its colours.
#include "PixelSupport.h"
#include "controls/ColorWellNEWState.h"
#include "controls/ui/ColorWellNEW.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Held {
    ColorWellNEW well;
    QList<bool> valuesInAction; // Value as each Action handler saw it
    Held() {
        well.resize(40, 24);
        QObject::connect(&well, &ColorWellNEW::Action, [this] { valuesInAction << well.Value(); });
        well.show();
    }
    void press(QPoint p) { QTest::mousePress(&well, Qt::LeftButton, {}, p); }
    void drag(QPoint p) { QTest::mouseMove(&well, p); }
    void release(QPoint p) { QTest::mouseRelease(&well, Qt::LeftButton, {}, p); }
    void click(QPoint p) {
        press(p);
        release(p);
    }
    QColor pixel(QPoint p) { return well.grab().toImage().pixelColor(p); }
};

using tovtest::setDark;

} // namespace

TEST(ColorWellNEW, StartsReleasedWithItsDefaultColourAndMarginAndRaisesOpen) {
    ColorWellNEW well;
    int opened = 0;
    QObject::connect(&well, &ColorWellNEW::Open, [&] { ++opened; });
    well.show();
    well.hide();
    well.show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(well.FillColor(), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(well.Margin(), 4);
    EXPECT_FALSE(well.Value());
    EXPECT_TRUE(well.Enabled());
    EXPECT_TRUE(well.isEnabled());
}

TEST(ColorWellNEW, ClicksInsideToggleAndReportTheNewValue) {
    Held h;
    h.press({10, 10});
    EXPECT_TRUE(h.well.Value()); // drawn pressed while the button is down
    EXPECT_FALSE(h.well.ToggleState());
    h.release({10, 10});
    EXPECT_TRUE(h.well.Value());
    EXPECT_TRUE(h.well.ToggleState());
    h.click({10, 10});
    EXPECT_FALSE(h.well.Value());
    EXPECT_EQ(h.valuesInAction, (QList<bool>{true, false}));
}

// Space and Return with the ring on the well press it as a click does (the holder hands them on).
TEST(ColorWellNEW, APressFromTheKeyboardTogglesAsAClickDoes) {
    Held h;
    h.well.click();
    EXPECT_TRUE(h.well.Value());
    EXPECT_TRUE(h.well.ToggleState());
    h.well.click();
    EXPECT_FALSE(h.well.Value());
    EXPECT_EQ(h.valuesInAction, (QList<bool>{true, false}));
    h.well.SetEnabled(false);
    h.well.click();
    EXPECT_FALSE(h.well.Value());
    EXPECT_EQ(h.valuesInAction.size(), 2);
}

TEST(ColorWellNEW, APressThatEndsOutsideFallsBackWithoutAction) {
    const QPoint outside[] = {{0, 10}, {10, 0}, {40, 10}, {10, 24}, {60, 60}};
    for (bool toggledOn : {false, true}) {
        for (QPoint p : outside) {
            Held h;
            if (toggledOn) h.click({10, 10});
            h.valuesInAction.clear();
            h.press({10, 10});
            h.drag(p);
            h.release(p);
            EXPECT_TRUE(h.valuesInAction.isEmpty());
            EXPECT_EQ(h.well.Value(), toggledOn);
            EXPECT_EQ(h.well.ToggleState(), toggledOn);
        }
    }
}

TEST(ColorWellNEW, ADisabledWellRaisesNothingAndStaysReleased) {
    Held h;
    h.click({10, 10});
    ASSERT_TRUE(h.well.Value());
    h.well.SetEnabled(false);
    EXPECT_FALSE(h.well.Value());
    EXPECT_FALSE(h.well.ToggleState());
    EXPECT_TRUE(h.well.isEnabled()); // the widget keeps receiving the mouse
    h.valuesInAction.clear();
    h.click({10, 10});
    EXPECT_TRUE(h.valuesInAction.isEmpty());
    EXPECT_FALSE(h.well.Value());
    h.well.SetEnabled(true);
    EXPECT_FALSE(h.well.Value());
    h.click({10, 10});
    EXPECT_EQ(h.valuesInAction, QList<bool>{true});
}

TEST(ColorWellNEW, AssigningValueFalseReleasesAToggledOnWell) {
    Held h;
    h.click({10, 10});
    h.well.SetValue(false);
    EXPECT_FALSE(h.well.ToggleState());
    h.well.SetValue(true); // shown pressed, but not toggled on: the next click toggles on
    EXPECT_FALSE(h.well.ToggleState());
    h.valuesInAction.clear();
    h.click({10, 10});
    EXPECT_EQ(h.valuesInAction, QList<bool>{true});
}

TEST(ColorWellNEW, AHandlerThatReleasesTheWellIsNotUndoneByTheRelease) {
    Held h;
    QObject::connect(&h.well, &ColorWellNEW::Action, [&] { h.well.SetValue(false); });
    h.click({10, 10});
    EXPECT_FALSE(h.well.Value());
    EXPECT_FALSE(h.well.ToggleState());
}

TEST(ColorWellNEW, ColoursByAppearanceAndState) {
    struct Case {
        bool dark, enabled, pressed;
        QRgb top, bottom, frame;
    } cases[] = {
        {false, true, false, 0xFFDBDBDB, 0xFFF8F8F8, 0xFF9F9F9F},
        {false, true, true, 0xFF9F9F9F, 0xFFBABABA, 0xFF9F9F9F},
        {false, false, false, 0xFFE0E0E0, 0xFFF0F0F0, 0xFFC2C2C2},
        {false, false, true, 0xFFE0E0E0, 0xFFF0F0F0, 0xFFC2C2C2},
        {true, true, false, 0xFF3E3E3E, 0xFF464646, 0xFF565656},
        {true, true, true, 0xFF878787, 0xFF878787, 0xFF878787},
        {true, false, true, 0xFF2F2F2F, 0xFF343434, 0xFF3C3C3C},
    };
    for (const Case& c : cases) {
        const auto colours = ColorWellNEWState::colours(c.dark, c.enabled, c.pressed);
        EXPECT_EQ(colours.top, c.top);
        EXPECT_EQ(colours.bottom, c.bottom);
        EXPECT_EQ(colours.frame, c.frame);
    }
    // Row 0 is the top colour; components are truncated: 0xDB + (0xF8 - 0xDB) * 3 / 24 = 222.6.
    EXPECT_EQ(ColorWellNEWState::gradientRow(0xFFDBDBDB, 0xFFF8F8F8, 0, 24), qRgb(0xDB, 0xDB, 0xDB));
    EXPECT_EQ(ColorWellNEWState::gradientRow(0xFFDBDBDB, 0xFFF8F8F8, 3, 24), qRgb(222, 222, 222));
}

TEST(ColorWellNEW, PaintsFrameSwatchAndGradientForTheAppearanceAndState) {
    Held h;
    h.well.Set(QColor(255, 0, 0), 5);
    setDark(false);
    EXPECT_EQ(h.pixel({0, 10}), QColor(0x9F, 0x9F, 0x9F)); // outer frame
    EXPECT_EQ(h.pixel({5, 10}), QColor(0x78, 0x78, 0x78)); // swatch frame
    EXPECT_EQ(h.pixel({10, 10}), QColor(255, 0, 0));       // swatch
    EXPECT_EQ(h.pixel({2, 1}), QColor(ColorWellNEWState::gradientRow(0xFFDBDBDB, 0xFFF8F8F8, 1, 24)));
    h.well.SetEnabled(false);
    EXPECT_EQ(h.pixel({0, 10}), QColor(0xC2, 0xC2, 0xC2));
    EXPECT_EQ(h.pixel({10, 10}), QColor(255, 0, 0)); // the swatch keeps its colour
    setDark(true);
    EXPECT_EQ(h.pixel({0, 10}), QColor(0x3C, 0x3C, 0x3C));
    h.well.SetEnabled(true);
    h.click({10, 10});
    EXPECT_EQ(h.pixel({2, 1}), QColor(0x87, 0x87, 0x87));
    // A margin of 0 puts the swatch and its frame over the outer frame.
    h.well.Set(QColor(0, 0, 255), 0);
    EXPECT_EQ(h.pixel({0, 10}), QColor(0x78, 0x78, 0x78));
    EXPECT_EQ(h.pixel({1, 10}), QColor(0, 0, 255));
}
