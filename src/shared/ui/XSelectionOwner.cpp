// The selection owner's transport: requests taken from Qt's stream, texts made on the window's
// thread, and everything else on a connection and a thread of the program's own.
#include "shared/ui/XSelectionOwner.h"

#include "shared/ui/QtXDisplay.h"
#include "shared/ui/XAtoms.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace XSelectionOwner {

namespace {

using Clock = std::chrono::steady_clock;

// A text larger than this goes in parts of this many bytes.
constexpr qsizetype kPartBytes = qsizetype(4) << 20;
// A requestor that has taken no part of a text for this long is given up.
constexpr int kIdleLimitMs = 30000;

struct Atoms {
    explicit Atoms(xcb_connection_t* c)
        : Atoms(XAtoms::atoms(c, {"CLIPBOARD", "TARGETS", "MULTIPLE", "TIMESTAMP", "INCR", "UTF8_STRING",
                                  "TEXT", "text/plain", "text/plain;charset=utf-8"})) {}
    explicit Atoms(const std::vector<xcb_atom_t>& a)
        : clipboard(a[0]), targets(a[1]), multiple(a[2]), timestamp(a[3]), incr(a[4]), utf8(a[5]), text(a[6]),
          plain(a[7]), plainUtf8(a[8]) {}
    xcb_atom_t clipboard, targets, multiple, timestamp, incr, utf8, text, plain, plainUtf8;
    bool isUtf8(xcb_atom_t a) const { return a == utf8 || a == plain || a == plainUtf8; }
    bool isLatin1(xcb_atom_t a) const { return a == XCB_ATOM_STRING || a == text; }
};

struct Request {
    xcb_window_t requestor;
    xcb_atom_t selection, target, property;
    xcb_timestamp_t time;
};

// A request waiting for its texts: the forms asked for and the properties they go into.
struct Job {
    Request request;
    std::vector<std::pair<xcb_atom_t, xcb_atom_t>> pairs;
    xcb_atom_t listType = XCB_ATOM_NONE; // of a MULTIPLE request's list
};

// A text sent in parts into one requestor's property: the next part goes when the requestor has
// deleted the last.
struct Transfer {
    xcb_window_t window;
    xcb_atom_t property;
    xcb_atom_t type;
    QByteArray data;
    qsizetype sent = 0;
    Clock::time_point lastProgress;
};

class Transport final : public QObject, public QAbstractNativeEventFilter {
public:
    static Transport* instance;

    Transport(xcb_connection_t* own, xcb_atom_t clipboard, xcb_atom_t timestamp)
        : own_(own), atoms_(own), clipboard_(clipboard), timestamp_(timestamp),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        const uint32_t maxRequest = xcb_get_maximum_request_length(own_);
        mostPerRequest_ = qsizetype(maxRequest) * 4 - 64;
        QCoreApplication::instance()->installNativeEventFilter(this);
        // At the end the clipboard may be handed to a clipboard manager by Qt, from inside Qt's
        // own wait: Qt answers from then on.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { taking_ = false; });
        thread_ = QThread::create([this] { run(); });
        thread_->setStackSize(256 * 1024);
        thread_->start();
    }

    bool alive() const { return !dead_.load(); }

    // The window's thread: a request for a selection that holds an offer of the program's own is
    // taken from Qt, and handed to the transport's thread.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !taking_ || dead_.load()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        QClipboard::Mode mode;
        if (request->selection == XCB_ATOM_PRIMARY)
            mode = QClipboard::Selection;
        else if (request->selection == clipboard_)
            mode = QClipboard::Clipboard;
        else
            return false;
        // Qt knows the time it took the selection at.
        if (request->target == timestamp_) return false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard ||
            !(mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
            return false;
        auto* data = const_cast<QMimeData*>(clipboard->mimeData(mode));
        if (!dynamic_cast<Offer*>(data)) return false;
        const quint64 id = ++lastId_;
        offers_[id] = data;
        {
            const std::lock_guard lock(mutex_);
            incoming_.emplace_back(id, Request{request->requestor, request->selection, request->target,
                                               request->property, request->time});
        }
        wake();
        return true;
    }

private:
    // ---- The window's thread ----

