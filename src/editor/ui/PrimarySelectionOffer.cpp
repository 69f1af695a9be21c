// The offer of the selection to PRIMARY and the clipboard: the selected text, made when asked
// within the memory available.
#include "editor/ui/PrimarySelectionOffer.h"

#include "editor/TextModel.h"
#include "editor/ui/TextViewController.h"
#include "editor/ui/TextViewLocalized.h"
#include "fileio/Codecs.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr QLatin1String kPlainText("text/plain");
// What another program may ask for by name besides text/plain (which Qt also answers as
// UTF8_STRING): the same UTF-8 bytes.
constexpr QLatin1String kPlainUtf8("text/plain;charset=utf-8");

bool isTextFormat(const QString& mimeType) {
    return mimeType == kPlainText || mimeType == kPlainUtf8;
}

// The text is read and written in stretches of this many units: a stretch is copied only where it
// crosses the document's storage, and the window system is served between two.
constexpr qsizetype kStretch = qsizetype(1) << 20;
// From this many units, making the bytes is long work: the busy cursor shows.
constexpr qsizetype kLargeOffer = qsizetype(1) << 20;

// Calls `stretch` with the text of `range` in order, a stretch at a time, never parting a
// surrogate pair.
template <class F> void forEachStretch(const TextModel& model, TextRange range, F&& stretch) {
    QString scratch;
    qsizetype at = range.start;
    const qsizetype end = range.end();
    while (at < end) {
        qsizetype n = std::min(kStretch, end - at);
        if (at + n < end && n > 1 && model.at(at + n - 1).isHighSurrogate()) --n;
        stretch(model.textView(at, n, scratch));
        at += n;
    }
}

// The same for a text held whole.
template <class F> void forEachStretch(QStringView text, F&& stretch) {
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype n = std::min(kStretch, text.size() - at);
        if (at + n < text.size() && n > 1 && text[at + n - 1].isHighSurrogate()) --n;
        stretch(text.sliced(at, n));
        at += n;
    }
}

// The UTF-8 size of a stretch, a lone surrogate written as '?' as Qt writes it; `lone` tells
// whether there was one.
qint64 utf8Size(QStringView text, bool& lone) {
    qint64 bytes = 0;
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    for (; s < end; ++s) {
        const char16_t c = *s;
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (!QChar::isSurrogate(c)) {
            bytes += 3;
        } else if (QChar::isHighSurrogate(c) && s + 1 < end && QChar::isLowSurrogate(s[1])) {
            bytes += 4;
            ++s;
        } else {
            bytes += 1;
            lone = true;
        }
    }
    return bytes;
}

// Writes a stretch's UTF-8 at `out`, which has room for exactly its size; `scratch` takes what
// the writer writes past the end of a run.
char* writeStretch(QStringView text, bool lone, char* out, std::vector<uchar>& scratch) {
    auto writeRun = [&](QStringView run) {
        if (run.isEmpty()) return;
        scratch.resize(std::size_t(run.size()) * 3);
        const uchar* end = Codecs::writeUtf8(run, scratch.data());
        std::memcpy(out, scratch.data(), std::size_t(end - scratch.data()));
        out += end - scratch.data();
    };
    if (!lone) {
        writeRun(text);
        return out;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        writeRun(text.sliced(from, i - from));
        *out++ = '?';
        from = i + 1;
    }
    writeRun(text.sliced(from));
    return out;
}

