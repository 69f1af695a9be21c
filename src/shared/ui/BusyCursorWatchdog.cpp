// The window's thread tells of its way into its wait and out of it from glib's poll; the watchdog's
// thread sleeps on the same files and time, and gives the program's windows the busy cursor from its
// own X connection when the window's thread has not come back for half a second.
#include "shared/ui/BusyCursorWatchdog.h"

#include "shared/ui/QtXDisplay.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QThread>
#include <QWindow>

#include <glib.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kAwayNs = std::int64_t(BusyCursorWatchdog::kAwayMs) * 1'000'000;

// A poll's time-out that ends at `deadline` or just after it (-1: never).
int msUntil(std::int64_t deadline) {
    if (deadline == kNever) return -1;
    const std::int64_t left = deadline - nowNs();
    if (left <= 0) return 0;
    return int(std::min<std::int64_t>((left + 999'999) / 1'000'000, std::numeric_limits<int>::max()));
}

// The desktop's busy cursor, as the program's own busy cursor shows it: the cursor theme's "wait",
// else its "watch", which is also a glyph of the X server's cursor font.
xcb_cursor_t busyCursor(xcb_connection_t* c, xcb_screen_t* screen) {
    xcb_cursor_context_t* context = nullptr;
    if (xcb_cursor_context_new(c, screen, &context) < 0) return XCB_NONE;
    xcb_cursor_t cursor = xcb_cursor_load_cursor(context, "wait");
    if (cursor == XCB_NONE) cursor = xcb_cursor_load_cursor(context, "watch");
    xcb_cursor_context_free(context);
    return cursor;
}

} // namespace

struct BusyCursorWatchdog::Shared {
    Shared(QAbstractEventDispatcher* dispatcher, int bell) : dispatcher(dispatcher), bell(bell) {}
    ~Shared() {
        ::close(bell);
        if (context) g_main_context_unref(context);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    QAbstractEventDispatcher* const dispatcher;
    // What wakes the watchdog's thread: the window's thread coming out of its wait or giving the
    // cursors back, and the end of watching.
    const int bell;
    // The window thread's glib loop, whose wait the watchdog follows; null when it asks instead.
    GMainContext* context = nullptr;

    // Told by the window's thread. The watchdog's thread never waits for a lock that the window's
    // thread takes, so that it sees a hold even inside the telling.
    //
    // How many times it came back to an event loop: went into its wait, or, when the watchdog
    // asks, began a round of its loop.
    std::atomic<std::uint64_t> answers{0};
    // In its wait, and when it last came out of one (at first, when watching began).
    std::atomic<bool> waiting{false};
    std::atomic<std::int64_t> leftAt{nowNs()};
    // When the wait's time ends (kNever: it waits for its files alone).
    std::atomic<std::int64_t> waitEnds{kNever};
    // The files the wait sleeps on, as the window's thread last told them.
    std::mutex filesMutex;
    std::vector<pollfd> files;
    std::atomic<std::uint64_t> filesVersion{0};
    std::vector<pollfd> filesTold; // the window thread's own copy
    // The watchdog's thread sleeps on them: the window's thread rings when it comes out.
    std::atomic<bool> sleepingWithTheWait{false};
    // What the watchdog's thread waits for it to do, to be rung then: go into a wait again (to
    // follow it there), or come back to a loop at all (the end of a hold).
    enum Awaiting : int { kNothing, kIntoAWait, kBack };
    std::atomic<int> awaiting{kNothing};
    // The windows show the busy cursor: the window's thread gives them theirs back once it is back.
    std::atomic<bool> cursorsTaken{false};

    // The X windows of the program's visible windows.
    std::mutex windowsMutex;
    std::vector<xcb_window_t> windows;
    std::atomic<std::uint64_t> windowsVersion{0};
    // The watchdog thread's own copy.
    std::vector<xcb_window_t> shownOn;
    std::uint64_t windowsSeen = ~std::uint64_t(0);

    std::atomic<bool> stop{false};
    std::atomic<int> looks{0};
    std::atomic<int> holdsShown{0};

    // The glib poll the hook runs, and the one followed through it: a poll function has no data of
    // its own, and a program has one window's thread.
    static inline GPollFunc previousPoll = nullptr;
    static inline std::atomic<Shared*> followed{nullptr};
    static inline std::atomic<std::thread::id> windowThread{};

    void ring() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(bell, &one, sizeof one);
    }
    // Awake, the watchdog reads what the window's thread told again: a ring that came meanwhile
    // has nothing more to say, and would only wake it once more.
    void hush() const {
        std::uint64_t rung = 0;
        [[maybe_unused]] const ssize_t read = ::read(bell, &rung, sizeof rung);
    }

    // --- On the window's thread ---

    static gint pollHook(GPollFD* fds, guint count, gint timeout) {
        Shared* shared = std::this_thread::get_id() == windowThread.load(std::memory_order_relaxed)
                             ? followed.load(std::memory_order_relaxed)
                             : nullptr;
        if (!shared) return previousPoll(fds, count, timeout);
        shared->enterWait(fds, count, timeout);
        const gint ready = previousPoll(fds, count, timeout);
        shared->leaveWait(ready);
        return ready;
    }

    void enterWait(const GPollFD* fds, guint count, gint timeout) {
        // The files change seldom (a socket watched or no longer): told only then.
        bool same = filesTold.size() == count;
        for (guint i = 0; same && i < count; ++i)
            same = filesTold[i].fd == fds[i].fd && filesTold[i].events == short(fds[i].events);
        if (!same) {
            filesTold.resize(count);
            for (guint i = 0; i < count; ++i)
                filesTold[i] = pollfd{fds[i].fd, short(fds[i].events), 0};
            {
                const std::lock_guard lock(filesMutex);
                files = filesTold;
            }
            filesVersion.fetch_add(1);
        }
        waitEnds.store(timeout < 0 ? kNever : nowNs() + std::int64_t(timeout) * 1'000'000);
        // In the wait before it counts as back: the watchdog never takes the time it last left
        // for the start of a hold once it has come back.
        waiting.store(true);
        // A poll that may not wait (the loop's own round, a pump of long work) only passes by.
        cameBack(timeout != 0);
    }

    // Out of the wait: the watchdog, woken by the same files, may have found them read already;
    // at the end of the wait's time it wakes by itself.
    void leaveWait(gint ready) {
        leftAt.store(nowNs());
        waiting.store(false);
        if (ready != 0 && sleepingWithTheWait.load()) ring();
    }

    void cameBack(bool intoAWait) {
        answers.fetch_add(1);
        if (cursorsTaken.exchange(false)) giveCursorsBack();
        if (const int what = awaiting.load(); what == kBack || (what == kIntoAWait && intoAWait)) ring();
    }

    // Qt sets again, on every window, the cursor it shows now (the one on top of the override
    // stack, else the window's own) when a cursor is pushed on the stack and taken off.
    static void giveCursorsBack() {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::restoreOverrideCursor();
    }

    // --- On the watchdog's thread ---

    void watch(xcb_connection_t* c) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_cursor_t busy = busyCursor(c, screen);
        if (context)
            followTheWait(c, busy);
        else
            ask(c, busy);
        xcb_disconnect(c);
    }

    // What the watchdog's thread knows of the window thread's present absence from its loop.
    struct Hold {
        std::uint64_t seen;         // its answers when it was last back
        std::int64_t awaySince = 0; // when it went; 0: not away, as far as the watchdog knows
        bool shown = false;         // the windows show the busy cursor for it
    };

    // Whether the window's thread has come back since `hold` began: a new one begins then, nothing
    // shown for it yet.
    bool backFrom(Hold& hold) const {
        const std::uint64_t answered = answers.load();
        if (answered == hold.seen) return false;
        hold = Hold{answered};
        return true;
    }

    // Asks to be rung once the window's thread does `what`; false, and asks nothing, when it has
    // come back meanwhile (the ring would not come).
    bool await(Awaiting what, const Hold& hold) {
        awaiting.store(what);
        if (answers.load() == hold.seen) return true;
        awaiting.store(kNothing);
        return false;
    }

    // Sleeps while the window's thread waits, on what it waits for; from the moment it comes out,
    // looks every tenth of a second until it is back or half a second has passed.
    void followTheWait(xcb_connection_t* c, xcb_cursor_t busy) {
        std::vector<pollfd> sleepOn{{bell, POLLIN, 0}}; // the bell, then the wait's files
        std::uint64_t filesSeen = ~std::uint64_t(0);
        Hold hold{answers.load()};
        while (!stop.load()) {
            backFrom(hold);
            if (hold.awaySince == 0 && !waiting.load()) hold.awaySince = leftAt.load();
            int timeoutMs = -1; // shown: it rings once it is back and has given the cursors back
            bool withTheWait = false;
            if (!hold.shown && hold.awaySince == 0) {
                if (const std::uint64_t version = filesVersion.load(); version != filesSeen) {
                    std::unique_lock lock(filesMutex, std::try_to_lock);
                    if (!lock.owns_lock()) {
                        // The window's thread is telling of its next wait (it does not wait now):
                        // stopped there, it is held too.
                        hold.awaySince = nowNs();
                        continue;
                    }
                    sleepOn.resize(1);
                    sleepOn.insert(sleepOn.end(), files.begin(), files.end());
                    filesSeen = version;
                }
                const std::int64_t ends = waitEnds.load();
                sleepingWithTheWait.store(true);
                if (!waiting.load() || answers.load() != hold.seen || filesVersion.load() != filesSeen) {
                    sleepingWithTheWait.store(false);
                    continue;
                }
                timeoutMs = msUntil(ends);
                withTheWait = true;
            } else {
                if (!hold.shown) {
                    const std::int64_t due = hold.awaySince + kAwayNs;
                    if (nowNs() >= due) {
                        hold.shown = show(c, busy, hold.seen);
                        if (!hold.shown) break;
                        continue;
                    }
                    timeoutMs = std::min(kLookEveryMs, msUntil(due));
                }
                if (!await(hold.shown ? kBack : kIntoAWait, hold)) continue;
            }
            for (pollfd& file : sleepOn)
                file.revents = 0;
            const int ready = ::poll(sleepOn.data(), withTheWait ? sleepOn.size() : 1, timeoutMs);
            sleepingWithTheWait.store(false);
            awaiting.store(kNothing);
            ++looks;
            if (ready < 0) continue; // told nothing
            hush();
            if (!sleepOn[0].revents && withTheWait && answers.load() == hold.seen && waiting.load()) {
                // Its time is over or something came for it: the window's thread is out of its
                // wait, whether or not it could say so. Woken by a file, it is asked besides: a
                // file that its wait no longer watches would leave it in its wait.
                hold.awaySince = nowNs();
                if (ready > 0) dispatcher->wakeUp();
            }
        }
    }

    // Wakes the window's thread every tenth of a second and counts half a second from the first
    // time it does not answer.
    void ask(xcb_connection_t* c, xcb_cursor_t busy) {
        pollfd sleepOn{bell, POLLIN, 0};
        Hold hold{answers.load(), leftAt.load()};
        while (!stop.load()) {
            if (!backFrom(hold) && !hold.shown) {
                if (hold.awaySince == 0) hold.awaySince = nowNs();
                if (nowNs() - hold.awaySince >= kAwayNs) {
                    hold.shown = show(c, busy, hold.seen);
                    if (!hold.shown) break;
                    continue;
                }
                dispatcher->wakeUp();
            }
            if (hold.shown && !await(kBack, hold)) continue;
            sleepOn.revents = 0;
            ::poll(&sleepOn, 1, hold.shown ? -1 : kLookEveryMs);
            awaiting.store(kNothing);
            ++looks;
            hush();
        }
    }

    // Gives the program's windows the busy cursor; false when the X connection broke.
    bool show(xcb_connection_t* c, xcb_cursor_t busy, std::uint64_t seen) {
        if (const std::uint64_t version = windowsVersion.load(); version != windowsSeen) {
            // Stopped while it publishes its windows, the window's thread holds the lock: the
            // windows it published before are covered then.
            if (std::unique_lock lock(windowsMutex, std::try_to_lock); lock.owns_lock()) {
                shownOn = windows;
                windowsSeen = version;
            }
        }
        if (busy != XCB_NONE)
            for (const xcb_window_t window : shownOn)
                xcb_change_window_attributes(c, window, XCB_CW_CURSOR, &busy);
        // The server has set them before the window's thread may give its cursors back: its
        // requests on its own connection could otherwise come first.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Errors only (a window that went meanwhile): nothing asked for events.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c))
            std::free(event);
        if (xcb_connection_has_error(c)) return false;
        ++holdsShown;
        cursorsTaken.store(true);
        // Back already, it did not see them taken: it is woken to give them back.
        if (answers.load() != seen) dispatcher->wakeUp();
        return true;
    }
};

BusyCursorWatchdog::BusyCursorWatchdog() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
    if (!dispatcher || QThread::currentThread() != qApp->thread()) return;
    xcb_connection_t* c = QtXDisplay::connect();
    const int bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (xcb_connection_has_error(c) || bell < 0) {
        xcb_disconnect(c);
        if (bell >= 0) ::close(bell);
        return;
    }
    shared_ = std::make_shared<Shared>(dispatcher, bell);
    if (dispatcher->inherits("QEventDispatcherGlib")) {
        // Qt's loop on this thread runs the context it made this thread's default.
        shared_->context = g_main_context_ref_thread_default();
        const GPollFunc current = g_main_context_get_poll_func(shared_->context);
        if (current != &Shared::pollHook) {
            Shared::previousPoll = current;
            g_main_context_set_poll_func(shared_->context, &Shared::pollHook);
        }
        Shared::windowThread.store(std::this_thread::get_id());
        Shared::followed.store(shared_.get());
    } else {
        // Each round of another loop begins with one of these (a loop inside a command too).
        const auto answer = [shared = shared_.get()] { shared->cameBack(true); };
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, answer);
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, answer);
    }
    qApp->installEventFilter(this);
    publishWindows();
    // The program's signals go to its other threads: the watchdog's sleeps end only for what it
    // sleeps on.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([shared = shared_, c] { shared->watch(c); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

