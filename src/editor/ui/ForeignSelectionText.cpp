// Another program's text, read as UTF-8 bytes and decoded by the program itself.
#include "editor/ui/ForeignSelectionText.h"

#include "editor/ui/TextViewLocalized.h"
#include "fileio/Codecs.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace ForeignSelectionText {

namespace {

// What another program offers as UTF-8 bytes by name, which Qt hands over as they are.
constexpr QLatin1String kPlainUtf8("text/plain;charset=utf-8");

// From this many bytes, reading and decoding the text is long work: it runs beside the window's
// thread, which shows that the program is busy.
constexpr qint64 kLargeText = qint64(1) << 20;
// The property is read in parts of this many bytes at most.
constexpr uint32_t kPartBytes = uint32_t(1) << 20;
// How long the owner may take to answer, and to send each part of a text sent in parts: the time
// Qt's own clipboard waits.
constexpr int kAnswerMs = 5000;

std::atomic<qint64> decoded{0};
std::function<Answer(QClipboard::Mode)>& answerForTesting() {
    static std::function<Answer(QClipboard::Mode)> answer;
    return answer;
}

// Asks the owner of a selection for its text (UTF8_STRING, or STRING, which is Latin-1) on a
// connection of this program's own, so that neither Qt's event handling nor its conversion of the
// text takes part: first whether it gives them and how many (ask), then the bytes (take), which may
// run on another thread than the asking.
class X11Reader {
public:
    explicit X11Reader(QClipboard::Mode mode) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (!screen) return;
        window_ = xcb_generate_id(connection_);
        // The owner's parts come as changes of the window's property.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        selection_ = mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : atomNamed("CLIPBOARD");
        utf8_ = atomNamed("UTF8_STRING");
        incr_ = atomNamed("INCR");
        property_ = atomNamed("TOVAREL_PASTE");
        usable_ = selection_ && utf8_ && incr_ && property_;
    }
    ~X11Reader() { xcb_disconnect(connection_); }
    X11Reader(const X11Reader&) = delete;
    X11Reader& operator=(const X11Reader&) = delete;

