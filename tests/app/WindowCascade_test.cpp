// Where a new document window stands: a step down and right of the current one, starting again at
// the available area's edge, and never exactly where another window stands (wide windows all
// start again at the left edge, so a window made from the first one would land on the second).
#include "TestSupport.h"
#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "shared/WindowPlacement.h"
#include "shared/forPlefs.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

TEST(WindowCascade, ANewWindowNeverLandsExactlyOnAnother) {
    App::Event_Open();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Wider than the area leaves room for any step to the right (a step is the title bar's height).
    const QRect mainScreen = QGuiApplication::primaryScreen()->geometry();
    const WindowPlacement::StoredFrame wide = WindowPlacement::rectToFrame(
        QRect(area.left() + 10, area.top() + 10, area.width() - 11, 300), mainScreen);
    forPlefs::pWinX = wide.x;
    forPlefs::pWinY = wide.y;
    forPlefs::pWinWidth = wide.width;
    forPlefs::pWinHeight = wide.height;

    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    EXPECT_EQ(b->frameGeometry().left(), area.left()) << "no room to the right: the left edge";
    EXPECT_GT(b->frameGeometry().top(), a->frameGeometry().top());
    // From the first window again: one step lands where the second stands; the cascade goes on.
    App::w = a;
    Window1* c = App::createNewWindow();
    QList<QPoint> corners;
    for (Window1* window : {a, b, c}) {
        EXPECT_FALSE(corners.contains(window->frameGeometry().topLeft()));
        corners.append(window->frameGeometry().topLeft());
    }
    EXPECT_GT(c->frameGeometry().top(), b->frameGeometry().top());
    for (Window1* window : {a, b, c})
        window->close();
    QCoreApplication::processEvents();
}

TEST(WindowCascade, TheStepsOfTheCascade) {
    const QRect area(0, 30, 1000, 700);
    struct Case {
        const char* what;
        QRect previous;
        QList<QRect> taken;
        QPoint expected;
    };
    const QSize size(400, 300);
    const Case cases[] = {
        {"one step", QRect(QPoint(100, 100), size), {}, {122, 122}},
        {"starts again at the left", QRect(QPoint(700, 100), size), {}, {0, 122}},
        {"starts again at the top", QRect(QPoint(100, 420), size), {}, {122, 30}},
        {"a taken place is passed over",
         QRect(QPoint(100, 100), size),
         {QRect(QPoint(122, 122), size)},
         {144, 144}},
        {"two taken places in a row",
         QRect(QPoint(100, 100), size),
         {QRect(QPoint(122, 122), size), QRect(QPoint(144, 144), QSize(300, 200))},
         {166, 166}},
        {"a place taken after starting again",
         QRect(QPoint(700, 100), size),
         {QRect(QPoint(0, 122), size)},
         {22, 144}},
        {"another corner is no obstacle",
         QRect(QPoint(100, 100), size),
         {QRect(QPoint(123, 122), size)},
         {122, 122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect next = WindowPlacement::cascadeFrame(c.previous, 22, area, c.taken);
        EXPECT_EQ(next.topLeft(), c.expected);
        EXPECT_EQ(next.size(), c.previous.size());
    }
    // Every place the cascade comes round to is taken: the first step, as it is.
    const QRect small(0, 0, 450, 350);
    const QList<QRect> round = {QRect(QPoint(0, 0), size), QRect(QPoint(22, 22), size),
                                QRect(QPoint(44, 44), size)};
    EXPECT_EQ(WindowPlacement::cascadeFrame(round[0], 22, small, {}).topLeft(), QPoint(22, 22));
    EXPECT_EQ(WindowPlacement::cascadeFrame(round[2], 22, small, {}).topLeft(), QPoint(0, 0));
    EXPECT_EQ(WindowPlacement::cascadeFrame(round[0], 22, small, round).topLeft(), QPoint(22, 22));
}

TEST(WindowCascade, AWindowTooLargeToStepGivesUpSomeOfItsSize) {
    const QRect area(0, 30, 1000, 700);
    struct Case {
        const char* what;
        QRect previous;
        QRect expected;
    };
    const Case cases[] = {
        {"too wide and too tall", QRect(2, 40, 998, 690), QRect(24, 62, 912, 612)},
        {"too wide only", QRect(0, 100, 1000, 300), QRect(22, 122, 912, 300)},
        {"too tall only", QRect(100, 30, 400, 700), QRect(122, 52, 400, 612)},
        {"one step of room is enough", QRect(0, 30, 978, 678), QRect(22, 52, 978, 678)},
        {"larger than the area, above it", QRect(-20, 0, 1200, 900), QRect(2, 30, 912, 612)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowPlacement::cascadeFrame(c.previous, 22, area, {}), c.expected);
    }
    // Window after window from a frame that fills the area: no two at one place, all inside it.
    QList<QRect> frames = {QRect(2, 40, 998, 690)};
    for (int i = 0; i < 8; ++i)
        frames.append(WindowPlacement::cascadeFrame(frames.last(), 22, area, frames));
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(area.contains(frames[i]));
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(frames[i].topLeft(), frames[j].topLeft());
    }
}
