// Another program's selection read on a connection of the program's own, as long work.
#include "clipboard/ui/XSelectionReader.h"

#include "clipboard/XTextForm.h"
#include "shared/ui/QtXDisplay.h"
#include "shared/ui/XAtoms.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace XSelectionReader {

namespace {

int g_answerMs = kAnswerMs;
int g_wholeMs = kWholeMs;

// The property is read in pieces of this many bytes at most.
constexpr uint32_t kPieceBytes = uint32_t(1) << 20;
// How long a wait for the owner looks at the socket before it lets the long work repaint and take
// a click on Cancel.
constexpr int kLookMs = 20;

// The milliseconds left before `deadline` (a deadline that never comes has all the time there is).
qint64 msLeft(const QDeadlineTimer& deadline) {
    return deadline.isForever() ? std::numeric_limits<qint64>::max() : deadline.remainingTime();
}

template <class Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <class Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// What one conversion of the selection gave.
struct Got {
    enum class Kind { Data, Refused, NothingCame, Broken };
    Kind kind = Kind::Refused;
    xcb_atom_t type = XCB_ATOM_NONE; // the property's, or the first part's
    uint8_t format = 0;
    QByteArray bytes;
    bool tooLarge = false; // passed the bound: read to its end and dropped
    bool mixed = false;    // parts of other types or formats than the first: dropped
};

// The connection, its window and the conversions on it.
class Transfer {
public:
    Transfer(const char* selectionName, const QDeadlineTimer& whole) : whole_(whole) {
        connection_ = QtXDisplay::connect();
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (!screen) return;
        window_ = xcb_generate_id(connection_);
        // The owner's parts come as changes of the window's property.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        const std::vector<xcb_atom_t> found =
            XAtoms::atoms(connection_, {selectionName, "TARGETS", "INCR", XTextForm::kUtf8String,
                                        XTextForm::kPlainUtf8, XTextForm::kCompoundText, XTextForm::kText,
                                        "TOVAREL_PASTE", XTextForm::kPlain, "XdndTypeList"});
        selection = found[0];
        targets = found[1];
        incr_ = found[2];
        utf8String = found[3];
        plainUtf8 = found[4];
        compoundText = found[5];
        text = found[6];
        property_ = found[7];
        plain = found[8];
        typeList_ = found[9];
        usable_ =
            std::none_of(found.begin(), found.end(), [](xcb_atom_t atom) { return atom == XCB_ATOM_NONE; });
    }
    ~Transfer() { xcb_disconnect(connection_); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool usable() const { return usable_; }

    bool hasOwner() {
        const auto reply = owned(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        if (!reply || reply->owner == XCB_WINDOW_NONE) return false;
        owner_ = reply->owner;
        return true;
    }

    // From now on, the end of the owner's window ends the wait for its answer or its next part as
    // one that did not come: an owner whose window went answers nothing more. Only for a drop's
    // selection: a clipboard's owner that ends may leave its text to a clipboard manager, which
    // then answers in its place.
    void endWhenTheOwnerGoes() {
        watchingOwner_ = true;
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection_);
    }

    // Asks the owner for the selection as `target` and takes what it sends, in one piece or in
    // parts, by `deadline` (and the whole reading's end). `bound` is told how many bytes would be
    // held and throws TooLarge past the bound.
    Got convert(xcb_atom_t target, const std::function<void(qint64)>& bound, const QDeadlineTimer& deadline) {
        deadline_ = deadline;
        xcb_delete_property(connection_, window_, property_);
        xcb_convert_selection(connection_, window_, selection, target, property_, time_);
        xcb_flush(connection_);
        Got got;
        const QDeadlineTimer answer(g_answerMs);
        for (;;) {
            xcb_generic_event_t* event = nextEvent(answer);
            if (!event) {
                got.kind = Got::Kind::NothingCame;
                return got;
            }
            const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const xcb_atom_t property = notify
                                            ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property
                                            : xcb_atom_t(XCB_ATOM_NONE);
            std::free(event);
            if (!notify) continue;                     // (the owner setting the property, before it answers)
            if (property == XCB_ATOM_NONE) return got; // refused
            break;
        }
        const Header header = headerOf();
        if (!header.ok) {
            got.kind = Got::Kind::Broken;
            return got;
        }
        if (header.type == XCB_ATOM_NONE) return got; // named a property, set none
        got.kind = Got::Kind::Data;
        if (header.type != incr_) {
            got.type = header.type;
            got.format = header.format;
            try {
                bound(header.size);
                if (!readInto(got.bytes, header.size)) got.kind = Got::Kind::Broken;
            } catch (const MemoryBound::TooLarge&) {
                got.bytes = QByteArray();
                got.tooLarge = true;
            }
            deleteProperty();
            return got;
        }
        takeParts(got, header, bound);
        return got;
    }

    // A drop's selection is asked for at the drop's time: a drag's source may hold the data of
    // more than one drop, and tells them apart by it.
    void askAt(xcb_timestamp_t time) { time_ = time; }

    // The forms a drag's source lists in its XdndTypeList; empty when it lists none there.
    std::vector<xcb_atom_t> typeList(xcb_window_t source) {
        const auto reply = owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, source, typeList_, XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!reply || reply->format != 32) return {};
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }

