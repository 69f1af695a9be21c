// The dark-appearance test follows the application palette.
#include "shared/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

TEST(Appearance, FollowsThePalettesWindowColour) {
    // The application palette is shared by every test, so the original is kept and set back at the
    // end, or later tests would see the changed colours.
    const QPalette original = QApplication::palette();
    QPalette p = original;
    // A near-black window colour must read as dark, and the near-white one set below as light.
    p.setColor(QPalette::Window, QColor(30, 30, 30));
    QApplication::setPalette(p);
    EXPECT_TRUE(Appearance::isDark());
    p.setColor(QPalette::Window, QColor(236, 236, 236));
    QApplication::setPalette(p);
    EXPECT_FALSE(Appearance::isDark());
    QApplication::setPalette(original);
}
