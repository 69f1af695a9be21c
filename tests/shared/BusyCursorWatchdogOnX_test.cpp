// The busy cursor over every window of the program while the window's thread is held, seen from the
// X server: a command that holds the thread past the watchdog's half second shows it over each of
// two windows (a pointer of the test's own moves between them and reads the cursor through XFIXES),
// the same busy cursor the program shows itself, and it goes once the thread is back. A click made
// while it shows reaches its window once the thread is back, and so does one made after. A thread
// that waits in an event loop inside a command (an idle one, or pumps that leave timers and sockets
// waiting, as long work's do) shows none.
//
// The step runs in a copy of this test program on the X platform (this process is offscreen).
#include "DesktopSession.h"
#include "TestSupport.h"
#include "XStep.h"
#include "shared/ui/BusyCursorWatchdog.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

namespace {

const char* const kStepVariable = "TOVAREL_BUSY_WATCHDOG_STEP";

// A cursor as the X server shows it: its size, hot spot and pixels (empty when the server gave no
// answer).
using Shown = QByteArray;

// A user's pointer on a connection of its own: it moves onto a window, clicks through XTEST and
// reads the cursor shown through XFIXES. Safe from any thread, as xcb is.
class Pointer {
public:
    Pointer() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) return;
        xcb_xfixes_query_version_reply_t* version =
            xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr);
        ok_ = version != nullptr;
        std::free(version);
    }
    ~Pointer() { xcb_disconnect(c_); }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool ok() const { return ok_ && !xcb_connection_has_error(c_); }

    // The cursor shown now, after everything this pointer did before.
    Shown cursor() {
        xcb_xfixes_get_cursor_image_reply_t* reply =
            xcb_xfixes_get_cursor_image_reply(c_, xcb_xfixes_get_cursor_image(c_), nullptr);
        Shown shown;
        if (reply) {
            for (const std::uint16_t n : {reply->width, reply->height, reply->xhot, reply->yhot})
                shown.append(reinterpret_cast<const char*>(&n), sizeof n);
            shown.append(reinterpret_cast<const char*>(xcb_xfixes_get_cursor_image_cursor_image(reply)),
                         xcb_xfixes_get_cursor_image_cursor_image_length(reply) * 4);
        }
        std::free(reply);
        return shown;
    }
    // Into the middle of a window.
    void moveInto(const QWidget* window) {
        xcb_warp_pointer(c_, XCB_NONE, xcb_window_t(window->winId()), 0, 0, 0, 0,
                         std::int16_t(window->width() / 2), std::int16_t(window->height() / 2));
        xcb_flush(c_);
    }
    void click() {
        for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE})
            xcb_test_fake_input(c_, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    bool ok_ = false;
};