    xcb_atom_t selection = XCB_ATOM_NONE, targets = XCB_ATOM_NONE, utf8String = XCB_ATOM_NONE,
               plainUtf8 = XCB_ATOM_NONE, compoundText = XCB_ATOM_NONE, text = XCB_ATOM_NONE,
               plain = XCB_ATOM_NONE;

private:
    struct Header {
        bool ok = false;
        xcb_atom_t type = XCB_ATOM_NONE;
        uint8_t format = 0;
        qint64 size = 0;       // bytes
        uint32_t incrHint = 0; // INCR: at least this many bytes will come
    };

    // The property's type, format and size, without its bytes (but the four of an INCR's hint).
    Header headerOf() {
        const auto reply = owned(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        Header header;
        if (!reply) return header;
        header.ok = true;
        header.type = reply->type;
        header.format = reply->format;
        const qint64 length = xcb_get_property_value_length(reply.get());
        header.size = qint64(reply->bytes_after) + length;
        if (reply->type == incr_ && reply->format == 32 && length >= 4)
            header.incrHint = *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return header;
    }

    // Appends the property's `size` bytes to `bytes` (or reads them past, with a null `bytes`), in
    // pieces: false when the property went or changed meanwhile.
    bool readInto(QByteArray& bytes, qint64 size) {
        const qsizetype start = bytes.size();
        for (qint64 offset = 0; offset < size;) {
            const auto reply = owned(xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                                 uint32_t(offset / 4), kPieceBytes / 4),
                nullptr));
            if (!reply || reply->type == XCB_ATOM_NONE) return false;
            const qsizetype length = xcb_get_property_value_length(reply.get());
            if (length == 0) return false;
            bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
            offset += length;
        }
        return bytes.size() - start == size;
    }

    void deleteProperty() {
        xcb_delete_property(connection_, window_, property_);
        xcb_flush(connection_);
    }

    // The parts of a text sent in parts: deleting the announcement asks for the first part, each
    // part taken (deleted) for the next, until an empty one ends them. Each part is taken, also
    // those that are dropped, so that the owner comes to its end.
    void takeParts(Got& got, const Header& announced, const std::function<void(qint64)>& bound) {
        try {
            bound(announced.incrHint);
            got.bytes.reserve(announced.incrHint);
        } catch (const MemoryBound::TooLarge&) {
            got.tooLarge = true;
        }
        deleteProperty();
        bool first = true;
        for (;;) {
            if (!waitForPart()) {
                got.kind = Got::Kind::Broken;
                got.bytes = QByteArray();
                return;
            }
            const Header part = headerOf();
            if (!part.ok) {
                got.kind = Got::Kind::Broken;
                got.bytes = QByteArray();
                return;
            }
            if (part.size == 0) {
                deleteProperty();
                return; // the end
            }
            if (first) {
                got.type = part.type;
                got.format = part.format;
                first = false;
            } else if (part.type != got.type || part.format != got.format) {
                got.mixed = true;
            }
            if (got.tooLarge || got.mixed) {
                got.bytes = QByteArray();
            } else {
                try {
                    bound(got.bytes.size() + part.size);
                    if (!readInto(got.bytes, part.size)) {
                        got.kind = Got::Kind::Broken;
                        got.bytes = QByteArray();
                        return;
                    }
                } catch (const MemoryBound::TooLarge&) {
                    got.tooLarge = true;
                    got.bytes = QByteArray();
                }
            }
            deleteProperty();
        }
    }

