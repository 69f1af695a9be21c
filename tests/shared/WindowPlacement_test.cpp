// Window placement rules on a fake window, and the stored-frame conversions.
#include "shared/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace WindowPlacement;

namespace {

// A window with a 22-point title bar above its content. It honours every rectangle, unless it
// keeps its size (as a window that refuses to be resized would).
class FakeWindow : public PlacedWindow {
public:
    static constexpr int kTitleBar = 22;
    QRectF frame;
    QSize minimum{0, 0};
    bool resizable = true;
    bool keepsSize = false;
    int boundsSets = 0;

    QRectF bounds() const override { return frame; }
    void setBounds(int l, int t, int w, int h) override {
        ++boundsSets;
        if (keepsSize) {
            frame.moveTo(l, t);
        } else {
            frame = QRectF(l, t, w, h);
        }
    }
    QSize contentSize() const override { return QSize(int(frame.width()), int(frame.height()) - kTitleBar); }
    QSize minimumContentSize() const override { return minimum; }
    bool isResizable() const override { return resizable; }
    void setContentSize(int w, int h) override { frame.setSize(QSizeF(w, h + kTitleBar)); }
};

// Main screen 1440 × 900 with a 25-point menu bar and a 25-point Dock; a second screen to the
// right and a third to the left of it.
const QList<QRect> kScreens = {QRect(0, 0, 1440, 900), QRect(1440, 0, 1920, 1080),
                               QRect(-1920, 0, 1920, 1080)};
const QList<QRect> kAreas = {QRect(0, 25, 1440, 850), QRect(1440, 0, 1920, 1040),
                             QRect(-1920, 0, 1920, 1080)};

struct AdjustCase {
    const char* name;
    QRectF start;
    QRectF expected;
    bool resizable = true;
    QSize minimum{0, 0};
    bool keepsSize = false;
};

} // namespace

TEST(WindowPlacement, AdjustWindowCases) {
    const AdjustCase cases[] = {
        {"fits and stays", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"enlarged to its minimum first", {100, 100, 300, 222}, {100, 100, 400, 272}, true, {400, 250}},
        {"title bar under the menu bar", {100, 10, 600, 400}, {100, 25, 600, 400}},
        {"top hidden and taller than the area", {100, 10, 600, 1000}, {100, 25, 600, 850}},
        {"taller than the area, top inside", {100, 300, 600, 900}, {100, 25, 600, 850}},
        {"right edge 50 beyond keeps its width", {890, 100, 600, 400}, {840, 100, 600, 400}},
        {"wider than the area", {100, 100, 1600, 400}, {0, 100, 1440, 400}},
        {"left of the area", {-200, 100, 600, 400}, {0, 100, 600, 400}},
        {"left of and wider than the area", {-200, 100, 1700, 400}, {0, 100, 1440, 400}},
        {"bottom beyond moves up by the overflow", {100, 600, 600, 400}, {100, 475, 600, 400}},
        {"not resizable, larger than the area",
         {-10, 10, 1600, 1000},
         {0, 25, 1440, 850},
         false,
         {2000, 2000}},
        {"right overflow in fractions truncates", {890.6, 100, 600, 400}, {839, 100, 600, 400}},
        {"lies on the second screen", {3000, 500, 600, 700}, {2760, 340, 600, 700}},
        // Truncation goes toward zero, not down, so the window ends one point past the edge.
        {"screen left of the main one", {-300.5, 100, 400, 300}, {-399, 100, 400, 300}},
        {"on no screen goes to the main screen's left edge", {-9000, 100, 600, 400}, {0, 100, 600, 400}},
        // Each step reads the bounds afresh: a window that keeps its size is pulled up again.
        {"keeps its size", {100, 10, 600, 1000}, {100, 25, 600, 1000}, true, {0, 0}, true},
    };
    for (const AdjustCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow w;
        w.frame = c.start;
        w.resizable = c.resizable;
        w.minimum = c.minimum;
        w.keepsSize = c.keepsSize;
        AdjustWindow(w, kAreas, screenIndexFor(w.frame, kScreens));
        EXPECT_EQ(w.frame, c.expected);
    }
}

TEST(WindowPlacement, ScreenChoiceAndMissingScreens) {
    EXPECT_EQ(screenIndexFor({100, 100, 600, 400}, kScreens), 0);
    EXPECT_EQ(screenIndexFor({3000, 100, 600, 400}, kScreens), 1);
    // Across two screens: the one holding the larger part.
    EXPECT_EQ(screenIndexFor({1200, 100, 600, 400}, kScreens), 1);
    EXPECT_EQ(screenIndexFor({-9000, 100, 600, 400}, kScreens), 0);
    EXPECT_EQ(screenIndexFor({100, 100, 600, 400}, {}), -1);

    FakeWindow w;
    w.frame = {-9000, -9000, 300, 200};
    w.minimum = {400, 400};
    AdjustWindow(w, {}, -1);
    SetCornerTopLeft(w, 18, {}, -1);
    EXPECT_EQ(w.frame, QRectF(-9000, -9000, 300, 200));
    EXPECT_EQ(w.boundsSets, 0);

    // A window that fits is never handed a rectangle.
    w.frame = {100, 100, 600, 400};
    w.minimum = {0, 0};
    AdjustWindow(w, kAreas, 0);
    EXPECT_EQ(w.boundsSets, 0);

    // A screen index outside the list means the main screen.
    w.frame = {100, 10, 600, 400};
    AdjustWindow(w, kAreas, 7);
    EXPECT_EQ(w.frame, QRectF(100, 25, 600, 400));
}