    // Asks for the bytes: NotOffered where the owner refuses them (or there is no X server to ask),
    // DidNotArrive when it does not answer in time, else Bytes (none taken yet: see size).
    Answer::Kind ask(bool latin1) {
        if (!usable_) return Answer::Kind::NotOffered;
        xcb_convert_selection(connection_, window_, selection_, latin1 ? xcb_atom_t(XCB_ATOM_STRING) : utf8_,
                              property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const QDeadlineTimer deadline(kAnswerMs);
        for (;;) {
            xcb_generic_event_t* event = nextEvent(deadline);
            if (!event) return Answer::Kind::DidNotArrive;
            const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
            const xcb_atom_t property = answer
                                            ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property
                                            : xcb_atom_t(XCB_ATOM_NONE);
            std::free(event);
            if (!answer) continue; // (the owner setting the property, before it answers)
            if (property == XCB_ATOM_NONE) return Answer::Kind::NotOffered;
            break;
        }
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        if (!reply) return Answer::Kind::DidNotArrive;
        const xcb_atom_t type = reply->type;
        const uint8_t format = reply->format;
        const qint64 length = xcb_get_property_value_length(reply);
        qint64 size = qint64(reply->bytes_after) + length;
        if (type == incr_ && format == 32 && length >= 4)
            size = *static_cast<const uint32_t*>(xcb_get_property_value(reply)); // at least this many
        std::free(reply);
        if (type == XCB_ATOM_NONE) return Answer::Kind::NotOffered; // named a property, set none
        inParts_ = type == incr_;
        if (!inParts_ && format != 8) return Answer::Kind::NotOffered;
        // An owner may answer with another form than the one asked for (xclip gives the one it
        // was started with): the bytes are read as what their type says.
        latin1_ = inParts_ ? latin1 : type == XCB_ATOM_STRING;
        size_ = size;
        return Answer::Kind::Bytes;
    }
    // After ask(): the size of the bytes, or the least they will be when they come in parts.
    qint64 size() const { return size_; }
    bool inParts() const { return inParts_; }
    // After ask(): whether the bytes are Latin-1 (STRING) rather than UTF-8.
    bool latin1() const { return latin1_; }

    // Takes the bytes, checking their size against the memory bound before they are held: nullopt
    // when the owner stopped sending them. Throws TooLarge past the bound.
    std::optional<QByteArray> take() {
        QByteArray bytes;
        if (!inParts_) {
            MemoryBound::checkUnits(size_); // what they will decode to, at most
            bytes.reserve(size_);
            while (bytes.size() < size_) {
                const std::optional<QByteArray> part = property(false, bytes.size(), kPartBytes);
                if (!part || part->isEmpty()) return std::nullopt;
                bytes += *part;
            }
            xcb_delete_property(connection_, window_, property_);
            xcb_flush(connection_);
            return bytes;
        }
        // Deleting the announcement asks for the first part; each part taken (deleted) asks for the
        // next, until an empty one ends them.
        MemoryBound::checkUnits(size_);
        bytes.reserve(size_);
        xcb_delete_property(connection_, window_, property_);
        xcb_flush(connection_);
        for (;;) {
            const QDeadlineTimer deadline(kAnswerMs);
            bool changed = false;
            while (!changed) {
                xcb_generic_event_t* event = nextEvent(deadline);
                if (!event) return std::nullopt;
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                    changed = change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE;
                }
                std::free(event);
            }
            // A part larger than the parts read is taken in as many reads; the last one deletes it.
            QByteArray part;
            for (;;) {
                std::optional<QByteArray> piece = property(false, part.size(), kPartBytes);
                if (!piece) return std::nullopt;
                MemoryBound::checkUnits(bytes.size() + part.size() + piece->size());
                part += *piece;
                if (piece->size() < qsizetype(kPartBytes)) break;
            }
            xcb_delete_property(connection_, window_, property_);
            xcb_flush(connection_);
            if (part.isEmpty()) return bytes;
            bytes += part;
        }
    }

private:
    xcb_atom_t atomNamed(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    // The next event of the connection, or null when none came before the deadline.
    xcb_generic_event_t* nextEvent(const QDeadlineTimer& deadline) {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
            if (xcb_connection_has_error(connection_)) return nullptr;
            pollfd socket{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const qint64 left = deadline.remainingTime();
            if (left == 0 || ::poll(&socket, 1, int(left)) <= 0) return nullptr;
        }
    }
    // `length` bytes of the property from `offset` (a multiple of four), fewer at its end.
    std::optional<QByteArray> property(bool remove, qint64 offset, uint32_t length) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, remove, window_, property_, XCB_GET_PROPERTY_TYPE_ANY,
                             uint32_t(offset / 4), length / 4),
            nullptr);
        if (!reply) return std::nullopt;
        std::optional<QByteArray> bytes;
        if (reply->format == 8 || reply->type == XCB_ATOM_NONE)
            bytes.emplace(static_cast<const char*>(xcb_get_property_value(reply)),
                          xcb_get_property_value_length(reply));
        std::free(reply);
        return bytes;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t selection_ = 0, utf8_ = 0, incr_ = 0, property_ = 0;
    bool usable_ = false;
    bool inParts_ = false;
    bool latin1_ = false;
    qint64 size_ = 0;
};

// Runs `step` beside the window's thread inside long work shown by `host` when `large`, else here.
template <class Step> void maybeLong(bool large, LongWork::Host& host, qint64 size, Step&& step) {
    if (large && !LongWork::current()) {
        const LongWork::Scope work(host, TextViewLocalized::kWorkPasting(), false, qsizetype(size));
        step();
    } else {
        step();
    }
}

// The text of UTF-8 bytes, decoded by the program's own decoder once the memory bound has taken
// their size; bytes that are not well formed are read as Qt reads them (a replacement character
// for each fault).
QString decode(const QByteArray& bytes) {
    MemoryBound::checkUnits(bytes.size()); // at most a unit a byte
    MemoryBound::ensureAvailable(bytes.size() * qint64(sizeof(char16_t)));
    QString text;
    LongWork::besidePainting([&] {
        if (std::optional<QString> decodedText = Codecs::decodeUTF8(bytes))
            text = *std::move(decodedText);
        else
            text = QString::fromUtf8(bytes);
    });
    decoded += bytes.size();
    return text;
}