    // Until the owner has put the next part in the property: false when it did not in time.
    bool waitForPart() {
        const QDeadlineTimer deadline(g_answerMs);
        for (;;) {
            xcb_generic_event_t* event = nextEvent(deadline);
            if (!event) return false;
            bool changed = false;
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                changed = change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE;
            }
            std::free(event);
            if (changed) return true;
        }
    }

    // Whether `event` tells that the owner's window is gone: destroyed, or gone already when its
    // events were asked for.
    bool ownerGone(const xcb_generic_event_t* event) const {
        if (!watchingOwner_) return false;
        if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY)
            return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == owner_;
        if (event->response_type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            return error->error_code == XCB_WINDOW && error->resource_id == owner_;
        }
        return false;
    }

    // The next event of the connection, or null when none came before `deadline` or the whole
    // reading's end, or when the owner's window went (it answers nothing more). Meanwhile the long
    // work repaints and takes a click on Cancel (which ends the reading with LongWork::Cancelled).
    xcb_generic_event_t* nextEvent(const QDeadlineTimer& deadline) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if (!ownerGone(event)) return event;
                std::free(event);
                return nullptr;
            }
            if (xcb_connection_has_error(connection_)) return nullptr;
            LongWork::whileWaiting();
            LongWork::poll();
            const qint64 left = std::min({msLeft(deadline), msLeft(whole_), msLeft(deadline_)});
            if (left <= 0) return nullptr;
            pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&socket, 1, int(std::min<qint64>(left, kLookMs)));
        }
    }

    const QDeadlineTimer& whole_;
    QDeadlineTimer deadline_; // the present conversion's
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_window_t owner_ = XCB_WINDOW_NONE; // the selection's owner
    bool watchingOwner_ = false;           // whose window's end ends the reading
    xcb_atom_t incr_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE, typeList_ = XCB_ATOM_NONE;
    xcb_timestamp_t time_ = XCB_CURRENT_TIME;
    bool usable_ = false;
};

bool lists(const QByteArray& atoms, xcb_atom_t wanted) {
    const auto* list = reinterpret_cast<const uint32_t*>(atoms.constData());
    return std::find(list, list + atoms.size() / 4, wanted) != list + atoms.size() / 4;
}

// The forms of text in the order they are asked for, each with whether the owner offers it.
// `text/plain` (a Qt program's UTF-8, a GTK program's ASCII) is asked of an owner that offers
// none of the others.
std::vector<xcb_atom_t> inOrder(const Transfer& transfer, const std::function<bool(xcb_atom_t)>& offers) {
    std::vector<xcb_atom_t> forms;
    // COMPOUND_TEXT before STRING: Latin-1 cannot hold every text, so an owner's STRING may be a
    // stand-in (question marks for Japanese).
    for (const xcb_atom_t form : {transfer.utf8String, transfer.plainUtf8, transfer.compoundText,
                                  xcb_atom_t(XCB_ATOM_STRING), transfer.text, transfer.plain})
        if (offers(form)) forms.push_back(form);
    return forms;
}

// What the bytes of `got`, asked for as `target`, are. An owner may answer with another form than
// the one asked for (xclip gives the one it was started with): the bytes are read as what their
// type says, and as what was asked for when their type is none of the text forms (TEXT's answer
// should name its own).
XTextForm::Form formOf(const Transfer& transfer, const Got& got, xcb_atom_t target) {
    for (const xcb_atom_t type : {got.type, target}) {
        if (type == transfer.utf8String || type == transfer.plainUtf8 || type == transfer.plain)
            return XTextForm::Form::Utf8;
        if (type == XCB_ATOM_STRING || type == transfer.text) return XTextForm::Form::Latin1;
        if (type == transfer.compoundText) return XTextForm::Form::CompoundText;
    }
    return XTextForm::Form::Utf8;
}