// The UTF-8 bytes of a range of the text: their size is counted first, and checked against the
// memory available before they are made, in one piece of that size.
class Utf8Maker {
public:
    Utf8Maker(const TextModel& model, TextRange range) : model_(&model), range_(range) { count(); }
    explicit Utf8Maker(QStringView text) : text_(text), range_{0, text.size()} { count(); }
    // Whether the text holds a lone surrogate (written as '?').
    bool hasLoneSurrogate() const { return std::find(lone_.begin(), lone_.end(), true) != lone_.end(); }
    // What making them takes: the bytes, and the writer's room for a stretch.
    qint64 memoryNeeded() const { return size_ + 3 * std::min(kStretch, range_.length); }
    // Reads only the text: may run beside the window's thread while nothing else reads it.
    QByteArray make() const {
        QByteArray bytes(size_, Qt::Uninitialized);
        std::vector<uchar> scratch;
        char* out = bytes.data();
        std::size_t index = 0;
        each([&](QStringView text) {
            out = writeStretch(text, lone_[index++], out, scratch);
            LongWork::keepPainting();
        });
        return bytes;
    }

private:
    template <class F> void each(F&& stretch) const {
        if (model_)
            forEachStretch(*model_, range_, stretch);
        else
            forEachStretch(text_, stretch);
    }
    void count() {
        each([&](QStringView text) {
            bool any = false;
            size_ += utf8Size(text, any);
            lone_.push_back(any);
            LongWork::keepPainting();
        });
    }

    const TextModel* model_ = nullptr;
    QStringView text_;
    TextRange range_;
    qint64 size_ = 0;
    std::vector<char> lone_;
};

// Which form another program asks for while Qt answers its request. Qt sends the UTF-8 bytes as they
// are, but converts them on the window's thread, outside the memory bound, for a request of
// Latin-1 (STRING, TEXT): to a string and then to Latin-1. The filter sees each request before Qt
// answers it in the same call, so the offer knows which form it is asked in. A MULTIPLE request
// names several forms, which Qt answers one after the other in the order named, asking the offer
// for text/plain once for each form it makes from it: the filter reads the list and the offer
// takes its forms in that order.
class RequestedForm final : public QAbstractNativeEventFilter {
public:
    // Watches the requests from now on, where the program runs on X.
    static void watch() {
        static RequestedForm* const form = [] {
            auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            xcb_connection_t* c = x11 ? x11->connection() : nullptr;
            if (!c) return static_cast<RequestedForm*>(nullptr);
            auto* filter = new RequestedForm(c);
            QCoreApplication::instance()->installNativeEventFilter(filter);
            return filter;
        }();
        static_cast<void>(form);
    }
    // Whether the text/plain bytes asked now are for Latin-1: the form of a single request, or the
    // next text form of a MULTIPLE one.
    static bool latin1Asked() {
        if (!inMultiple_) return latin1Asked_;
        if (forms_.empty()) return false;
        const bool latin1 = forms_.front();
        forms_.pop_front();
        return latin1;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            forms_.clear();
            inMultiple_ = request->target == multipleTarget_;
            latin1Asked_ = isLatin1(request->target);
            if (inMultiple_ && request->property != XCB_ATOM_NONE)
                readForms(request->requestor, request->property);
        }
        return false;
    }

private:
    explicit RequestedForm(xcb_connection_t* c)
        : connection_(c), text_(atomNamed(c, "TEXT")), utf8_(atomNamed(c, "UTF8_STRING")),
          plain_(atomNamed(c, "text/plain")), multipleTarget_(atomNamed(c, "MULTIPLE")) {}
    static xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }
    bool isLatin1(xcb_atom_t target) const { return target == XCB_ATOM_STRING || target == text_; }
    // The forms a MULTIPLE request names (pairs of a form and a property), those Qt makes from
    // text/plain, in order: whether each is Latin-1.
    void readForms(xcb_window_t requestor, xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr);
        if (!reply) return;
        if (reply->format == 32) {
            const auto* pairs = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 8;
            for (int i = 0; i < count; ++i) {
                const xcb_atom_t target = pairs[2 * i], into = pairs[2 * i + 1];
                if (target == XCB_ATOM_NONE || into == XCB_ATOM_NONE) continue; // (Qt skips these)
                if (isLatin1(target) || target == utf8_ || target == plain_)
                    forms_.push_back(isLatin1(target));
            }
        }
        std::free(reply);
    }
    xcb_connection_t* connection_;
    xcb_atom_t text_, utf8_, plain_, multipleTarget_;
    static inline bool latin1Asked_ = false;
    static inline bool inMultiple_ = false;
    static inline std::deque<bool> forms_;
};

} // namespace

