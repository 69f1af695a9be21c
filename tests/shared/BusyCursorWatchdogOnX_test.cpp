// The busy cursor over every window of the program while the window's thread is held, seen from the
// X server (a pointer of the test's own reads the cursor through XFIXES):
// - wherever the thread is held: inside a native event filter and an event filter installed after
//   the watchdog, a timer, an event posted from another thread, a paint, and right after its wait
//   for events returned, before any code of the program or of Qt's ran. Each hold shows the busy
//   cursor after no more looks of the watchdog than that half second takes (a late cursor fails),
//   the window's own cursor comes back after it, and the widget under the pointer hears of no
//   leaving and coming back;
// - over each of two windows, the same busy cursor the program shows itself, with clicks made
//   meanwhile reaching their window once the thread is back;
// - never while the thread waits in an event loop inside a command (an idle one, pumps that leave
//   timers and sockets waiting, a modal dialog's, long work's with its progress window);
// - and an idle program wakes the watchdog's thread next to never.
// All of it with Qt's usual event loop (glib's), which the watchdog follows, and, where it applies,
// with Qt's own loop, where it asks instead.
//
// The steps run in a copy of this test program on the X platform (this process is offscreen).
#include "DesktopSession.h"
#include "ShownLongWork.h"
#include "TestSupport.h"
#include "XStep.h"
#include "shared/ui/BusyCursorWatchdog.h"
#include "text/LongWork.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <glib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

namespace {

const char* const kStepVariable = "TOVAREL_BUSY_WATCHDOG_STEP";

// A cursor as the X server shows it: its size, hot spot and pixels (empty when the server gave no
// answer).
using Shown = QByteArray;

// A user's pointer on a connection of its own: it moves onto a window, clicks through XTEST, sends
// a window a message and reads the cursor shown through XFIXES. Safe from any thread, as xcb is.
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
    // Onto the desktop beside the windows: a move into one comes from outside it.
    void moveAway() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_warp_pointer(c_, XCB_NONE, screen->root, 0, 0, 0, 0, 1, 1);
        xcb_flush(c_);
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
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return atom;
    }
    // A client message of type `type` to the program that made `window`.
    void send(const QWidget* window, xcb_atom_t type) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(window->winId());
        message.type = type;
        xcb_send_event(c_, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_;
    bool ok_ = false;
};

// Where a case holds the window's thread.
enum class Route { None, NativeFilter, EventFilter, Timer, Posted, Paint, AfterWait };

// Holds the window's thread where the armed route reaches first, until the pointer has seen the
// busy cursor (a safety net ends it when it never shows).
struct Hold {
    explicit Hold(const BusyCursorWatchdog& watchdog) : watchdog(watchdog) {}
    const BusyCursorWatchdog& watchdog;
    std::atomic<Route> armed{Route::None};
    std::atomic<bool> holding{false};
    std::atomic<bool> seen{false};
    std::atomic<bool> over{false};
    std::atomic<int> looksAtStart{0};
    std::atomic<int> looksAtSight{0};

    // Called on the window's thread from every route: holds there when armed for it.
    void here(Route route) {
        Route expected = route;
        if (!armed.compare_exchange_strong(expected, Route::None)) return;
        looksAtStart = watchdog.looks();
        holding = true;
        const QDeadlineTimer deadline(desk::kTimeoutMs);
        while (!seen && !deadline.hasExpired())
            std::this_thread::yield();
        holding = false;
        over = true;
    }
};

// Qt's loop waits through this glib poll, which the watchdog's own calls: it holds the thread
// right after the wait returned, as a stop there would.
// It also counts the times the window's thread came out of its wait.
std::atomic<Hold*> holdAfterWait{nullptr};
std::atomic<int> waitsEnded{0};
gint holdingPoll(GPollFD* fds, guint count, gint timeout) {
    const gint ready = g_poll(fds, count, timeout);
    if (QThread::currentThread() == qApp->thread()) {
        ++waitsEnded;
        if (Hold* hold = holdAfterWait.load()) hold->here(Route::AfterWait);
    }
    return ready;
}

