// Everything the X server had for the program, read through a message the program sends itself.
#include "shared/ui/EventFence.h"

#include "shared/ui/XAtoms.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>


namespace EventFence {

namespace {

// Asked of the server once per connection: a round trip at every end of long work would wait for a
// server that is slow to answer before the fence is even sent.
xcb_atom_t fenceAtom(xcb_connection_t* c) {
    static xcb_connection_t* askedOf = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (askedOf == c && atom != XCB_ATOM_NONE) return atom;
    askedOf = c;
    atom = XAtoms::atom(c, "_TOVAREL_EVENT_FENCE");
    return atom;
}

// Takes the fence message out of Qt's stream of events when it arrives: Qt's own thread reads the
// connection, and the main thread hands each event to the filters in the order the server sent
// them, so every event before the fence has been handed on by then.
class Fence : public QAbstractNativeEventFilter {
public:
    Fence(xcb_window_t window, xcb_atom_t atom) : window_(window), atom_(atom) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Fence() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    Fence(const Fence&) = delete;
    Fence& operator=(const Fence&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* clientMessage = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (clientMessage->window != window_ || clientMessage->type != atom_) return false;
        passed_ = true;
        return true;
    }
    bool passed() const { return passed_; }

private:
    xcb_window_t window_;
    xcb_atom_t atom_;
    bool passed_ = false;
};

} // namespace

void readThrough(QEventLoop::ProcessEventsFlags flags, int timeoutMs) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    const xcb_atom_t atom = c ? fenceAtom(c) : xcb_atom_t(XCB_ATOM_NONE);
    if (!c || atom == XCB_ATOM_NONE) {
        // Without X the queued events are all in Qt's own queues: a turn delivers them, a second
        // what the first handed on.
        QCoreApplication::processEvents(flags);
        QCoreApplication::processEvents(flags);
        return;
    }
    // A window of its own that nothing else uses: a message sent to it with no event mask goes to
    // the program that made it, and Qt never sees it as one of its windows' events.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    {
        const Fence fence(window, atom);
        const xcb_client_message_event_t message{.response_type = XCB_CLIENT_MESSAGE,
                                                 .format = 32,
                                                 .sequence = 0,
                                                 .window = window,
                                                 .type = atom,
                                                 .data = {}};
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                    : QDeadlineTimer(timeoutMs));
        QCoreApplication::processEvents(flags);
        while (!fence.passed() && !deadline.hasExpired() && !xcb_connection_has_error(c)) {
            // Qt's reader thread takes the events off the connection in a moment.
            QThread::msleep(1);
            QCoreApplication::processEvents(flags);
        }
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    // The events read before the fence were handed on as Qt's own events; they are delivered now.
    QCoreApplication::processEvents(flags);
}

} // namespace EventFence