TEST(WindowPlacement, SetCornerTopLeftCases) {
    const AdjustCase cases[] = {
        {"bottom below the area ends at its bottom", {100, 300, 600, 700}, {18, 43, 600, 832}},
        {"right beyond the area ends at its right", {1000, 100, 600, 400}, {18, 43, 1422, 400}},
        {"inside before the move keeps its size", {-500, 100, 1450, 400}, {18, 43, 1450, 400}},
        {"enlarged to its minimum first", {100, 100, 300, 222}, {18, 43, 400, 272}, true, {400, 250}},
    };
    for (const AdjustCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow w;
        w.frame = c.start;
        w.minimum = c.minimum;
        SetCornerTopLeft(w, 18, kAreas, 0);
        EXPECT_EQ(w.frame, c.expected);
    }
    FakeWindow second;
    second.frame = {2000, 100, 600, 400};
    SetCornerTopLeft(second, 18, kAreas, screenIndexFor(second.frame, kScreens));
    EXPECT_EQ(second.frame, QRectF(1458, 18, 600, 400));
}

TEST(WindowPlacement, StoredFramesBothWays) {
    const QRect main(0, 0, 1920, 1080);
    const StoredFrame defaults{530, 500, 655, 400}; // y, x, width, height
    EXPECT_EQ(frameToRect(defaults, main), QRect(500, 150, 655, 400));
    EXPECT_EQ(rectToFrame(QRect(500, 150, 655, 400), main), defaults);
    // Below the main screen and above it.
    EXPECT_EQ(frameToRect({-200, 10, 300, 100}, main), QRect(10, 1180, 300, 100));
    EXPECT_EQ(rectToFrame(QRect(10, -150, 300, 100), main), (StoredFrame{1130, 10, 300, 100}));
    // Measured from the main screen's corner wherever it lies in the desktop.
    const QRect shifted(1920, 100, 1920, 1080);
    EXPECT_EQ(frameToRect(defaults, shifted), QRect(2420, 250, 655, 400));
    for (const StoredFrame& f :
         {defaults, StoredFrame{-40, -3000, 1, 1}, StoredFrame{2000, 2000, 800, 1200}}) {
        EXPECT_EQ(rectToFrame(frameToRect(f, main), main), f);
        EXPECT_EQ(rectToFrame(frameToRect(f, shifted), shifted), f);
    }
}

TEST(WindowPlacement, OffScreenFramesMoveOntoTheMainScreen) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect in, out;
    } cases[] = {
        {{100, 100, 600, 400}, {100, 100, 600, 400}},    // on the main screen
        {{2500, 900, 600, 400}, {2500, 900, 600, 400}},  // partly on the second screen
        {{-5000, -5000, 600, 400}, {0, 0, 600, 400}},    // far up and left
        {{9000, 9000, 600, 400}, {1320, 680, 600, 400}}, // far down and right
        {{-5000, 300, 3000, 400}, {0, 300, 3000, 400}},  // wider than the main screen
        {{-700, 2000, 600, 400}, {0, 680, 600, 400}},    // below and left
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveOntoScreens(c.in, screens), c.out) << c.in.x() << "," << c.in.y();
    EXPECT_EQ(moveOntoScreens(QRect(-5000, 0, 10, 10), {}), QRect(-5000, 0, 10, 10));
}

TEST(WindowPlacement, FitIntoTheArea) {
    const QRect area(0, 25, 1440, 850);
    struct Case {
        const char* what;
        QRect in, out;
    } cases[] = {
        {"inside stays", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"bottom below moves up", {2, 540, 798, 475}, {2, 400, 798, 475}},
        {"right beyond moves left", {1000, 100, 600, 400}, {840, 100, 600, 400}},
        {"above and left moves in", {-50, -50, 600, 400}, {0, 25, 600, 400}},
        {"taller than the area is cut to it", {100, 300, 600, 1046}, {100, 25, 600, 850}},
        {"larger both ways takes the area", {-10, -10, 3000, 2000}, area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitInto(c.in, area), c.out);
    }
    EXPECT_EQ(fitInto(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10));
}

TEST(WindowPlacement, APanelStandsClearOfWhatItMustNotCover) {
    const QRect area(0, 0, 1600, 1000);
    const QRect panel(500, 100, 300, 400);
    const QRect menuBars(0, 0, 1600, 60); // a document's title and menu bars across the screen
    struct Case {
        const char* what;
        QRect wanted;
        QList<QRect> obstacles;
        QRect expected;
    } cases[] = {
        {"nothing in the way", panel, {}, panel},
        {"fitted into the area", {1500, 100, 300, 400}, {}, {1300, 100, 300, 400}},
        {"beside a panel at the same place", panel, {panel}, {800, 100, 300, 400}},
        {"beside two panels, the nearer side", panel, {panel, {800, 100, 300, 400}}, {200, 100, 300, 400}},
        {"below a document's menu bar", {500, 20, 300, 400}, {menuBars}, {500, 60, 300, 400}},
        {"a corner of a panel is enough to move", panel, {{780, 480, 300, 300}}, {480, 100, 300, 400}},
        {"off a menu bar and a panel at once",
         {500, 20, 300, 400},
         {menuBars, {500, 300, 300, 400}},
         {800, 60, 300, 400}},
        {"no room anywhere: stays", panel, {area}, panel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = clearOf(c.wanted, c.obstacles, area);
        EXPECT_EQ(placed, c.expected);
        EXPECT_EQ(placed.size(), c.wanted.size());
    }
}