// The text of Latin-1 bytes (STRING), a unit a byte, as Qt reads them.
QString decodeLatin1(const QByteArray& bytes) {
    MemoryBound::checkUnits(bytes.size());
    MemoryBound::ensureAvailable(bytes.size() * qint64(sizeof(char16_t)));
    QString text;
    LongWork::besidePainting([&] { text = QString::fromLatin1(bytes); });
    decoded += bytes.size();
    return text;
}

// The text of the selection `mode` read from the X server as UTF8_STRING, else as Latin-1 STRING
// (or the tests' answer): NotOffered when it must be read otherwise.
std::pair<Answer::Kind, QString> utf8StringText(QClipboard::Mode mode, LongWork::Host& host) {
    QByteArray bytes;
    bool latin1 = false;
    if (const auto& answer = answerForTesting()) {
        Answer given = answer(mode);
        if (given.kind != Answer::Kind::Bytes) return {given.kind, {}};
        bytes = std::move(given.bytes);
        latin1 = given.latin1;
    } else {
        // The program's own offers (a text set by one of its panels) are read as they are: asking
        // the X server for them would wait for this very thread.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            (mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
            return {Answer::Kind::NotOffered, {}};
        X11Reader reader(mode);
        Answer::Kind asked = reader.ask(false);
        // An owner of the older kind gives its text as Latin-1 only.
        if (asked == Answer::Kind::NotOffered) asked = reader.ask(true);
        if (asked != Answer::Kind::Bytes) return {asked, {}};
        latin1 = reader.latin1();
        bool arrived = false;
        QString text;
        maybeLong(reader.inParts() || reader.size() >= kLargeText, host, reader.size(), [&] {
            // The bytes and, after them, their text take this much at once.
            MemoryBound::ensureAvailable(reader.size());
            LongWork::besidePainting([&] {
                std::optional<QByteArray> taken = reader.take();
                arrived = taken.has_value();
                if (arrived) bytes = *std::move(taken);
            });
            if (!arrived) return;
            // A C string's end, which Qt drops too, is no part of the text.
            if (bytes.endsWith('\0')) bytes.chop(1);
            text = latin1 ? decodeLatin1(bytes) : decode(bytes);
        });
        return {arrived ? Answer::Kind::Bytes : Answer::Kind::DidNotArrive, std::move(text)};
    }
    if (bytes.endsWith('\0')) bytes.chop(1);
    QString text;
    maybeLong(bytes.size() >= kLargeText, host, bytes.size(),
              [&] { text = latin1 ? decodeLatin1(bytes) : decode(bytes); });
    return {Answer::Kind::Bytes, std::move(text)};
}

} // namespace

std::optional<QString> read(const QMimeData& data, QClipboard::Mode mode, LongWork::Host& host) {
    // Reading waits for the owner without letting the program run, a large text for seconds as it
    // comes in parts: the busy cursor says so meanwhile.
    struct BusyWhileReading {
        BusyWhileReading() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyWhileReading() { QGuiApplication::restoreOverrideCursor(); }
        BusyWhileReading(const BusyWhileReading&) = delete;
        BusyWhileReading& operator=(const BusyWhileReading&) = delete;
    } busy;
    if (data.hasFormat(kPlainUtf8)) {
        const QByteArray bytes = data.data(kPlainUtf8);
        if (!bytes.isEmpty()) {
            QString text;
            maybeLong(bytes.size() >= kLargeText, host, bytes.size(), [&] { text = decode(bytes); });
            return text;
        }
    }
    auto [kind, text] = utf8StringText(mode, host);
    if (kind == Answer::Kind::DidNotArrive) return std::nullopt;
    if (kind == Answer::Kind::NotOffered) {
        // Offered in neither form (COMPOUND_TEXT only), or no X server to ask: Qt reads the text.
        text = data.text();
        MemoryBound::checkUnits(text.size());
    }
    if (text.isEmpty()) return std::nullopt;
    return std::move(text);
}

qint64 bytesDecoded() {
    return decoded.load();
}

void setX11AnswerForTesting(std::function<Answer(QClipboard::Mode)> answer) {
    answerForTesting() = std::move(answer);
}

} // namespace ForeignSelectionText