// The widget under the pointer: holds in its paint and in an event posted to it, and counts the
// times it heard the pointer leave or come in.
class Holder : public QWidget {
public:
    static constexpr QEvent::Type kHoldEvent = QEvent::Type(QEvent::User + 1);
    explicit Holder(Hold& hold) : hold_(hold) { setCursor(Qt::IBeamCursor); }
    std::atomic<int> crossings{0};

protected:
    bool event(QEvent* event) override {
        if (event->type() == kHoldEvent) {
            hold_.here(Route::Posted);
            return true;
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) ++crossings;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        hold_.here(Route::Paint);
    }

private:
    Hold& hold_;
};

// Installed after the watchdog, so that each runs before anything the watchdog might install.
class HoldingNativeFilter : public QAbstractNativeEventFilter {
public:
    HoldingNativeFilter(Hold& hold, xcb_atom_t type) : hold_(hold), type_(type) {}
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE ||
            reinterpret_cast<xcb_client_message_event_t*>(event)->type != type_)
            return false;
        hold_.here(Route::NativeFilter);
        return true;
    }

private:
    Hold& hold_;
    xcb_atom_t type_;
};
class HoldingEventFilter : public QObject {
public:
    explicit HoldingEventFilter(Hold& hold) : hold_(hold) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) hold_.here(Route::EventFilter);
        return false;
    }

private:
    Hold& hold_;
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

bool glibLoop() {
    return QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
}

// The most looks from the start of a hold to the busy cursor: the watchdog may still be waking for
// the thread's way into its last wait, wakes as it comes out (for the wait's own files and for its
// bell), then looks every tenth of a second until half a second has passed. Asking, it looks at
// every question, and the answer to the one before the hold may come with the hold's own round. A
// watchdog that saw the hold late looks more often meanwhile.
constexpr int kMostLooksToShow = BusyCursorWatchdog::kAwayMs / BusyCursorWatchdog::kLookEveryMs + 3;