// The text in the first of `forms` the owner gives: a refusal asks for the next.
Read textIn(Transfer& transfer, const std::vector<xcb_atom_t>& forms) {
    Read read;
    read.kind = Read::Kind::Unusable;
    for (const xcb_atom_t target : forms) {
        // The text's bytes decode to at most as many units.
        Got got = transfer.convert(
            target, [](qint64 bytes) { MemoryBound::checkUnits(bytes); },
            QDeadlineTimer(QDeadlineTimer::Forever));
        if (got.tooLarge) throw MemoryBound::TooLarge();
        switch (got.kind) {
        case Got::Kind::Refused:
            continue;
        case Got::Kind::NothingCame:
            read.kind = Read::Kind::NothingCame;
            return read;
        case Got::Kind::Broken:
            read.kind = Read::Kind::Broken;
            return read;
        case Got::Kind::Data:
            break;
        }
        if (got.mixed || got.format != 8) {
            read.kind = Read::Kind::Broken;
            return read;
        }
        read.kind = Read::Kind::Bytes;
        read.form = formOf(transfer, got, target);
        read.bytes = std::move(got.bytes);
        return read;
    }
    return read;
}

// Another program's drop on X, as its XdndEnter and XdndDrop messages told it.
struct XdndDrop {
    xcb_window_t source = XCB_WINDOW_NONE; // the drag's window
    xcb_timestamp_t time = 0;              // the drop's (0: none given)
    // The forms the drag listed as it entered: three in the message at most, all of them in the
    // source's XdndTypeList when it has more (`moreTypes`).
    std::vector<xcb_atom_t> types;
    bool moreTypes = false;
};

// Reads the XdndEnter and XdndDrop messages in Qt's stream before Qt handles them: Qt hands the
// drop to its window while it handles the XdndDrop, so the drop seen last is the one under way.
// While a drop is taken (TakingADrop), every drag message is answered here instead of by Qt, as a
// refusal, and so are those of a drag that began meanwhile, until it leaves or drops.
class DropWatch final : public QAbstractNativeEventFilter {
public:
    explicit DropWatch(xcb_connection_t* c) : connection_(c) {
        const std::vector<xcb_atom_t> atoms = XAtoms::atoms(
            c, {"XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished"});
        enter_ = atoms[0];
        position_ = atoms[1];
        status_ = atoms[2];
        leave_ = atoms[3];
        drop_ = atoms[4];
        finished_ = atoms[5];
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (client->format != 32 || client->type == XCB_ATOM_NONE) return false;
        if (refuses(*client)) return true;
        const uint32_t* data = client->data.data32;
        if (client->type == enter_) {
            entered_ = XdndDrop{};
            entered_.source = data[0];
            entered_.moreTypes = (data[1] & 1) != 0;
            for (int i = 2; i < 5; ++i)
                if (data[i] != XCB_ATOM_NONE) entered_.types.push_back(data[i]);
            dropped_.reset();
        } else if (client->type == drop_) {
            XdndDrop drop = entered_.source == data[0] ? entered_ : XdndDrop{};
            drop.source = data[0];
            drop.time = data[2];
            dropped_ = std::move(drop);
        }
        return false;
    }

    const std::optional<XdndDrop>& dropped() const { return dropped_; }

    void beginTaking() { ++taking_; }
    void endTaking() { --taking_; }

private:
    // Answers a drag message itself while a drop is taken, or one of a drag refused so: true when
    // it did, and Qt is not to see the message.
    bool refuses(const xcb_client_message_event_t& client) {
        const xcb_atom_t type = client.type;
        if (type != enter_ && type != position_ && type != leave_ && type != drop_) return false;
        const xcb_window_t source = client.data.data32[0];
        const auto known = std::find(refused_.begin(), refused_.end(), source);
        if (taking_ == 0 && known == refused_.end()) return false;
        if (type == enter_ || type == position_) {
            if (known == refused_.end()) refused_.push_back(source);
            // Not taken, and asked again at its next move: no rectangle to keep still in.
            if (type == position_) answer(source, status_, {client.window, 0, 0, 0, XCB_ATOM_NONE});
        } else {
            if (known != refused_.end()) refused_.erase(known);
            if (type == drop_) answer(source, finished_, {client.window, 0, XCB_ATOM_NONE, 0, 0});
        }
        return true;
    }

