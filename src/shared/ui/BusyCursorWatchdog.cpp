// The window's thread marks its way in and out of its wait for events; the watchdog's thread lays
// the busy cursor over the program's windows from its own X connection.
#include "shared/ui/BusyCursorWatchdog.h"

#include "shared/ui/QtXDisplay.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A window larger than any screen: the server clips it to the window it lies in, whatever size that
// one takes meanwhile.
constexpr std::uint16_t kCoverSize = 0x7fff;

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

// A window over all of `window` that takes no input (the clicks and keys go on to `window`, which
// asked for them) and shows `cursor`; None when the connection has no id left.
xcb_window_t cover(xcb_connection_t* c, xcb_window_t window, xcb_cursor_t cursor) {
    const xcb_window_t id = xcb_generate_id(c);
    if (id == xcb_window_t(-1)) return XCB_NONE;
    const std::uint32_t values[] = {cursor};
    // A new window lies above the others in its parent: above any native child of the program's.
    xcb_create_window(c, 0, id, window, 0, 0, kCoverSize, kCoverSize, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_CURSOR, values);
    xcb_map_window(c, id);
    return id;
}

} // namespace

struct BusyCursorWatchdog::Shared {
    // Since when the window's thread has been away from its wait for events (the steady clock's
    // nanoseconds); 0 while it waits there.
    std::atomic<std::int64_t> awaySince{nowNs()};
    std::mutex mutex;
    std::condition_variable stopAsked;
    bool stop = false;
    // The X windows of the program's visible top-level windows.
    std::vector<xcb_window_t> windows;
    std::atomic<int> looks{0};

    // The window's thread is running the program's code: since now, unless it already was.
    void away() {
        if (awaySince.load(std::memory_order_relaxed) == 0)
            awaySince.store(nowNs(), std::memory_order_relaxed);
    }

    // The watchdog's thread.
    void watch(xcb_connection_t* c) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_cursor_t busy = busyCursor(c, screen);
        std::map<xcb_window_t, xcb_window_t> covers; // a window of the program, the one over it
        for (;;) {
            bool held = false;
            std::vector<xcb_window_t> shown;
            {
                std::unique_lock lock(mutex);
                if (stopAsked.wait_for(lock, std::chrono::milliseconds(kLookEveryMs),
                                       [this] { return stop; }))
                    break;
                const std::int64_t since = awaySince.load(std::memory_order_relaxed);
                held = since != 0 && nowNs() - since >= std::int64_t(kAwayMs) * 1'000'000;
                if (held) shown = windows;
            }
            bool changed = false;
            if (!held && !covers.empty()) {
                uncover(c, covers);
                changed = true;
            }
            // A window shown while the thread is held gets its cover too.
            for (const xcb_window_t window : shown)
                if (!covers.contains(window)) {
                    covers[window] = cover(c, window, busy);
                    changed = true;
                }
            if (changed) {
                xcb_flush(c);
                // Errors only (a cover that went with its window first): nothing asked for events.
                while (xcb_generic_event_t* event = xcb_poll_for_event(c))
                    std::free(event);
            }
            ++looks;
            if (xcb_connection_has_error(c)) break;
        }
        uncover(c, covers);
        xcb_flush(c);
        xcb_disconnect(c);
    }

    static void uncover(xcb_connection_t* c, std::map<xcb_window_t, xcb_window_t>& covers) {
        for (const auto& [window, over] : covers)
            if (over != XCB_NONE) xcb_destroy_window(c, over);
        covers.clear();
    }
};

BusyCursorWatchdog::BusyCursorWatchdog() : shared_(std::make_shared<Shared>()) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    xcb_connection_t* c = QtXDisplay::connect();
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(qApp->thread());
    if (!dispatcher) {
        xcb_disconnect(c);
        return;
    }
    // Back in the wait for events; out of it. A dispatcher leaves its wait without a word and
    // hands on what came (the program's events, the X server's to the native filters) before it
    // says it is awake: the first of them marks the way out.
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            [shared = shared_.get()] { shared->awaySince.store(0, std::memory_order_relaxed); });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this,
            [shared = shared_.get()] { shared->awaySince.store(nowNs(), std::memory_order_relaxed); });
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
    publishWindows();
    thread_ = std::thread([shared = shared_, c] { shared->watch(c); });
}

BusyCursorWatchdog::~BusyCursorWatchdog() {
    if (!thread_.joinable()) return;
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
    }
    shared_->stopAsked.notify_one();
    thread_.join();
}

int BusyCursorWatchdog::looks() const {
    return shared_->looks.load();
}

bool BusyCursorWatchdog::nativeEventFilter(const QByteArray&, void*, qintptr*) {
    shared_->away();
    return false;
}

bool BusyCursorWatchdog::eventFilter(QObject* watched, QEvent* event) {
    shared_->away();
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
    for (QWindow* window : QGuiApplication::topLevelWindows())
        // Made already (winId would make it), shown, and staying.
        if (window != going && window->handle() && window->isVisible())
            windows.push_back(xcb_window_t(window->winId()));
    const std::lock_guard lock(shared_->mutex);
    shared_->windows = std::move(windows);
}