    // The texts of the offer a request was taken for, made once no long work runs.
    void makeTexts(quint64 id, bool utf8, bool latin1) {
        LongWork::whenIdle(this, [this, id, utf8, latin1] {
            Texts texts;
            const auto found = offers_.find(id);
            if (found != offers_.end()) {
                if (auto* offer = dynamic_cast<Offer*>(found->second.data()))
                    texts = offer->textsFor(utf8, latin1);
                offers_.erase(found);
            }
            {
                const std::lock_guard lock(mutex_);
                made_.emplace_back(id, std::move(texts));
            }
            wake();
        });
    }
    void forget(quint64 id) { offers_.erase(id); }

    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }

    // ---- The transport's thread ----

    void run() {
        const int fd = xcb_get_file_descriptor(own_);
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
                handle(event);
                std::free(event);
            }
            if (xcb_connection_has_error(own_)) break;
            std::deque<std::pair<quint64, Request>> incoming;
            std::deque<std::pair<quint64, Texts>> made;
            {
                const std::lock_guard lock(mutex_);
                incoming.swap(incoming_);
                made.swap(made_);
            }
            for (auto& [id, request] : incoming)
                begin(id, request);
            for (auto& [id, texts] : made)
                finish(id, texts);
            giveUpIdle();
            xcb_flush(own_);
            // What the replies read meanwhile brought.
            if (xcb_generic_event_t* event = xcb_poll_for_queued_event(own_)) {
                handle(event);
                std::free(event);
                continue;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
            ::poll(fds, 2, transfers_.empty() ? -1 : 1000);
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
            }
        }
        // The connection broke: Qt answers from now on.
        dead_ = true;
    }

    // A request taken: the forms it asks for are read (a MULTIPLE request's list, whatever its
    // length, within the memory available), and the window's thread is asked for their texts.
    void begin(quint64 id, const Request& request) {
        Job job{request, {}, XCB_ATOM_NONE};
        if (request.target == atoms_.multiple) {
            if (request.property == XCB_ATOM_NONE || !readPairs(job)) {
                notify(request, XCB_ATOM_NONE);
                QMetaObject::invokeMethod(
                    this, [this, id] { forget(id); }, Qt::QueuedConnection);
                return;
            }
        } else {
            // A requestor of old names no property: the form's own name is used.
            job.pairs.emplace_back(request.target,
                                   request.property == XCB_ATOM_NONE ? request.target : request.property);
        }
        bool utf8 = false, latin1 = false;
        for (const auto& [target, into] : job.pairs) {
            utf8 = utf8 || atoms_.isUtf8(target);
            latin1 = latin1 || atoms_.isLatin1(target);
        }
        jobs_.emplace(id, std::move(job));
        QMetaObject::invokeMethod(
            this, [this, id, utf8, latin1] { makeTexts(id, utf8, latin1); }, Qt::QueuedConnection);
    }

    // The pairs of forms and properties a MULTIPLE request lists on its requestor's window.
    bool readPairs(Job& job) {
        const Request& r = job.request;
        constexpr uint32_t kLongsAtOnce = 1 << 16;
        xcb_get_property_reply_t* first = xcb_get_property_reply(
            own_, xcb_get_property(own_, 0, r.requestor, r.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr);
        if (!first) return false;
        const uint32_t total = first->bytes_after;
        const bool usable = first->format == 32 && first->type != XCB_ATOM_NONE;
        job.listType = first->type;
        std::free(first);
        if (!usable || qint64(total) * 2 > MemoryBound::availableMemory() / MemoryBound::kShare) return false;
        std::vector<uint32_t> words;
        words.reserve(total / 4);
        for (uint32_t offset = 0;;) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(own_,
                                       xcb_get_property(own_, 0, r.requestor, r.property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, offset, kLongsAtOnce),
                                       nullptr);
            if (!reply) return false;
            const bool good = reply->format == 32;
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const int count = good ? xcb_get_property_value_length(reply) / 4 : 0;
            words.insert(words.end(), values, values + count);
            const bool more = good && reply->bytes_after > 0 && count > 0;
            std::free(reply);
            if (!good) return false;
            if (!more) break;
            offset += uint32_t(count);
        }
        for (std::size_t i = 0; i + 1 < words.size(); i += 2)
            job.pairs.emplace_back(words[i], words[i + 1]);
        return true;
    }

    // The texts came: each form is written into its property, a large text announced for sending
    // in parts, and the requestor told.
    void finish(quint64 id, const Texts& texts) {
        const auto found = jobs_.find(id);
        if (found == jobs_.end()) return;
        Job job = std::move(found->second);
        jobs_.erase(found);
        const Request& r = job.request;
        bool refusedAny = false;
        for (auto& [target, into] : job.pairs) {
            if (answer(r.requestor, target, into, texts, r.target == atoms_.multiple)) continue;
            into = XCB_ATOM_NONE; // the requestor learns which forms were refused
            refusedAny = true;
        }
        xcb_atom_t property = XCB_ATOM_NONE;
        if (r.target == atoms_.multiple) {
            if (refusedAny) {
                std::vector<uint32_t> words;
                words.reserve(job.pairs.size() * 2);
                for (const auto& [target, into] : job.pairs) {
                    words.push_back(target);
                    words.push_back(into);
                }
                writeProperty(r.requestor, r.property, job.listType, 32, words.data(), words.size() * 4);
            }
            property = r.property;
        } else if (!refusedAny) {
            property = job.pairs.front().second;
        }
        notify(r, property);
    }

    bool answer(xcb_window_t window, xcb_atom_t target, xcb_atom_t into, const Texts& texts,
                bool inMultiple) {
        if (target == XCB_ATOM_NONE || into == XCB_ATOM_NONE) return false;
        if (target == atoms_.targets) {
            std::vector<xcb_atom_t> forms;
            if (texts.offered)
                forms = {atoms_.plain, atoms_.utf8, XCB_ATOM_STRING, atoms_.text, atoms_.plainUtf8};
            forms.insert(forms.end(), {atoms_.targets, atoms_.multiple, atoms_.timestamp});
            writeProperty(window, into, XCB_ATOM_ATOM, 32, forms.data(), forms.size() * 4);
            return true;
        }
        if (inMultiple && target == atoms_.multiple) return false;
        if (atoms_.isUtf8(target) && texts.offered && texts.utf8) {
            send(window, into, target, *texts.utf8);
            return true;
        }
        if (atoms_.isLatin1(target) && texts.offered && texts.latin1) {
            send(window, into, XCB_ATOM_STRING, *texts.latin1);
            return true;
        }
        return false;
    }

    void send(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QByteArray& data) {
        const qsizetype part = std::min(kPartBytes, mostPerRequest_);
        if (data.size() <= part) {
            writeProperty(window, property, type, 8, data.constData(), std::size_t(data.size()));
            return;
        }
        // The next parts follow as the requestor deletes each: its property changes are watched
        // before it can learn of the text.
        watch(window);
        const auto announced = uint32_t(std::min<qsizetype>(data.size(), UINT32_MAX));
        writeProperty(window, property, atoms_.incr, 32, &announced, 4);
        const auto replaced = std::erase_if(
            transfers_, [&](const Transfer& t) { return t.window == window && t.property == property; });
        for (std::size_t i = 0; i < replaced; ++i)
            unwatch(window);
        transfers_.push_back(Transfer{window, property, type, data, 0, Clock::now()});
    }

    void writeProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                       const void* data, std::size_t bytes) {
        xcb_change_property(own_, XCB_PROP_MODE_REPLACE, window, property, type, format,
                            uint32_t(bytes / (format / 8)), data);
    }

    void notify(const Request& r, xcb_atom_t property) {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = r.time;
        event.requestor = r.requestor;
        event.selection = r.selection;
        event.target = r.target;
        event.property = property;
        char wire[32] = {};
        static_assert(sizeof event <= sizeof wire);
        std::memcpy(wire, &event, sizeof event);
        xcb_send_event(own_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, wire);
    }

    void watch(xcb_window_t window) {
        if (watched_[window]++ > 0) return;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(own_, window, XCB_CW_EVENT_MASK, &events);
    }
    void unwatch(xcb_window_t window, bool destroyed = false) {
        const auto found = watched_.find(window);
        if (found == watched_.end()) return;
        if (--found->second > 0 && !destroyed) return;
        watched_.erase(found);
        if (destroyed) return;
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(own_, window, XCB_CW_EVENT_MASK, &none);
    }

    void handle(const xcb_generic_event_t* event) {
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (change->state != XCB_PROPERTY_DELETE) return;
            const auto found = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
                return t.window == change->window && t.property == change->atom;
            });
            if (found != transfers_.end()) nextPart(found);
            return;
        }
        case XCB_DESTROY_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            std::erase_if(transfers_, [&](const Transfer& t) { return t.window == window; });
            unwatch(window, true);
            return;
        }
        default:
            return; // (an error about a window that went meanwhile, among others)
        }
    }

    // The requestor took a part (or the announcement): the next one, or the empty one that ends
    // the text.
    void nextPart(std::vector<Transfer>::iterator transfer) {
        const qsizetype left = transfer->data.size() - transfer->sent;
        const qsizetype n = std::min({left, kPartBytes, mostPerRequest_});
        writeProperty(transfer->window, transfer->property, transfer->type, 8,
                      transfer->data.constData() + transfer->sent, std::size_t(n));
        if (n == 0) {
            const xcb_window_t window = transfer->window;
            transfers_.erase(transfer);
            unwatch(window);
            return;
        }
        transfer->sent += n;
        transfer->lastProgress = Clock::now();
    }

    void giveUpIdle() {
        const Clock::time_point now = Clock::now();
        for (auto t = transfers_.begin(); t != transfers_.end();) {
            if (now - t->lastProgress < std::chrono::milliseconds(kIdleLimitMs)) {
                ++t;
                continue;
            }
            const xcb_window_t window = t->window;
            t = transfers_.erase(t);
            unwatch(window);
        }
    }

    xcb_connection_t* own_;
    const Atoms atoms_;
    const xcb_atom_t clipboard_, timestamp_; // as Qt's connection knows them (the same atoms)
    const int wake_;
    qsizetype mostPerRequest_ = 0;
    QThread* thread_ = nullptr;
    std::atomic<bool> dead_{false};
    bool taking_ = true;

    // The window's thread's.
    quint64 lastId_ = 0;
    std::map<quint64, QPointer<QMimeData>> offers_;

    // Between the two.
    std::mutex mutex_;
    std::deque<std::pair<quint64, Request>> incoming_;
    std::deque<std::pair<quint64, Texts>> made_;

    // The transport's thread's.
    std::map<quint64, Job> jobs_;
    std::vector<Transfer> transfers_;
    std::map<xcb_window_t, int> watched_;
};

Transport* Transport::instance = nullptr;

} // namespace

void start() {
    static const bool started = [] {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
        if (!qt) return false;
        xcb_connection_t* own = QtXDisplay::connect();
        if (xcb_connection_has_error(own)) {
            xcb_disconnect(own);
            return false;
        }
        // Lives as long as the program: its thread ends with the process.
        const std::vector<xcb_atom_t> atoms = XAtoms::atoms(qt, {"CLIPBOARD", "TIMESTAMP"});
        Transport::instance = new Transport(own, atoms[0], atoms[1]);
        return true;
    }();
    static_cast<void>(started);
}

bool answers() {
    return Transport::instance && Transport::instance->alive();
}

} // namespace XSelectionOwner
