// The splitter: direction, cursor and anchors at opening, the classification of the controls
// beside it, the margins, the moves of the controls on both sides, dragging, its line, and the
// geometry accessors it works through.
#include "controls/SmallSplitterState.h"
#include "controls/ui/ExtendObject.h"
#include "controls/ui/SmallSplitter.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Box = SmallSplitterBox;

// A window with a pane above and a pane below a horizontal bar, as the checkup panel lays them.
struct Panes {
    // The upper pane ends at 190, the bar spans 195 to 205 and the lower pane starts at 210, so
    // the bar has a 5-point gap on each side; the lower pane ends at the window's bottom, 600.
    QWidget window;
    QWidget* above;
    SmallSplitter* splitter;
    QWidget* below;
    QWidget* inside; // a control inside the upper pane: never moved
    QWidget* wide;   // wider than the bar: not beside it
    // The margins default to 100 and 160: the bar's top may not rise above 100, and its bottom may
    // not pass the window height less 160.
    explicit Panes(int topLeftMargin = 100, int bottomRightMargin = 160) {
        window.resize(330, 600);
        above = new QWidget(&window);
        above->setGeometry(0, 0, 330, 190);
        inside = new QWidget(above);
        inside->setGeometry(0, 0, 330, 50);
        splitter = new SmallSplitter(&window);
        splitter->setGeometry(0, 195, 330, 10);
        splitter->SetTopLeftMargin(topLeftMargin);
        splitter->SetBottomRightMargin(bottomRightMargin);
        below = new QWidget(&window);
        below->setGeometry(0, 210, 330, 390);
        wide = new QWidget(&window);
        wide->setGeometry(0, 560, 400, 20);
        window.show();
    }
};

} // namespace