BusyCursorWatchdog::~BusyCursorWatchdog() {
    if (!thread_.joinable()) return;
    qApp->removeEventFilter(this);
    if (shared_->context) {
        Shared::followed.store(nullptr);
        // A poll set after this one's calls it still, and it goes straight on to the one before.
        if (g_main_context_get_poll_func(shared_->context) == &Shared::pollHook)
            g_main_context_set_poll_func(shared_->context, Shared::previousPoll);
    }
    shared_->stop.store(true);
    shared_->ring();
    thread_.join();
    if (shared_->cursorsTaken.exchange(false)) Shared::giveCursorsBack();
}

bool BusyCursorWatchdog::followsTheWait() const {
    return shared_ && shared_->context;
}

int BusyCursorWatchdog::looks() const {
    return shared_ ? shared_->looks.load() : 0;
}

int BusyCursorWatchdog::holdsShown() const {
    return shared_ ? shared_->holdsShown.load() : 0;
}

bool BusyCursorWatchdog::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWindowType()) return false;
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        publishWindows();
    else if (event->type() == QEvent::PlatformSurface &&
             static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                 QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        publishWindows(watched);
    return false;
}

void BusyCursorWatchdog::publishWindows(const QObject* going) {
    std::vector<xcb_window_t> windows;
    // Native children too: one with a cursor of its own would show it over the hold.
    for (QWindow* window : QGuiApplication::allWindows())
        // Made already (winId would make it), shown, and staying.
        if (window != going && window->handle() && window->isVisible())
            windows.push_back(xcb_window_t(window->winId()));
    {
        const std::lock_guard lock(shared_->windowsMutex);
        shared_->windows = std::move(windows);
    }
    shared_->windowsVersion.fetch_add(1);
}