// Runs the window thread's event loop for `ms` with nothing else to wake it.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void holds() {
    const bool glib = glibLoop();
    // Before the watchdog, so that its poll calls this one.
    GMainContext* context = g_main_context_default();
    const GPollFunc originalPoll = g_main_context_get_poll_func(context);
    if (glib) g_main_context_set_poll_func(context, holdingPoll);

    {
        const BusyCursorWatchdog watchdog;
        ASSERT_TRUE(watchdog.watching());
        EXPECT_EQ(watchdog.followsTheWait(), glib);
        Pointer pointer;
        ASSERT_TRUE(pointer.ok()) << "no XFIXES";
        Hold hold(watchdog);
        holdAfterWait = &hold;
        pointer.moveAway(); // the window shows elsewhere than under it
        QWidget window;
        window.setGeometry(40, 100, 320, 240);
        auto* holder = new Holder(hold);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(holder);
        window.show();
        ASSERT_TRUE(xstep::spinUntil([&] { return window.windowHandle()->isExposed(); }));
        // Placed for good: a window that moves from under the pointer changes the cursor too.
        ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({&window}); }));
        const xcb_atom_t holdMessage = pointer.atom("TOVAREL_TEST_HOLD");
        HoldingNativeFilter nativeFilter(hold, holdMessage);
        qApp->installNativeEventFilter(&nativeFilter);
        HoldingEventFilter eventFilter(hold);
        qApp->installEventFilter(&eventFilter);
        pointer.moveInto(&window);
        ASSERT_TRUE(xstep::spinUntil([&] { return holder->underMouse(); }));
        QGuiApplication::sync(); // and nothing more on its way
        const Shown idle = pointer.cursor();
        ASSERT_FALSE(idle.isEmpty());

        struct Case {
            const char* name;
            Route route;
            // On the window's thread, after the hold was armed: what brings the route about.
            std::function<void()> start;
        };
        const Case cases[] = {
            {"in a native event filter", Route::NativeFilter, [&] { pointer.send(&window, holdMessage); }},
            {"in an event filter", Route::EventFilter, [&] { pointer.click(); }},
            {"in a timer", Route::Timer,
             [&] { QTimer::singleShot(50, &window, [&] { hold.here(Route::Timer); }); }},
            {"in an event posted from another thread", Route::Posted,
             [&] {
                 std::thread([&] {
                     QCoreApplication::postEvent(holder, new QEvent(Holder::kHoldEvent));
                 }).join();
             }},
            {"in a paint", Route::Paint, [&] { holder->update(); }},
            // What comes in: a message the program takes no notice of.
            {"right after the wait for events returned", Route::AfterWait,
             [&] { pointer.send(&window, pointer.atom("TOVAREL_TEST_NOTHING")); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.route == Route::AfterWait && !glib) continue; // no wait to hold after but Qt's own
            hold.seen = false;
            hold.over = false;
            const int crossingsBefore = holder->crossings;
            const int holdsBefore = watchdog.holdsShown();
            QEventLoop loop;
            bool restored = false;
            Shown whileHeld;
            std::thread user([&] {
                const QDeadlineTimer deadline(desk::kTimeoutMs);
                while (!hold.holding && !hold.over && !deadline.hasExpired())
                    std::this_thread::yield();
                while (hold.holding && (whileHeld = pointer.cursor()) == idle)
                    std::this_thread::yield();
                hold.looksAtSight = watchdog.looks();
                hold.seen = true;
                while (!hold.over && !deadline.hasExpired())
                    std::this_thread::yield();
                while (!(restored = pointer.cursor() == idle) && !deadline.hasExpired())
                    std::this_thread::yield();
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
            hold.armed = c.route;
            c.start();
            QTimer::singleShot(desk::kTimeoutMs * 2, &loop, &QEventLoop::quit); // a safety net
            loop.exec();
            user.join();
            ASSERT_TRUE(hold.over) << "the route was never taken";
            EXPECT_TRUE(!whileHeld.isEmpty() && whileHeld != idle)
                << "no busy cursor while the thread was held";
            EXPECT_EQ(watchdog.holdsShown(), holdsBefore + 1);
            EXPECT_LE(hold.looksAtSight - hold.looksAtStart, kMostLooksToShow)
                << "the busy cursor came late: the watchdog looked " << hold.looksAtSight - hold.looksAtStart
                << " times from the start of the hold";
            EXPECT_TRUE(restored) << "the window's own cursor did not come back after the hold";
            // Whatever the X server sent the window meanwhile has been read and handed on.
            QGuiApplication::sync();
            QCoreApplication::processEvents();
            EXPECT_EQ(holder->crossings, crossingsBefore)
                << "the widget under the pointer heard it leave and come back";
        }
        qApp->removeEventFilter(&eventFilter);
        qApp->removeNativeEventFilter(&nativeFilter);
        holdAfterWait = nullptr;

        // An idle program: the watchdog sleeps as long as the window's thread does, and looks only
        // as it comes out (for the wait's files, its bell, and half a second later). The second
        // ends with a time-out of the window's thread, and the window manager may have sent it
        // something meanwhile: the looks are counted against its own wake-ups.
        if (glib) {
            idleFor(2 * BusyCursorWatchdog::kAwayMs); // what the holds left to come in
            const int looksBefore = watchdog.looks();
            const int wakesBefore = waitsEnded;
            idleFor(1000);
            const int looks = watchdog.looks() - looksBefore;
            const int wakes = waitsEnded - wakesBefore;
            EXPECT_LE(looks, 3 * wakes)
                << "the watchdog woke " << looks << " times in an idle second, in which the "
                << "window's thread woke " << wakes << " times";
        }
    }
    g_main_context_set_poll_func(context, originalPoll);
}

// Runs `wait`, an event loop inside a command, until it has lasted well over the watchdog's half
// second and the watchdog has looked again since; the holds it showed meanwhile.
int holdsWhileWaiting(const BusyCursorWatchdog& watchdog,
                      const std::function<void(const std::function<bool()>&)>& wait) {
    const int before = watchdog.holdsShown();
    QElapsedTimer since;
    since.start();
    int looksDue = -1;
    wait([&] {
        if (looksDue < 0 && since.elapsed() > 2 * BusyCursorWatchdog::kAwayMs)
            looksDue = watchdog.looks() + 2;
        return looksDue >= 0 && watchdog.looks() >= looksDue;
    });
    return watchdog.holdsShown() - before;
}

// A loop that runs `enough` every 50 ms and ends when it holds.
void checkEvery50Ms(QObject* context, const std::function<bool()>& enough, const std::function<void()>& end) {
    auto* check = new QTimer(context);
    QObject::connect(check, &QTimer::timeout, context, [=] {
        if (enough()) end();
    });
    check->start(50);
}

void heldAndWaiting() {
    const BusyCursorWatchdog watchdog;
    ASSERT_TRUE(watchdog.watching());
    QWidget first;
    QWidget second;
    for (auto [window, x] : {std::pair{&first, 40}, std::pair{&second, 480}}) {
        window->setCursor(Qt::IBeamCursor);
        window->setGeometry(x, 100, 320, 240);
        window->show();
    }
    ASSERT_TRUE(xstep::spinUntil(
        [&] { return first.windowHandle()->isExposed() && second.windowHandle()->isExposed(); }));
    ASSERT_TRUE(xstep::windowManagerDone([&] { return xstep::framesOf({&first, &second}); }));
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
    EXPECT_TRUE(xstep::spinUntil([&] { return pointer.cursor() == idle; }));

    // Waiting inside a command, in an event loop of its own, shows no busy cursor.
    EXPECT_EQ(holdsWhileWaiting(watchdog,
                                [](const std::function<bool()>& enough) {
                                    QEventLoop loop;
                                    checkEvery50Ms(&loop, enough, [&] { loop.quit(); });
                                    loop.exec();
                                }),
              0)
        << "a busy cursor while the thread waited in an idle event loop";
    EXPECT_EQ(holdsWhileWaiting(watchdog,
                                [](const std::function<bool()>& enough) {
                                    while (!enough()) {
                                        QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                                        QEventLoop::X11ExcludeTimers |
                                                                        QEventLoop::ExcludeSocketNotifiers);
                                        QThread::msleep(10);
                                    }
                                }),
              0)
        << "a busy cursor while the thread pumped, leaving timers and sockets waiting";
    EXPECT_EQ(holdsWhileWaiting(watchdog,
                                [&](const std::function<bool()>& enough) {
                                    QDialog dialog(&first);
                                    checkEvery50Ms(&dialog, enough, [&] { dialog.accept(); });
                                    dialog.exec();
                                }),
              0)
        << "a busy cursor while a modal dialog waited";
    bool progressShown = false;
    EXPECT_EQ(holdsWhileWaiting(watchdog,
                                [&](const std::function<bool()>& enough) {
                                    tovtest::ShownLongWork host;
                                    LongWork::run(host, QStringLiteral("Waiting"), true, [&] {
                                        while (!progressShown || !enough()) {
                                            LongWork::poll();
                                            QWidget* window = LongWorkHost::progressWindow();
                                            progressShown = progressShown || (window && window->isVisible());
                                        }
                                    });
                                }),
              0)
        << "a busy cursor of the watchdog's during long work that polls";
    EXPECT_TRUE(progressShown);
}

} // namespace

