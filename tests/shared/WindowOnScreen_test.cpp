// Every window's frame is kept on the available area of its screen, also a window whose minimum
// size is larger than that area (a panel at a large scale factor): its minimum gives way.
#include "shared/ui/WindowEx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowOnScreen, AWindowLargerThanTheAreaIsCutToIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QSize minimum;
        QPoint at;
    } cases[] = {
        {"fits", {200, 150}, {40, 40}},
        {"taller than the area", {300, area.height() + 200}, {40, 40}},
        {"wider than the area", {area.width() + 50, 200}, {40, 40}},
        {"both, above the top", {area.width() + 50, area.height() + 50}, {-30, -300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setMinimumSize(c.minimum);
        window.resize(c.minimum);
        window.move(area.topLeft() + c.at);
        WindowEx::AdjustWindow(&window);
        window.show();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Cut only as far as the area asks.
        EXPECT_EQ(window.width(),
                  std::min(c.minimum.width(), area.width() - (frame.width() - window.width())));
        EXPECT_EQ(window.height(),
                  std::min(c.minimum.height(), area.height() - (frame.height() - window.height())));
    }
}
