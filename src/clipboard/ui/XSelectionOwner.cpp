// The selection owner's transport: requests taken from Qt's stream, texts made on the window's
// thread, and everything else on a connection and a thread of the program's own.
#include "clipboard/ui/XSelectionOwner.h"

#include "shared/PasteLocalized.h"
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
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace XSelectionOwner {

namespace {

using Clock = std::chrono::steady_clock;
using XTextForm::Form;
using XTextForm::Forms;

// A text larger than this goes in parts of this many bytes.
constexpr qsizetype kPartBytes = qsizetype(4) << 20;
// A requestor that has taken no part of a text for this long is given up.
constexpr int kIdleLimitMs = 30000;

struct Atoms {
    explicit Atoms(xcb_connection_t* c)
        : Atoms(XAtoms::atoms(c, {"CLIPBOARD", "TARGETS", "MULTIPLE", "TIMESTAMP", "INCR",
                                  XTextForm::kUtf8String, XTextForm::kText, XTextForm::kPlain,
                                  XTextForm::kPlainUtf8, XTextForm::kCompoundText, "CLIPBOARD_MANAGER",
                                  "SAVE_TARGETS", "_TOVAREL_SAVE_TARGETS"})) {}
    explicit Atoms(const std::vector<xcb_atom_t>& a)
        : clipboard(a[0]), targets(a[1]), multiple(a[2]), timestamp(a[3]), incr(a[4]), utf8(a[5]), text(a[6]),
          plain(a[7]), plainUtf8(a[8]), compoundText(a[9]), manager(a[10]), saveTargets(a[11]), saved(a[12]) {}
    xcb_atom_t clipboard, targets, multiple, timestamp, incr, utf8, text, plain, plainUtf8, compoundText;
    // The clipboard manager's selection, the form that asks it to save the clipboard, and the
    // property its answer names.
    xcb_atom_t manager, saveTargets, saved;
    // The forms a target may be answered in, the first had in the order of answer() going; none
    // for a target that is no text.
    Forms formsOf(xcb_atom_t a) const {
        if (a == utf8 || a == plain || a == plainUtf8) return Form::Utf8;
        if (a == XCB_ATOM_STRING) return Form::Latin1;
        if (a == compoundText) return Form::CompoundText;
        if (a == text) return Form::CompoundText | Form::Latin1;
        return {};
    }
    // The forms made at once for a request of `a`: those it may be answered in, but TEXT's STRING,
    // which is made only where no COMPOUND_TEXT can be had (it would not be sent beside it).
    Forms madeFor(xcb_atom_t a) const { return a == text ? Forms(Form::CompoundText) : formsOf(a); }
    // The type a form is sent as, for a request of `target`.
    xcb_atom_t typeOf(Form form, xcb_atom_t target) const {
        switch (form) {
        case Form::Utf8:
            return target;
        case Form::Latin1:
            return XCB_ATOM_STRING;
        case Form::CompoundText:
            return compoundText;
        }
        return target;
    }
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
// deleted the last (the announcement first, while nothing is sent).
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

    Transport(xcb_connection_t* own, xcb_atom_t clipboard, xcb_atom_t timestamp, xcb_atom_t dragSelection)
        : own_(own), atoms_(own), clipboard_(clipboard), timestamp_(timestamp), dragSelection_(dragSelection),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        const uint32_t maxRequest = xcb_get_maximum_request_length(own_);
        mostPerRequest_ = qsizetype(maxRequest) * 4 - 64;
        QCoreApplication::instance()->installNativeEventFilter(this);
        // A program without the application's end (finish) leaves the selections to Qt at its end:
        // Qt answers from then on.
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
        // Qt knows the time it took the selection at.
        if (request->target == timestamp_) return false;
        QMimeData* data = nullptr;
        if (request->selection == dragSelection_) {
            // Qt owns the drag's selection from the first drag on and keeps it: a request is the
            // target's of the last drag, which may have ended (it asks after the drop).
            if (!drag_) return false;
            data = drag_.data();
        } else {
            QClipboard::Mode mode;
            if (request->selection == XCB_ATOM_PRIMARY)
                mode = QClipboard::Selection;
            else if (request->selection == clipboard_)
                mode = QClipboard::Clipboard;
            else
                return false;
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (!holdsOffer(clipboard, mode)) return false;
            data = const_cast<QMimeData*>(clipboard->mimeData(mode));
        }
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

    // The window's thread: see XSelectionOwner::offerDrag.
    void offerDrag(QMimeData* data) { drag_ = dynamic_cast<Offer*>(data) ? data : nullptr; }

    // The window's thread, at the program's end: see XSelectionOwner::finish.
    void finishAtEnd(LongWork::Host& host) {
        finishing_ = true;
        QClipboard* clipboard = QGuiApplication::clipboard();
        const bool clipboardOffered = holdsOffer(clipboard, QClipboard::Clipboard);
        const bool primaryOffered = holdsOffer(clipboard, QClipboard::Selection);
        {
            const std::lock_guard lock(mutex_);
            handOverAsked_ = clipboardOffered;
        }
        wake();
        waitForTransport([this] { return !handOverAsked_ && !working_; });
        if (!settled()) {
            // No window of the program is left to take Escape: the progress window takes it.
            const LongWork::Scope work(host, PasteLocalized::kWorkHandingOver(), true, 0,
                                       LongWork::Escape::Cancels);
            while (!work.cancelled() && !settled()) {
                makeWaiting();
                LongWork::whileWaiting();
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
        {
            const std::lock_guard lock(mutex_);
            stopAsked_ = true;
        }
        wake();
        waitForTransport([this] { return stopped_; });
        taking_ = false;
        toMake_.clear();
        offers_.clear();
        drag_.clear();
        if (clipboardOffered && holdsOffer(clipboard, QClipboard::Clipboard))
            clipboard->clear(QClipboard::Clipboard);
        if (primaryOffered && holdsOffer(clipboard, QClipboard::Selection))
            clipboard->clear(QClipboard::Selection);
    }

private:
    // ---- The window's thread ----

    static bool holdsOffer(QClipboard* clipboard, QClipboard::Mode mode) {
        if (!clipboard ||
            !(mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
            return false;
        return dynamic_cast<const Offer*>(clipboard->mimeData(mode)) != nullptr;
    }

    // The texts of the offer a request was taken for, made once no long work runs; at the
    // program's end, from its own wait. With `text` (the request asks for TEXT), Latin-1 is made
    // too where no COMPOUND_TEXT could be had.
    void makeTexts(quint64 id, Forms forms, bool text) {
        if (finishing_) {
            toMake_.push_back({id, forms, text});
            return;
        }
        LongWork::whenIdle(this, [this, id, forms, text] { makeNow(id, forms, text); });
    }
    void makeNow(quint64 id, Forms forms, bool text) {
        Texts texts;
        const auto found = offers_.find(id);
        if (found != offers_.end()) {
            if (auto* offer = dynamic_cast<Offer*>(found->second.data())) texts = offer->textsFor(forms);
            const bool latin1ForText = text && texts.offered && !forms.testFlag(Form::Latin1) &&
                                       !texts.bytes.count(Form::CompoundText);
            // (The making may have let the offer go.)
            if (auto* offer = dynamic_cast<Offer*>(found->second.data()); offer && latin1ForText) {
                Texts latin1 = offer->textsFor(Form::Latin1);
                if (const auto bytes = latin1.bytes.find(Form::Latin1); bytes != latin1.bytes.end())
                    texts.bytes[Form::Latin1] = std::move(bytes->second);
            }
            offers_.erase(found);
        }
        {
            const std::lock_guard lock(mutex_);
            made_.emplace_back(id, std::move(texts));
        }
        wake();
    }
    // Those asked for meanwhile (the making pumps the events that ask for more: they wait here
    // for the next call).
    void makeWaiting() {
        std::vector<ToMake> waiting;
        waiting.swap(toMake_);
        for (const ToMake& m : waiting)
            makeNow(m.id, m.forms, m.text);
    }
    void forget(quint64 id) { offers_.erase(id); }

    // Whether everything taken has been answered and sent (or given up), and no hand-over waits.
    bool settled() {
        const std::lock_guard lock(mutex_);
        return dead_.load() || (toMake_.empty() && incoming_.empty() && made_.empty() && !handOverAsked_ &&
                                !working_ && !busy_);
    }

    // Until the transport's thread has done what it was asked: it waits for nothing but the X
    // server, so the limit is a safety net only.
    template <class Done> void waitForTransport(Done done) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(kIdleLimitMs),
                          [&] { return dead_.load() || done(); });
    }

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
            bool handOver = false, stop = false;
            {
                const std::lock_guard lock(mutex_);
                incoming.swap(incoming_);
                made.swap(made_);
                handOver = std::exchange(handOverAsked_, false);
                stop = std::exchange(stopAsked_, false);
                working_ = true;
            }
            for (auto& [id, request] : incoming)
                begin(id, request);
            for (auto& [id, texts] : made)
                finish(id, texts);
            if (handOver) startHandOver();
            giveUpIdle();
            if (stop) giveUpAll();
            xcb_flush(own_);
            {
                const std::lock_guard lock(mutex_);
                working_ = false;
                busy_ = !jobs_.empty() || !transfers_.empty() || handOverWindow_ != XCB_NONE;
                stopped_ = stopped_ || stop;
            }
            changed_.notify_all();
            // What the replies read meanwhile brought.
            if (xcb_generic_event_t* event = xcb_poll_for_queued_event(own_)) {
                handle(event);
                std::free(event);
                continue;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
            ::poll(fds, 2, transfers_.empty() && handOverWindow_ == XCB_NONE ? -1 : 1000);
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
            }
        }
        // The connection broke: Qt answers from now on.
        {
            const std::lock_guard lock(mutex_);
            dead_ = true;
        }
        changed_.notify_all();
    }

    // A request taken: the forms it asks for are read (a MULTIPLE request's list, whatever its
    // length, within the memory available), and the window's thread is asked for their texts.
    void begin(quint64 id, const Request& request) {
        lastActivity_ = Clock::now();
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
        Forms forms;
        bool text = false;
        for (const auto& [target, into] : job.pairs) {
            forms |= atoms_.madeFor(target);
            text = text || target == atoms_.text;
        }
        // A requestor that goes while its texts are made is forgotten at once; one that went already
        // is forgotten now.
        if (!watch(request.requestor, true)) {
            QMetaObject::invokeMethod(
                this, [this, id] { forget(id); }, Qt::QueuedConnection);
            return;
        }
        jobs_.emplace(id, std::move(job));
        QMetaObject::invokeMethod(
            this, [this, id, forms, text] { makeTexts(id, forms, text); }, Qt::QueuedConnection);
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
        lastActivity_ = Clock::now();
        const Request& r = job.request;
        // (A text sent in parts keeps the requestor watched: send() watches it once more.)
        const Unwatch unwatchAfter{*this, r.requestor};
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
                forms = {atoms_.plain, atoms_.utf8, XCB_ATOM_STRING, atoms_.text, atoms_.plainUtf8,
                         atoms_.compoundText};
            forms.insert(forms.end(), {atoms_.targets, atoms_.multiple, atoms_.timestamp});
            writeProperty(window, into, XCB_ATOM_ATOM, 32, forms.data(), forms.size() * 4);
            return true;
        }
        if (inMultiple && target == atoms_.multiple) return false;
        const Forms forms = atoms_.formsOf(target);
        if (!forms || !texts.offered) return false;
        // The first form had of those the target may be answered in, sent as the type it is (the
        // type the requestor learns), whichever name it was asked by.
        for (const Form form : {Form::Utf8, Form::CompoundText, Form::Latin1}) {
            if (!forms.testFlag(form)) continue;
            const auto bytes = texts.bytes.find(form);
            if (bytes == texts.bytes.end()) continue;
            send(window, into, atoms_.typeOf(form, target), bytes->second);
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

    // Watches the window's property changes and its end. `checked`: false when the window has gone
    // already (a round trip).
    bool watch(xcb_window_t window, bool checked = false) {
        if (watched_[window]++ > 0) return true;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (!checked) {
            xcb_change_window_attributes(own_, window, XCB_CW_EVENT_MASK, &events);
            return true;
        }
        xcb_generic_error_t* error = xcb_request_check(
            own_, xcb_change_window_attributes_checked(own_, window, XCB_CW_EVENT_MASK, &events));
        if (!error) return true;
        std::free(error);
        watched_.erase(window);
        return false;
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
    struct Unwatch {
        Transport& transport;
        xcb_window_t window;
        ~Unwatch() { transport.unwatch(window); }
    };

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
            // A requestor or the clipboard manager went (it ended, or was killed): what it asked
            // for ends at once.
            const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            std::erase_if(transfers_, [&](const Transfer& t) { return t.window == window; });
            std::erase_if(jobs_, [&](const auto& job) { return job.second.request.requestor == window; });
            unwatch(window, true);
            if (window == managerWindow_ && handOverWindow_ != XCB_NONE) endHandOver();
            return;
        }
        case XCB_SELECTION_NOTIFY:
            // The clipboard manager's answer: it has saved what it could, or refused.
            if (reinterpret_cast<const xcb_selection_notify_event_t*>(event)->requestor == handOverWindow_ &&
                handOverWindow_ != XCB_NONE)
                endHandOver();
            return;
        default:
            return; // (an error about a window that went meanwhile, among others)
        }
    }

    // A clipboard manager, where one runs, is asked to save the clipboard: it asks for the forms
    // it saves as any requestor does, and answers once it has them.
    void startHandOver() {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(own_, xcb_get_selection_owner(own_, atoms_.manager), nullptr);
        const xcb_window_t manager = owner ? owner->owner : xcb_window_t(XCB_NONE);
        std::free(owner);
        if (manager == XCB_NONE) return;
        // A manager that goes before it answers ends the hand-over at once. One that went already
        // is no owner when the request below arrives: the server answers it with a refusal.
        managerWindow_ = manager;
        watch(manager);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own_)).data;
        handOverWindow_ = xcb_generate_id(own_);
        xcb_create_window(own_, 0, handOverWindow_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // No list of forms in the property: the manager saves every form the clipboard offers.
        xcb_convert_selection(own_, handOverWindow_, atoms_.manager, atoms_.saveTargets, atoms_.saved,
                              XCB_CURRENT_TIME);
        lastActivity_ = Clock::now();
    }
    void endHandOver() {
        xcb_destroy_window(own_, handOverWindow_);
        handOverWindow_ = XCB_NONE;
        unwatch(std::exchange(managerWindow_, XCB_NONE));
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
        transfer->lastProgress = lastActivity_ = Clock::now();
    }

    // A requestor that has taken nothing for a while is given up; so is a clipboard manager that
    // asks for nothing more and does not answer.
    void giveUpIdle() {
        const Clock::time_point now = Clock::now();
        const auto limit = std::chrono::milliseconds(kIdleLimitMs);
        for (auto t = transfers_.begin(); t != transfers_.end();)
            t = now - t->lastProgress < limit ? t + 1 : giveUp(t);
        if (handOverWindow_ != XCB_NONE && jobs_.empty() && now - lastActivity_ >= limit) endHandOver();
    }

    // The program's end: what has not ended is given up.
    void giveUpAll() {
        // A request whose texts were not made is refused.
        for (const auto& [id, job] : jobs_) {
            notify(job.request, XCB_ATOM_NONE);
            unwatch(job.request.requestor);
        }
        jobs_.clear();
        while (!transfers_.empty())
            giveUp(transfers_.begin());
        if (handOverWindow_ != XCB_NONE) endHandOver();
    }

    // A text announced but not yet taken is withdrawn: the requestor finds nothing where it looks
    // and knows the transfer failed. One taken in part cannot be called off (a part deleted would
    // read as the text's end): its requestor waits for a part that never comes, or gives up itself.
    std::vector<Transfer>::iterator giveUp(std::vector<Transfer>::iterator t) {
        if (t->sent == 0) xcb_delete_property(own_, t->window, t->property);
        const xcb_window_t window = t->window;
        const auto next = transfers_.erase(t);
        unwatch(window);
        return next;
    }

    xcb_connection_t* own_;
    const Atoms atoms_;
    // As Qt's connection knows them (the same atoms).
    const xcb_atom_t clipboard_, timestamp_, dragSelection_;
    const int wake_;
    qsizetype mostPerRequest_ = 0;
    QThread* thread_ = nullptr;
    std::atomic<bool> dead_{false};
    bool taking_ = true;

    // The window's thread's.
    struct ToMake {
        quint64 id;
        Forms forms;
        bool text;
    };
    quint64 lastId_ = 0;
    std::map<quint64, QPointer<QMimeData>> offers_;
    QPointer<QMimeData> drag_; // the data of the program's last drag while it lives
    bool finishing_ = false;
    std::vector<ToMake> toMake_;

    // Between the two.
    std::mutex mutex_;
    std::condition_variable changed_; // the transport's thread has gone round once more
    std::deque<std::pair<quint64, Request>> incoming_;
    std::deque<std::pair<quint64, Texts>> made_;
    bool handOverAsked_ = false, stopAsked_ = false;
    bool working_ = false; // the transport's thread is at what it took
    bool busy_ = false;    // it has requests, transfers or a hand-over in progress
    bool stopped_ = false;

    // The transport's thread's.
    std::map<quint64, Job> jobs_;
    std::vector<Transfer> transfers_;
    std::map<xcb_window_t, int> watched_;
    xcb_window_t handOverWindow_ = XCB_NONE; // the requestor of the hand-over while it runs
    xcb_window_t managerWindow_ = XCB_NONE;  // the clipboard manager's window meanwhile
    Clock::time_point lastActivity_;         // a request, an answer or a part sent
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
        const std::vector<xcb_atom_t> atoms = XAtoms::atoms(qt, {"CLIPBOARD", "TIMESTAMP", "XdndSelection"});
        Transport::instance = new Transport(own, atoms[0], atoms[1], atoms[2]);
        return true;
    }();
    static_cast<void>(started);
}

void offerDrag(QMimeData* data) {
    if (dynamic_cast<Offer*>(data)) start();
    if (Transport::instance && Transport::instance->alive()) Transport::instance->offerDrag(data);
}

void finish(LongWork::Host& host) {
    if (Transport::instance && Transport::instance->alive()) Transport::instance->finishAtEnd(host);
}

} // namespace XSelectionOwner
