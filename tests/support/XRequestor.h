// Another program asking for a selection, as the X tests play it: a requestor of the test's own
// that asks for a form and reads what the owner sends, whole or in parts (INCR).
#pragma once

#include "shared/ui/XAtoms.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <poll.h>

namespace tovtest {

// Answers another client's `request` as a selection owner does: its text is in `property`, or none
// (XCB_ATOM_NONE) is given.
inline void answerSelectionRequest(xcb_connection_t* c, const xcb_selection_request_event_t& request,
                                   xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    char wire[32] = {};
    static_assert(sizeof notify <= sizeof wire);
    std::memcpy(wire, &notify, sizeof notify);
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    xcb_flush(c);
}

// A small requestor of the test's own, on a connection and a thread of its own, on the display
// named (null: $DISPLAY's).
class Requestor {
public:
    explicit Requestor(const char* display = nullptr) : connection_(xcb_connect(display, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        incr_ = XAtoms::atom(connection_, "INCR");
    }
    ~Requestor() { xcb_disconnect(connection_); }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;

    bool connected() const { return !xcb_connection_has_error(connection_); }
    xcb_atom_t atom(const char* name) { return XAtoms::atom(connection_, name); }

    // Asks for `target` of `selection` into `property`: whether the owner answered before the
    // deadline, and the property it named (None: refused). Only the answer to this request counts,
    // as a requestor of the protocol takes it (the same selection and form): the window's number may
    // have been another's, whose answer still comes to it.
    std::optional<xcb_atom_t> ask(const char* selection, xcb_atom_t target, xcb_atom_t property,
                                  const QDeadlineTimer& deadline) {
        const xcb_atom_t asked = atom(selection);
        xcb_convert_selection(connection_, window_, asked, target, property, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = next(deadline)) {
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                                notify->selection == asked && notify->target == target;
            const xcb_atom_t named = answer ? notify->property : xcb_atom_t(XCB_ATOM_NONE);
            std::free(event);
            if (answer) return named;
        }
        return std::nullopt;
    }

    // Takes the property: its type and bytes; none once the deadline passed.
    std::optional<std::pair<xcb_atom_t, QByteArray>> take(xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr);
        if (!reply) return std::nullopt;
        std::pair<xcb_atom_t, QByteArray> taken{
            reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                    xcb_get_property_value_length(reply))};
        std::free(reply);
        xcb_flush(connection_);
        return taken;
    }

    // The type of what `property` holds now, left in place; None when it holds nothing.
    xcb_atom_t typeOf(xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        const xcb_atom_t type = reply ? reply->type : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return type;
    }

    // The text in `property` as the owner named it: read whole, or part by part when announced
    // so, pausing `pauseMs` before the part numbered `pauseBefore` (0: before the first). Nothing
    // when a part did not come before the deadline.
    std::optional<QByteArray> read(xcb_atom_t property, const QDeadlineTimer& deadline, int pauseBefore = -1,
                                   int pauseMs = 0) {
        const auto first = take(property);
        if (!first) return std::nullopt;
        if (first->first != incr_) return first->second;
        QByteArray text;
        for (int part = 0;; ++part) {
            if (part == pauseBefore) QThread::msleep(pauseMs);
            // The announcement was deleted by the take above; each part comes as a new value.
            bool got = false;
            while (xcb_generic_event_t* event = next(deadline)) {
                const bool isPart =
                    (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                    reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == property &&
                    reinterpret_cast<xcb_property_notify_event_t*>(event)->state == XCB_PROPERTY_NEW_VALUE;
                std::free(event);
                if (isPart) {
                    got = true;
                    break;
                }
            }
            if (!got) return std::nullopt;
            const auto taken = take(property);
            if (!taken) return std::nullopt;
            if (taken->second.isEmpty()) return text;
            text += taken->second;
        }
    }

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t window() const { return window_; }

    // The next event (the caller frees it), or null once the deadline passed.
    xcb_generic_event_t* next(const QDeadlineTimer& deadline) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
            if (xcb_connection_has_error(connection_)) return nullptr;
            pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const qint64 left = deadline.remainingTime();
            if (left == 0 || ::poll(&socket, 1, int(std::min<qint64>(left, 1000))) < 0) return nullptr;
        }
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
};

// Whether a requestor got exactly the bytes expected; where not, how far they agree.
inline ::testing::AssertionResult sameText(const std::optional<QByteArray>& got, const QByteArray& expected) {
    if (got && *got == expected) return ::testing::AssertionSuccess();
    if (!got) return ::testing::AssertionFailure() << "got nothing";
    qsizetype at = 0;
    while (at < got->size() && at < expected.size() && got->at(at) == expected.at(at))
        ++at;
    return ::testing::AssertionFailure() << "got " << got->size() << " bytes, expected " << expected.size()
                                         << ", first different at " << at;
}

} // namespace tovtest