// Each step once with glib's loop (Qt's usual one on X), and once with Qt's own.
struct LoopCase {
    const char* name;
    const char* step;
    bool qtOwnLoop;
};
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}
class BusyCursorWatchdogOnX : public testing::TestWithParam<LoopCase> {};

TEST_P(BusyCursorWatchdogOnX, Step) {
    if (qEnvironmentVariableIsSet(kStepVariable)) GTEST_SKIP() << "a step runs only its own part";
    QProcessEnvironment extra;
    if (GetParam().qtOwnLoop) extra.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    const xstep::DesktopRun run = xstep::runOnDesktop(QStringLiteral("BusyCursorWatchdogOnXStep.Run"),
                                                      kStepVariable, QLatin1String(GetParam().step), extra);
    if (!run.missing.isEmpty()) GTEST_SKIP() << run.missing.toStdString() << " is not installed";
    EXPECT_TRUE(run.step.passed) << run.step.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    , BusyCursorWatchdogOnX,
    testing::Values(LoopCase{"HoldsAnywhereShowIt", "holds", false},
                    LoopCase{"HoldsAnywhereShowItWithQtsOwnLoop", "holds", true},
                    LoopCase{"ShowsOverEveryWindowAndNeverWhileALoopWaits", "held", false},
                    LoopCase{"ShowsOverEveryWindowAndNeverWhileALoopWaitsWithQtsOwnLoop", "held", true}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

// The step, in a copy of this program on the X platform.
TEST(BusyCursorWatchdogOnXStep, Run) {
    if (!qEnvironmentVariableIsSet(kStepVariable))
        GTEST_SKIP() << "run by BusyCursorWatchdogOnX on its virtual display";
    desk::runNamedStep(kStepVariable, {{"holds", holds}, {"held", heldAndWaiting}});
}