TEST(SmallSplitter, TheShapeChoosesTheDirectionCursorAndAnchors) {
    struct Case {
        // A bar wider than tall moves vertically (movement 1) and a taller one horizontally (0); a
        // square counts as wide. The anchors are left, right and bottom for a horizontal bar, and
        // left, top and bottom for a vertical one.
        int w, h, movement;
        Qt::CursorShape cursor;
        Qt::Edges anchors;
    } cases[] = {
        {330, 10, 1, Qt::SplitVCursor, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge},
        {10, 330, 0, Qt::SplitHCursor, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge},
        {20, 20, 1, Qt::SplitVCursor, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(400, 400);
        auto* splitter = new SmallSplitter(&window);
        splitter->setGeometry(20, 20, c.w, c.h);
        window.show();
        EXPECT_EQ(splitter->Movement(), c.movement);
        EXPECT_EQ(splitter->anchors(), c.anchors);
        // The enter event is sent straight to the bar, with local point (1, 1), so that it sets
        // its cursor as the pointer arrives.
        QEnterEvent enter(QPointF(1, 1), QPointF(21, 21), QPointF(21, 21));
        QCoreApplication::sendEvent(splitter, &enter);
        EXPECT_EQ(splitter->cursor().shape(), c.cursor);
        // Once disabled, the bar shows the plain arrow instead of the split cursor.
        splitter->setEnabled(false);
        QCoreApplication::sendEvent(splitter, &enter);
        EXPECT_EQ(splitter->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(SmallSplitter, OpenIsRaisedOnceAfterTheClassificationAndMayChangeTheAnchors) {
    QWidget window;
    window.resize(330, 600);
    auto* pane = new QWidget(&window);
    pane->setGeometry(0, 0, 330, 190);
    auto* splitter = new SmallSplitter(&window);
    splitter->setGeometry(0, 195, 330, 10);
    int opened = 0;
    qsizetype classifiedInOpen = -1;
    QObject::connect(splitter, &SmallSplitter::Open, [&] {
        ++opened;
        // Counts the true entries in ObjectAbove; finding one, the pane, shows that the controls
        // were classified before Open.
        classifiedInOpen = splitter->state().ObjectAbove.count(true);
        splitter->setAnchors(Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge);
    });
    window.show();
    window.hide();
    window.show();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(classifiedInOpen, 1);
    // Tied to the top, left and right: a taller window leaves it in place, a wider one stretches it.
    window.resize(400, 700);
    // From 330 wide to 400 it stretches with the right edge, but keeps y 195 because it is not
    // tied to the bottom.
    EXPECT_EQ(splitter->geometry(), QRect(0, 195, 400, 10));
}

TEST(SmallSplitter, TheDefaultAnchorsKeepItsDistanceFromTheBottomAndStretchIt) {
    Panes p;
    p.window.resize(400, 700);
    // With the default anchors the bar keeps its 395-point distance from the bottom: the window
    // grows from 600 to 700, so y goes from 195 to 295, and the width stretches from 330 to 400.
    EXPECT_EQ(p.splitter->geometry(), QRect(0, 295, 400, 10));
    // anchored takes a box, its edges, the old size and the new size. With only the right edge,
    // the width growing from 100 to 130 moves x from 10 to 40, keeping 40 to the right; the height
    // change is ignored. With no edges the box stays put.
    EXPECT_EQ(SmallSplitterState::anchored({10, 10, 50, 10}, Qt::RightEdge, {100, 100}, {130, 90}),
              (Box{40, 10, 50, 10}));
    EXPECT_EQ(SmallSplitterState::anchored({10, 10, 50, 10}, {}, {100, 100}, {130, 90}),
              (Box{10, 10, 50, 10}));
}

TEST(SmallSplitter, ClassifiesTheControlsWithinItsExtentOnEachSide) {
    struct Case {
        const char* name;
        int movement;
        Box control;
        bool left, above, right, below;
        // Distance is measured from the bar's top or left edge to the control's near side: above,
        // 195 minus the control's bottom; below, the control's top minus 195, so the bar's 10
        // points count; left, bar x minus the control's right; right, control x minus bar x. A
        // control that is on no side records 0, including one whose top sits exactly on the bar's
        // bottom edge, 205.
        int distance;
    } cases[] = {
        {"above", 1, {0, 0, 330, 190}, false, true, false, false, 5},
        {"below, distance includes the bar", 1, {0, 210, 330, 100}, false, false, false, true, 15},
        {"top on the bar's bottom edge", 1, {0, 205, 330, 50}, false, false, false, false, 0},
        {"overlapping from above", 1, {0, 190, 330, 20}, false, true, false, false, -15},
        {"wider than the bar", 1, {0, 0, 400, 50}, false, false, false, false, 0},
        {"not a control (all zeros)", 1, {0, 0, 0, 0}, false, true, false, false, 195},
        {"left", 0, {0, 195, 100, 10}, true, false, false, false, 80},
        {"right", 0, {200, 195, 50, 10}, false, false, true, false, 20},
        {"taller than the bar", 0, {0, 190, 100, 20}, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallSplitterState s;
        s.Movement = c.movement;
        // Either a horizontal bar across the 330-wide area or a 10 by 10 vertical bar at x 180;
        // both span 195 to 205.
        const Box splitter = c.movement == 1 ? Box{0, 195, 330, 10} : Box{180, 195, 10, 10};
        // The list starts with the bar's own box, which must come out on no side.
        s.Initialize(splitter, {splitter, c.control});
        EXPECT_FALSE(s.ObjectAbove[0] || s.ObjectBelow[0] || s.ObjectLeft[0] || s.ObjectRight[0]);
        EXPECT_EQ(s.ObjectLeft[1], c.left);
        EXPECT_EQ(s.ObjectAbove[1], c.above);
        EXPECT_EQ(s.ObjectRight[1], c.right);
        EXPECT_EQ(s.ObjectBelow[1], c.below);
        EXPECT_EQ(s.ObjectDistance[1], c.distance);
    }
}

TEST(SmallSplitter, MovesAreLimitedByTheMargins) {
    struct Case {
        // limitedDelta returns the allowed shift. Worked: with the bottom margin 160 and a window
        // of 600, the bar's bottom may reach 440, so its top stops at 430; from 400, a delta of 50
        // becomes 30.
        int windowHeight, top, delta, movedTop;
    } cases[] = {
        {600, 110, -30, 100},                      // stops at TopLeftMargin
        {600, 100, -5, 100},  {600, 400, 50, 430}, // its bottom stops at 600 - BottomRightMargin
        {600, 200, 20, 220},  {200, 100, 0, 30},   // too small for both margins: the bottom limit wins
    };
    for (const Case& c : cases) {
        SmallSplitterState s;
        s.Movement = 1;
        s.TopLeftMargin = 100;
        s.BottomRightMargin = 160;
        const Box b{0, c.top, 330, 10};
        EXPECT_EQ(c.top + s.limitedDelta(c.delta, b, {330, c.windowHeight}), c.movedTop)
            << c.windowHeight << " " << c.top << " " << c.delta;
    }
    SmallSplitterState h;
    h.Movement = 0;
    h.TopLeftMargin = 50;
    h.BottomRightMargin = 40;
    // The left margin of 50 lets a bar at x 60 shift by only -10; the right margin of 40 out of
    // 400 caps the right edge at 360, so the 10-wide bar's x stops at 350, a shift of 290.
    EXPECT_EQ(h.limitedDelta(-100, {60, 0, 10, 300}, {400, 300}), -10);
    EXPECT_EQ(h.limitedDelta(400, {60, 0, 10, 300}, {400, 300}), 290);
}

TEST(SmallSplitter, MovingResizesThePanesOnBothSidesAndLeavesTheOthers) {
    Panes p;
    // Worked: -50 moves the bar from 195 to 145; the upper pane shrinks to 140 to keep its 5-point
    // gap, and the lower pane starts at 160 and grows to 440 with its bottom fixed at 600.
    p.splitter->Move(-50);
    EXPECT_EQ(p.splitter->geometry(), QRect(0, 145, 330, 10));
    EXPECT_EQ(p.above->geometry(), QRect(0, 0, 330, 140));
    EXPECT_EQ(p.below->geometry(), QRect(0, 160, 330, 440));
    p.splitter->Move(30);
    EXPECT_EQ(p.splitter->geometry(), QRect(0, 175, 330, 10));
    EXPECT_EQ(p.above->geometry(), QRect(0, 0, 330, 170));
    EXPECT_EQ(p.below->geometry(), QRect(0, 190, 330, 410));
    // The control inside the upper pane is not beside the bar, and the wide one extends past the
    // bar, so neither moves.
    EXPECT_EQ(p.inside->geometry(), QRect(0, 0, 330, 50));
    EXPECT_EQ(p.wide->geometry(), QRect(0, 560, 400, 20));
    // At the margin nothing moves.
    p.splitter->Move(-200);
    const QRect atMargin = p.above->geometry();
    p.splitter->Move(-5);
    EXPECT_EQ(p.splitter->y(), 100);
    EXPECT_EQ(p.above->geometry(), atMargin);
    // Disabled: nothing moves.
    p.splitter->setEnabled(false);
    p.splitter->Move(40);
    EXPECT_EQ(p.splitter->y(), 100);
}

TEST(SmallSplitter, AControlShrunkToNothingGetsItsGapBackWhenTheBarReturns) {
    Panes p(0, 0);
    // With zero margins the bar may go to 0; the upper pane would need a height of -5 and stops at
    // 0, and the lower pane keeps its recorded 15 from the bar's top.
    p.splitter->Move(-300);
    EXPECT_EQ(p.splitter->y(), 0);
    EXPECT_EQ(p.above->height(), 0);
    EXPECT_EQ(p.below->geometry(), QRect(0, 15, 330, 585));
    p.splitter->Move(100);
    EXPECT_EQ(p.above->geometry(), QRect(0, 0, 330, 95)); // T - c - d: the 5-point gap again
    // 100 + 15 = 115, and the pane still ends at 600.
    EXPECT_EQ(p.below->geometry(), QRect(0, 115, 330, 485));
}

TEST(SmallSplitter, MoveRulesOnRectangles) {
    using Entry = SmallSplitterState::Entry;
    SmallSplitterState s;
    s.Movement = 1;
    const Box start{0, 100, 100, 10};
    // 0 below and smaller than the step, 1 below, 2 above (after them), 3 not movable.
    const QList<Box> controls{{0, 120, 100, 5}, {0, 130, 100, 50}, {0, 0, 100, 90}, {0, 0, 100, 20}};
    s.Initialize(start, controls);
    QList<Entry> entries;
    for (qsizetype i = 0; i < controls.size(); ++i)
        entries.append(Entry{i != 3, controls[i]});

    // Down: the small control ends at height 0, and its smaller step holds for those after it.
    Box splitter = start;
    QList<Entry> down = entries;
    // Worked: moving down by 20 would put control 0's top at 140, past its bottom at 125, so it
    // ends at height 0 with top 125, having moved only 5. Control 1 then also moves by 5, to 135
    // with its bottom kept at 180, and the control above grows by 5 to 95, while the bar itself
    // still moves the full 20.
    s.MoveVertical(20, splitter, down);
    EXPECT_EQ(splitter, (Box{0, 120, 100, 10}));
    EXPECT_EQ(down[0].box, (Box{0, 125, 100, 0}));
    EXPECT_EQ(down[1].box, (Box{0, 135, 100, 45}));
    EXPECT_EQ(down[2].box, (Box{0, 0, 100, 95}));
    EXPECT_EQ(down[3].box, controls[3]);

    // Up: a control below that is nearer than its recorded distance stays; one of height 0 is
    // laid out again from its recorded distance.
    splitter = start;
    QList<Entry> up = entries;
    up[1].box = {0, 125, 100, 50}; // recorded top 130, moved nearer by other code
    up[0].box = {0, 120, 100, 0};
    s.MoveVertical(-5, splitter, up);
    EXPECT_EQ(up[1].box, (Box{0, 125, 100, 50}));
    EXPECT_EQ(up[0].box, (Box{0, 115, 100, 5})); // T + d = 95 + 20, height c - (T + d)
    // The control above shrinks by the full 5, from 90 to 85.
    EXPECT_EQ(up[2].box, (Box{0, 0, 100, 85}));

    // Entries past the recorded ones (controls added later) are left alone.
    QList<Entry> more = entries;
    // A fifth entry, beyond the four recorded at Initialize, must keep its box.
    more.append(Entry{true, {0, 300, 100, 10}});
    splitter = start;
    s.MoveVertical(-5, splitter, more);
    EXPECT_EQ(more[4].box, (Box{0, 300, 100, 10}));
}

TEST(SmallSplitter, AVerticalBarMovesTheControlsLeftAndRightOfIt) {
    QWidget window;
    window.resize(600, 330);
    auto* left = new QWidget(&window);
    left->setGeometry(0, 0, 190, 330);
    auto* splitter = new SmallSplitter(&window);
    splitter->setGeometry(195, 0, 10, 330);
    auto* right = new QWidget(&window);
    right->setGeometry(210, 0, 390, 330);
    window.show();
    splitter->Move(-50);
    EXPECT_EQ(splitter->geometry(), QRect(145, 0, 10, 330));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 140, 330));
    // Mirror of the horizontal case: the left pane narrows to 140, keeping its 5-point gap to the
    // bar at 145, and the right pane starts at 160 with its right edge kept at 600.
    EXPECT_EQ(right->geometry(), QRect(160, 0, 440, 330));
}

TEST(SmallSplitter, DraggingMovesByThePointersOffsetAndAlwaysReportsTheDrag) {
    Panes p;
    QSignalSpy drags(p.splitter, &SmallSplitter::MouseDrag);
    QTest::mousePress(p.splitter, Qt::LeftButton, {}, {100, 5});
    // The press records the pointer's y within the bar, 5, as the reference for later moves.
    EXPECT_EQ(p.splitter->state().StartY, 5);
    QTest::mouseMove(p.splitter, {100, -45});
    // A pointer at -45 is 50 above the reference of 5, so the bar moves by -50 to 145.
    EXPECT_EQ(p.splitter->y(), 145);
    EXPECT_EQ(p.above->height(), 140);
    QTest::mouseMove(p.splitter, {100, -95}); // past the top margin
    // A pointer at -95 is 100 above the reference, which would put the bar at 95, so it stops at
    // the margin, 100.
    EXPECT_EQ(p.splitter->y(), 100);
    QTest::mouseMove(p.splitter, {100, -5}); // still held above the margin: no move
    EXPECT_EQ(p.splitter->y(), 100);
    QTest::mouseRelease(p.splitter, Qt::LeftButton, {}, {100, -5});
    // MouseDrag is raised for each of the three moves, including the one that moved nothing, with
    // the pointer's position; the release adds none.
    ASSERT_EQ(drags.count(), 3);
    EXPECT_EQ(drags.at(0), (QList<QVariant>{100, -45}));
    EXPECT_EQ(drags.at(2), (QList<QVariant>{100, -5}));
}

TEST(SmallSplitter, DrawsOneLineOfOneDevicePixelAcrossTheMiddle) {
    for (qreal ratio : {1.0, 2.0}) {
        SmallSplitter splitter;
        splitter.resize(330, 10);
        QImage image(QSize(330, 10) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground no background is painted, so only the pixels the bar draws
        // itself become opaque.
        splitter.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(10, y)) != 0) rows << y;
        ASSERT_EQ(rows.size(), 1) << ratio;
        // The single row must sit within one device pixel of the middle: row 5 at ratio 1 and row
        // 10 at ratio 2, so at ratio 2 the line is half a point thick.
        EXPECT_NEAR(rows[0], 5 * ratio, 1);
        EXPECT_EQ(image.pixelColor(10, rows[0]), QColor(0xB7, 0xB7, 0xB7));
        // The last column carries the same colour, so the line spans the full width.
        EXPECT_EQ(image.pixelColor(image.width() - 1, rows[0]), QColor(0xB7, 0xB7, 0xB7));
    }
}

TEST(ExtendObject, ReadsAndSetsGeometryOfControlsAndWindowsAndZeroForTheRest) {
    QWidget window;
    window.setGeometry(50, 60, 300, 200);
    auto* container = new QWidget(&window);
    container->setGeometry(10, 20, 100, 80);
    auto* control = new QWidget(container);
    control->setGeometry(5, 6, 30, 40);
    QObject plain;

    EXPECT_EQ(ExtendObject::ObjectLeft(control), 5);
    EXPECT_EQ(ExtendObject::ObjectTop(control), 6);
    // A control reports its geometry within its parent: right is 5 + 30 = 35 and bottom is 6 + 40
    // = 46.
    EXPECT_EQ(ExtendObject::ObjectRight(control), 35);
    EXPECT_EQ(ExtendObject::ObjectBottom(control), 46);
    EXPECT_EQ(ExtendObject::ObjectWidth(&window), 300);
    // The window reports its own position: 60 + 200 = 260.
    EXPECT_EQ(ExtendObject::ObjectBottom(&window), 260);
    // A QObject that is not a widget, and null, both read as 0 with no parent.
    for (const QObject* none : {static_cast<const QObject*>(&plain), static_cast<const QObject*>(nullptr)}) {
        EXPECT_EQ(ExtendObject::ObjectLeft(none), 0);
        EXPECT_EQ(ExtendObject::ObjectRight(none), 0);
        EXPECT_EQ(ExtendObject::ObjectBottom(none), 0);
        EXPECT_EQ(ExtendObject::ObjectParent(none), nullptr);
    }
    EXPECT_EQ(ExtendObject::ObjectParent(control), container);
    EXPECT_EQ(ExtendObject::ObjectParent(container), nullptr); // directly on its window
    EXPECT_EQ(ExtendObject::ObjectParent(&window), nullptr);

    ExtendObject::SetObjectLeft(control, 7);
    ExtendObject::SetObjectTop(control, 8);
    ExtendObject::SetObjectWidth(control, 9);
    ExtendObject::SetObjectHeight(control, 10);
    // The setters change x, y, width and height one at a time.
    EXPECT_EQ(control->geometry(), QRect(7, 8, 9, 10));
    ExtendObject::SetObjectWidth(&window, 320);
    // On a window, the width setter keeps its position and height.
    EXPECT_EQ(window.geometry(), QRect(50, 60, 320, 200));
    ExtendObject::SetObjectLeft(&plain, 3); // nothing, no failure
    // A null object must not make the setter fail.
    ExtendObject::SetObjectHeight(nullptr, 3);
}
