// The decoration the window manager will give a window, asked before the window is shown (X11).
#include "shared/ui/FrameExtents.h"

#include "shared/ui/XAtoms.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace FrameExtents {

namespace {

// xcb allocates each reply with malloc and leaves it to the caller, so the deleter frees it with
// std::free, and every early return below releases the reply with it.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

using XAtoms::atom;

// Whether the window manager lists `wanted` among the EWMH features it supports.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted) {
    // Either atom being XCB_ATOM_NONE leaves nothing to match in the list, so the answer is no
    // without asking the server.
    const xcb_atom_t list = atom(c, "_NET_SUPPORTED");
    if (list == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE) return false;
    // The offset and length of xcb_get_property count 4-byte units, so this reads at most the
    // first 4096 atoms of the root window's list.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes; with format 32 each atom takes four, so 12 bytes give 3 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i)
        if (atoms[i] == wanted) return true;
    return false;
}

// Watches the X events that concern the frame of one window.
class Watch : public QObject, public QAbstractNativeEventFilter {
public:
    // The owner becomes the QObject parent, so the watch, and its filter, go when the owner is
    // deleted.
    Watch(QWidget* window, QObject* owner, std::function<void()> changed, xcb_atom_t extents)
        : QObject(owner), window_(window), changed_(std::move(changed)), extents_(extents) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // The base class's destructor takes the filter out again.

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_) return false;
        // internalWinId gives 0 while the widget has no native window, without creating one as
        // winId would; such a window gets no events of its own yet.
        const auto id = xcb_window_t(window_->internalWinId());
        // Filters see an event before Qt does, and Qt reads the frame anew only once it has handled
        // the event itself: the call waits until then.
        if (id && concerns(static_cast<const xcb_generic_event_t*>(message), id))
            QMetaObject::invokeMethod(this, &Watch::report, Qt::QueuedConnection);
        // Returning false leaves every event to Qt as usual; the watch only looks.
        return false;
    }

private:
    // The widget may be gone between the queued call and its delivery, so the pointer is checked
    // again here.
    void report() {
        if (window_) changed_();
    }

    bool concerns(const xcb_generic_event_t* event, xcb_window_t id) const {
        switch (event->response_type & 0x7f) { // without the bit of events sent by other clients
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // A property notify counts only when it is the frame-extents property of this window;
            // other properties change nothing of the frame.
            return e->window == id && e->atom == extents_;
        }
        case XCB_CONFIGURE_NOTIFY:
            return reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == id;
        case XCB_REPARENT_NOTIFY:
            return reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == id;
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id;
        default:
            return false;
        }
    }

    // A QPointer turns null when the widget is deleted, which stops both the filter and any queued
    // report.
    QPointer<QWidget> window_;
    std::function<void()> changed_;
    xcb_atom_t extents_;
};

} // namespace

std::optional<QMargins> request(QWidget* window) {
    // The native interface is null on any platform other than X11, which makes every function here
    // return nothing there.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    // The message goes to the root window of the connection's first screen, where the window
    // manager listens.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return std::nullopt;
    const xcb_atom_t ask = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE || !supported(c, screen->root, ask)) return std::nullopt;
    const auto id = xcb_window_t(window->winId());

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = ask;
    // A client message to the window manager is sent to the root with both substructure masks; the
    // data words stay zero, as the memset left them.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the request could wait in the connection's buffer while the loop below
    // polls for an answer.
    xcb_flush(c);

    // The answer is a property set on the window; Qt's own thread reads the connection's events,
    // so the property is read back until it is there.
    const QDeadlineTimer deadline(100);
    for (;;) {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            // left, right, top, bottom in device pixels
            const qreal ratio = window->devicePixelRatioF();
            // QMargins takes left, top, right, bottom, so the values are reordered: with ratio 2
            // and extents 8, 8, 60, 8 the margins are 4 left, 30 top, 4 right, 4 bottom.
            return QMargins(qRound(v[0] / ratio), qRound(v[2] / ratio), qRound(v[1] / ratio),
                            qRound(v[3] / ratio));
        }
        if (deadline.hasExpired()) return std::nullopt;
        // With 2 ms between reads, the 100 ms deadline allows about fifty reads.
        QThread::msleep(2);
    }
}

std::optional<QRect> frameOnScreen(const QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection()) return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    if (!id) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    // A window whose parent is still the root has not been reparented into a frame by the window
    // manager.
    if (!tree || tree->parent == tree->root) return std::nullopt; // not framed yet
    const Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, tree->root, 0, 0), nullptr));
    const Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    const Reply<xcb_get_property_reply_t> margins(
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!place || !size || !margins || margins->format != 32 ||
        xcb_get_property_value_length(margins.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(margins.get()));
    // left, right, top, bottom in device pixels
    const qreal ratio = window->devicePixelRatioF();
    const auto logical = [ratio](qreal pixels) { return qRound(pixels / ratio); };
    // The frame's left edge lies the left extent before the content: content at x 100 with a left
    // extent of 5 gives 95, and a width of 800 with extents 5 and 5 gives 810.
    const qreal left = place->dst_x - qreal(v[0]);
    const qreal top = place->dst_y - qreal(v[2]);
    return QRect(logical(left), logical(top), logical(size->width + v[0] + v[1]),
                 logical(size->height + v[2] + v[3]));
}

void watch(QWidget* window, QObject* owner, std::function<void()> changed) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !owner || !x11 || !x11->connection()) return;
    // The watch needs no pointer kept: its parent, `owner`, deletes it.
    new Watch(window, owner, std::move(changed), atom(x11->connection(), "_NET_FRAME_EXTENTS"));
}

} // namespace FrameExtents