    void answer(xcb_window_t source, xcb_atom_t type, std::initializer_list<uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = source;
        message.type = type;
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(connection_, 0, source, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    xcb_connection_t* const connection_;
    xcb_atom_t enter_ = XCB_ATOM_NONE, position_ = XCB_ATOM_NONE, status_ = XCB_ATOM_NONE,
               leave_ = XCB_ATOM_NONE, drop_ = XCB_ATOM_NONE, finished_ = XCB_ATOM_NONE;
    XdndDrop entered_;
    std::optional<XdndDrop> dropped_;
    int taking_ = 0;
    // The sources of the drags refused while a drop was taken, that have not ended yet.
    std::vector<xcb_window_t> refused_;
};

DropWatch* g_dropWatch = nullptr;

// The drag messages are watched from the application's start, before any window can take a drop.
void watchDrops() {
    if (g_dropWatch || !onX()) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    g_dropWatch = new DropWatch(x11->connection());
}
Q_COREAPP_STARTUP_FUNCTION(watchDrops)

// The drag's forms as Qt names them, for a drag whose own list was not seen: the four forms of
// plain text are one name there.
bool dragOffers(const QStringList& offered, const Transfer& transfer, xcb_atom_t form) {
    if (form == transfer.plainUtf8) return offered.contains(QLatin1String(XTextForm::kPlainUtf8));
    if (form == transfer.compoundText) return offered.contains(QLatin1String(XTextForm::kCompoundText));
    return offered.contains(QLatin1String(XTextForm::kPlain));
}

} // namespace

bool onX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

Read read(QClipboard::Mode mode) {
    Read read;
    if (!onX()) return read;
    const QDeadlineTimer whole(g_wholeMs);
    Transfer transfer(mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD", whole);
    if (!transfer.usable() || !transfer.hasOwner()) return read;

    // The list of forms: atoms, held within the bound as any text is, and whole within the time
    // of one answer (a few atoms, sent at once by any owner). One that does not come whole (or
    // would not fit) leaves nothing to ask for.
    const Got forms = transfer.convert(
        transfer.targets, [](qint64 bytes) { MemoryBound::check(bytes); }, QDeadlineTimer(g_answerMs));
    if (forms.kind == Got::Kind::NothingCame || forms.kind == Got::Kind::Broken || forms.tooLarge) {
        read.kind = Read::Kind::NothingCame;
        return read;
    }
    // An owner that gives no list may still give Latin-1.
    if (forms.kind != Got::Kind::Data || forms.format != 32 || forms.mixed)
        return textIn(transfer, {XCB_ATOM_STRING});
    return textIn(transfer, inOrder(transfer, [&](xcb_atom_t form) { return lists(forms.bytes, form); }));
}

Read readDrop(const QStringList& offered) {
    Read read;
    if (!onX()) return read;
    std::optional<XdndDrop> drop;
    if (g_dropWatch) drop = g_dropWatch->dropped();
    const QDeadlineTimer whole(g_wholeMs);
    Transfer transfer("XdndSelection", whole);
    if (!transfer.usable() || !transfer.hasOwner()) return read;
    // A drag's source that ends (a Qt program does when its text is too large to send) ends the
    // reading as its window goes, rather than at the time limit.
    transfer.endWhenTheOwnerGoes();
    if (!drop) {
        qWarning("XSelectionReader: no XdndDrop was seen for this drop; its text is asked for at the present "
                 "time");
        return textIn(transfer, inOrder(transfer, [&](xcb_atom_t form) {
                          return dragOffers(offered, transfer, form);
                      }));
    }
    if (drop->time != 0) transfer.askAt(drop->time);
    std::vector<xcb_atom_t> listed = drop->types;
    if (drop->moreTypes) {
        if (std::vector<xcb_atom_t> all = transfer.typeList(drop->source); !all.empty())
            listed = std::move(all);
    }
    return textIn(transfer, inOrder(transfer, [&](xcb_atom_t form) {
                      return std::find(listed.begin(), listed.end(), form) != listed.end();
                  }));
}

TakingADrop::TakingADrop() {
    if (g_dropWatch) g_dropWatch->beginTaking();
}

TakingADrop::~TakingADrop() {
    if (g_dropWatch) g_dropWatch->endTaking();
}

bool dropOffersText(const QStringList& offered) {
    for (const char* form : {XTextForm::kPlain, XTextForm::kPlainUtf8, XTextForm::kCompoundText})
        if (offered.contains(QLatin1String(form))) return true;
    return false;
}

void setTimeLimitsForTesting(int answerMs, int wholeMs) {
    g_answerMs = answerMs > 0 ? answerMs : kAnswerMs;
    g_wholeMs = wholeMs > 0 ? wholeMs : kWholeMs;
}

} // namespace XSelectionReader