PrimarySelectionOffer::PrimarySelectionOffer(std::weak_ptr<const TextViewController> selection, Kind kind)
    : selection_(std::move(selection)), kind_(kind) {
    RequestedForm::watch();
    if (const std::shared_ptr<const TextViewController> controller = selection_.lock()) {
        connect(&controller->model(), &TextModel::contentsChanged, this, &PrimarySelectionOffer::follow);
        if (kind_ == Kind::Clipboard)
            connect(&controller->model(), &TextModel::aboutToChange, this,
                    &PrimarySelectionOffer::beforeChange);
    }
}

namespace {
qint64 unitsMadeByAll_ = 0;

// Runs `make` as long work ("Copying…") when it makes the bytes of many units and no other work is
// shown already; otherwise runs it as it is.
template <typename Make>
void madeAsWorkWhenLarge(bool showWork, qsizetype units, const std::function<LongWork::Host&()>& host,
                         Make&& make) {
    if (showWork && units >= kLargeOffer && !LongWork::current()) {
        const LongWork::Scope work(host(), TextViewLocalized::kWorkCopying(), false, units);
        make();
    } else {
        make();
    }
}
} // namespace

qint64 PrimarySelectionOffer::unitsMadeByAll() {
    return unitsMadeByAll_;
}

PrimarySelectionOffer::PrimarySelectionOffer(QString text, std::function<LongWork::Host&()> longWorkHost)
    : kind_(Kind::Clipboard), held_(std::move(text)), heldHost_(std::move(longWorkHost)) {
    RequestedForm::watch();
}

void PrimarySelectionOffer::remember(TextRange range) {
    remembered_ = range;
}

TextRange PrimarySelectionOffer::offered() const {
    if (kept_) return {};
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    if (!controller) return {};
    if (kind_ == Kind::Clipboard) return remembered_;
    const TextRange selected = controller->selectedRange();
    return selected.length > 0 ? selected : remembered_;
}

bool PrimarySelectionOffer::offersText() const {
    if (held_) return !held_->isEmpty();
    return kept_ ? !bytes_.isEmpty() : offered().length > 0;
}

void PrimarySelectionOffer::follow(qsizetype position, qsizetype removed, qsizetype added) {
    ++edits_;
    if (remembered_.length == 0 || kept_) return;
    if (position + removed <= remembered_.start)
        remembered_.start += added - removed;
    else if (position < remembered_.end())
        remembered_ = {}; // (the clipboard kept its text before such an edit)
}

// An edit that reaches into the copied text, or an insertion inside it: the text is kept first.
void PrimarySelectionOffer::beforeChange(qsizetype position, qsizetype removed) {
    if (kept_ || remembered_.length == 0) return;
    const bool reaches = removed > 0 ? position < remembered_.end() && position + removed > remembered_.start
                                     : position > remembered_.start && position < remembered_.end();
    if (reaches) keepText();
}

void PrimarySelectionOffer::keepText(bool showWork) {
    if (kind_ != Kind::Clipboard || kept_ || held_) return;
    QByteArray bytes;
    QString text;
    if (offered().length > 0) {
        try {
            const MemoryBound::Scope bound;
            bytes = utf8Bytes(showWork);
            // A lone surrogate has no UTF-8: a paste inside the program gets the text unit for unit.
            if (bytesLoseText_) text = textToPaste();
        } catch (const std::bad_alloc&) {
            // The clipboard answers nothing from now on; the edit and the program go on.
            bytes.clear();
            text.clear();
        }
    }
    kept_ = true;
    bytes_ = std::move(bytes);
    keptText_ = std::move(text);
    remembered_ = {};
}

