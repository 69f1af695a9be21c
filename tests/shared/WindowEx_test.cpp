// Window placement on real widgets: outer frames, stored frames and the available area.
#include "shared/ui/WindowEx.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using WindowPlacement::StoredFrame;

namespace {

// A decorated window, shown so that the window system has given it its frame.
struct ShownWindow {
    QWidget widget;
    ShownWindow() {
        widget.resize(200, 100);
        widget.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(WindowEx, BoundsAreTheOuterFrame) {
    ShownWindow w;
    ASSERT_NE(w.widget.frameGeometry(), w.widget.geometry()) << "the platform draws no frame";
    WindowEx::SetWindowBounds(&w.widget, 100, 50, 300, 200);
    EXPECT_EQ(w.widget.frameGeometry(), QRect(100, 50, 300, 200));
    EXPECT_LT(w.widget.width(), 300);
}

TEST(WindowEx, StoredFramesApplyAndReadBack) {
    ShownWindow w;
    const QRect main = QGuiApplication::primaryScreen()->geometry();
    const int H = main.height();
    const StoredFrame frame{H - 500, 100, 400, 300}; // top 200 from the screen's top
    WindowEx::applyStoredFrame(&w.widget, frame);
    EXPECT_EQ(w.widget.frameGeometry(), QRect(main.x() + 100, main.y() + 200, 400, 300));
    EXPECT_EQ(WindowEx::storedFrameOf(&w.widget), frame);

    // A frame far off every screen comes back onto the primary screen, with its size.
    WindowEx::applyStoredFrame(&w.widget, StoredFrame{100, -5000, 400, 300});
    EXPECT_EQ(w.widget.frameGeometry().left(), main.x());
    EXPECT_EQ(w.widget.frameGeometry().size(), QSize(400, 300));

    // Never below the minimum size.
    w.widget.setMinimumSize(250, 150);
    WindowEx::applyStoredFrame(&w.widget, StoredFrame{100, 100, 50, 40});
    EXPECT_EQ(w.widget.size(), QSize(250, 150));
}

TEST(WindowEx, AdjustAndCornerUseTheAvailableArea) {
    ShownWindow w;
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = primary->availableGeometry();
    EXPECT_EQ(WindowEx::GetWindowScreen(&w.widget), primary);

    // Hanging over the right and bottom edges: moved back by the overflow, size kept.
    WindowEx::SetWindowBounds(&w.widget, area.right() - 100, area.bottom() - 50, 300, 200);
    WindowEx::AdjustWindow(&w.widget);
    EXPECT_EQ(w.widget.frameGeometry(),
              QRect(area.x() + area.width() - 300, area.y() + area.height() - 200, 300, 200));

    // Far off every screen: placed with the primary screen's area.
    WindowEx::SetWindowBounds(&w.widget, area.x() - 9000, area.y() + 10, 300, 200);
    EXPECT_EQ(WindowEx::GetWindowScreen(&w.widget), primary);
    WindowEx::AdjustWindow(&w.widget);
    EXPECT_EQ(w.widget.frameGeometry(), QRect(area.x(), area.y() + 10, 300, 200));

    WindowEx::SetCornerTopLeft(&w.widget, 18);
    EXPECT_EQ(w.widget.frameGeometry(), QRect(area.x() + 18, area.y() + 18, 300, 200));

    // Nothing to place.
    WindowEx::AdjustWindow(nullptr);
    WindowEx::SetCornerTopLeft(nullptr, 18);
    forWindow::WindowTabbingOFF();
}

// The window system frames a window only once it is shown. A window placed before its first show
// keeps the content size it had and ends where the placement meant its frame to be; a stored frame
// stays the outer frame.
TEST(WindowEx, PlacedBeforeTheFirstShow) {
    ShownWindow decorated; // a frame seen before, as the program has seen its other windows'
    ASSERT_NE(decorated.widget.frameGeometry(), decorated.widget.geometry()) << "the platform draws no frame";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect main = QGuiApplication::primaryScreen()->geometry();
    const struct Case {
        const char* what;
        std::function<void(QWidget*)> place;
        // The frame's top-left corner, or its bottom-right one when `fromBottomRight`.
        QPoint corner;
        bool fromBottomRight;
        QSize content; // empty: the outer frame is `stored` below
        QRect stored;
    } cases[] = {
        {"corner",
         [](QWidget* w) { WindowEx::SetCornerTopLeft(w, 18); },
         area.topLeft() + QPoint(18, 18),
         false,
         QSize(600, 400),
         {}},
        {"adjust",
         [&](QWidget* w) {
             w->move(area.right() - 100, area.bottom() - 50);
             WindowEx::AdjustWindow(w);
         },
         area.bottomRight(),
         true,
         QSize(600, 400),
         {}},
        {"stored frame, then adjust",
         [&](QWidget* w) {
             WindowEx::applyStoredFrame(w, {main.height() - 300 - 300, 100, 500, 300}); // top 300
             WindowEx::AdjustWindow(w);
         },
         {},
         false,
         {},
         QRect(main.x() + 100, main.y() + 300, 500, 300)},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(600, 400);
        c.place(&window);
        window.show();
        QApplication::processEvents();
        ASSERT_NE(window.frameGeometry(), window.geometry()) << c.what;
        if (c.content.isEmpty()) {
            EXPECT_EQ(window.frameGeometry(), c.stored) << c.what;
            continue;
        }
        EXPECT_EQ(window.size(), c.content) << c.what;
        const QRect frame = window.frameGeometry();
        EXPECT_EQ(c.fromBottomRight ? frame.bottomRight() : frame.topLeft(), c.corner) << c.what;
    }
}