// Counts the mouse presses a window takes (the second of two quick ones comes as a double-click).
class Presses : public QObject {
public:
    explicit Presses(QWidget* window) { window->installEventFilter(this); }
    std::atomic<int> count{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

// A window of the program with the text's cursor.
void showWindow(QWidget& window, int x) {
    window.setCursor(Qt::IBeamCursor);
    window.setGeometry(x, 100, 320, 240);
    window.show();
}

// Runs an event loop inside the window's thread as `wait` does, until the watchdog has looked twice
// after the thread had been there long enough to show the busy cursor; the cursor shown over the
// window then.
Shown cursorWhileWaiting(const BusyCursorWatchdog& watchdog, Pointer& pointer,
                         const std::function<void(const std::function<bool()>&)>& wait) {
    QElapsedTimer since;
    since.start();
    int looksDue = -1;
    wait([&] {
        if (looksDue < 0 && since.elapsed() > BusyCursorWatchdog::kAwayMs) looksDue = watchdog.looks() + 2;
        return looksDue >= 0 && watchdog.looks() >= looksDue;
    });
    return pointer.cursor();
}

void heldAndWaiting() {
    const BusyCursorWatchdog watchdog;
    ASSERT_TRUE(watchdog.watching());
    QWidget first;
    QWidget second;
    showWindow(first, 40);
    showWindow(second, 480);
    ASSERT_TRUE(xstep::spinUntil(
        [&] { return first.windowHandle()->isExposed() && second.windowHandle()->isExposed(); }));
    Pointer pointer;
    ASSERT_TRUE(pointer.ok()) << "no XFIXES";
    pointer.moveInto(&first);
    const Shown idle = pointer.cursor();
    ASSERT_FALSE(idle.isEmpty());

    // A command holds the thread until the pointer has seen the busy cursor over both windows and
    // clicked in the second; only a watchdog that shows nothing lets it run to the deadline.
    const Presses presses(&second);
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    Shown overFirst, overSecond;
    std::thread user([&] {
        while (!holding)
            std::this_thread::yield();
        for (auto [window, shown] : {std::pair{&first, &overFirst}, std::pair{&second, &overSecond}}) {
            pointer.moveInto(window);
            while (holding && (*shown = pointer.cursor()) == idle)
                std::this_thread::yield();
        }
        pointer.click();
        done = true;
    });
    QTimer::singleShot(0, &first, [&] {
        holding = true;
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        while (!done && !deadline.hasExpired())
            std::this_thread::yield();
        holding = false;
    });
    const bool held = xstep::spinUntil([&] { return done.load(); });
    holding = false;
    user.join();
    ASSERT_TRUE(held) << "the command did not run";
    EXPECT_TRUE(overFirst != idle) << "no busy cursor over the first window while the thread was held";
    EXPECT_TRUE(overSecond != idle) << "no busy cursor over the second window while the thread was held";

    // Back in the event loop: the window's own cursor again, and the click made meanwhile arrived.
    EXPECT_TRUE(xstep::spinUntil([&] { return pointer.cursor() == idle; }))
        << "the busy cursor stayed after the thread came back";
    EXPECT_TRUE(xstep::spinUntil([&] { return presses.count == 1; }))
        << "the click made while the busy cursor showed did not reach the window";
    pointer.click();
    EXPECT_TRUE(xstep::spinUntil([&] { return presses.count == 2; }))
        << "a click after the busy cursor went did not reach the window";

    // It is the program's own busy cursor: the same frame comes while the program shows that one.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::sync();
    EXPECT_TRUE(xstep::spinUntil([&] { return pointer.cursor() == overSecond; }))
        << "the busy cursor is not the program's own";
    QGuiApplication::restoreOverrideCursor();
    QGuiApplication::sync();

    // Waiting inside a command, in an event loop of its own, shows no busy cursor.
    EXPECT_TRUE(cursorWhileWaiting(watchdog, pointer,
                                   [](const std::function<bool()>& enough) {
                                       QEventLoop loop;
                                       QTimer check;
                                       QObject::connect(&check, &QTimer::timeout, &loop, [&] {
                                           if (enough()) loop.quit();
                                       });
                                       check.start(50);
                                       loop.exec();
                                   }) == idle)
        << "a busy cursor while the thread waited in an idle event loop";
    EXPECT_TRUE(cursorWhileWaiting(watchdog, pointer,
                                   [](const std::function<bool()>& enough) {
                                       while (!enough()) {
                                           QCoreApplication::processEvents(
                                               QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers |
                                               QEventLoop::ExcludeSocketNotifiers);
                                           QThread::msleep(10);
                                       }
                                   }) == idle)
        << "a busy cursor while the thread pumped, leaving timers and sockets waiting";
}

} // namespace

TEST(BusyCursorWatchdogOnX, ShowsOverEveryWindowWhileTheThreadIsHeld) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("BusyCursorWatchdogOnXStep.Run"),
                                                      kStepVariable, QStringLiteral("held"));
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

// The step, in a copy of this program on the X platform.
TEST(BusyCursorWatchdogOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by BusyCursorWatchdogOnX on its virtual display";
    desk::runNamedStep(kStepVariable, {{"held", heldAndWaiting}});
}