QByteArray PrimarySelectionOffer::utf8Bytes(bool showWork) const {
    if (kept_) return bytes_;
    if (held_) return heldBytes(showWork);
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    const TextRange range = offered();
    if (!controller || range.length == 0) return {};
    if (haveBytes_ && bytesRange_ == range && bytesEdits_ == edits_) return bytes_;
    bytes_.clear(); // made again: what was made before goes first
    haveBytes_ = false;
    QByteArray bytes;
    auto makeThem = [&] {
        const Utf8Maker maker(controller->model(), range);
        bytesLoseText_ = maker.hasLoneSurrogate();
        MemoryBound::ensureAvailable(maker.memoryNeeded());
        // Made beside the window's thread when the work is shown: that thread keeps the progress
        // window painted meanwhile and lets nothing else read the text.
        LongWork::besidePainting([&] { bytes = maker.make(); });
    };
    madeAsWorkWhenLarge(
        showWork, range.length, [&]() -> LongWork::Host& { return controller->longWorkHost(); }, makeThem);
    ++bytesMadeTimes_;
    bytesMade_ += bytes.size();
    bytes_ = bytes;
    bytesRange_ = range;
    bytesEdits_ = edits_;
    haveBytes_ = true;
    return bytes;
}

QByteArray PrimarySelectionOffer::heldBytes(bool showWork) const {
    if (haveBytes_ || held_->isEmpty()) return bytes_;
    QByteArray bytes;
    auto makeThem = [&] {
        const Utf8Maker maker(*held_);
        MemoryBound::ensureAvailable(maker.memoryNeeded());
        LongWork::besidePainting([&] { bytes = maker.make(); });
    };
    madeAsWorkWhenLarge(showWork, held_->size(), heldHost_, makeThem);
    ++bytesMadeTimes_;
    bytesMade_ += bytes.size();
    bytes_ = bytes;
    haveBytes_ = true;
    return bytes;
}

QString PrimarySelectionOffer::textToPaste() const {
    if (held_) return *held_;
    if (kept_) {
        if (!keptText_.isNull()) return keptText_;
        MemoryBound::ensureAvailable(bytes_.size() * qint64(sizeof(char16_t)));
        return Codecs::decodeUTF8(bytes_).value_or(QString());
    }
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    const TextRange range = offered();
    if (!controller || range.length == 0) return {};
    MemoryBound::checkUnits(range.length);
    MemoryBound::ensureAvailable(range.length * qint64(sizeof(char16_t)));
    return controller->model().text(range.start, range.length);
}

QStringList PrimarySelectionOffer::formats() const {
    return offersText() ? QStringList{kPlainText, kPlainUtf8} : QStringList{};
}

bool PrimarySelectionOffer::hasFormat(const QString& mimeType) const {
    return isTextFormat(mimeType) && offersText();
}

QVariant PrimarySelectionOffer::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!isTextFormat(mimeType) || !offersText()) return {};
    // Long work may be rewriting the text right now (the window system asks from inside the work's
    // pumps, or while the bytes of another request are being made): whoever asks then gets nothing
    // rather than half a text.
    // (Each text/plain asked as bytes takes its form of a MULTIPLE request, answered or not.)
    const bool latin1 =
        type.id() != QMetaType::QString && mimeType == kPlainText && RequestedForm::latin1Asked();
    if (LongWork::busy()) return {};
    try {
        const MemoryBound::Scope bound;
        if (type.id() == QMetaType::QString) {
            // One of the program's own widgets pastes (a field): the text itself.
            QString text = textToPaste();
            unitsMade_ += text.size();
            unitsMadeByAll_ += text.size();
            return QVariant(std::move(text));
        }
        // Another program: bytes, which Qt sends as they are. A large text asked for as Latin-1 gets
        // nothing: Qt would convert it on the window's thread (and it holds what Latin-1 cannot).
        if (latin1 && (held_ ? held_->size() : kept_ ? bytes_.size() : offered().length) >= kLargeOffer)
            return {};
        return QVariant(utf8Bytes());
    } catch (const std::bad_alloc&) {
        // Whoever asked gets nothing; the program and its documents go on.
        return {};
    }
}
