// The offer of the selection to PRIMARY, the clipboard and a drag: the selected text, made when
// asked within the memory available.
#include "editor/ui/SelectionOffer.h"

#include "clipboard/XTextForm.h"
#include "clipboard/ui/XlibCompoundText.h"
#include "editor/TextBuffer.h"
#include "editor/TextModel.h"
#include "editor/ui/TextViewController.h"
#include "editor/ui/TextViewLocalized.h"
#include "fileio/Codecs.h"
#include "shared/ui/WindowSystemServices.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr QLatin1String kPlainText(XTextForm::kPlain, sizeof(XTextForm::kPlain) - 1);
// What another program may ask for by name besides text/plain (which Qt also answers as
// UTF8_STRING): the same UTF-8 bytes.
constexpr QLatin1String kPlainUtf8(XTextForm::kPlainUtf8, sizeof(XTextForm::kPlainUtf8) - 1);
// A drag's own name for the X form (a drag's forms are the atoms of their names).
constexpr QLatin1String kCompoundText(XTextForm::kCompoundText, sizeof(XTextForm::kCompoundText) - 1);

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

// The same for a kept text, whose pieces are joined into stretches, a surrogate pair never parted.
template <class F> void forEachStretch(const KeptText& text, F&& stretch) {
    QString scratch;
    scratch.reserve(std::min(kStretch, text.length()) + TextBuffer::kMaxChunk);
    text.forEachPiece([&](QStringView piece) {
        scratch += piece;
        if (scratch.size() < kStretch) return;
        const qsizetype n = scratch.back().isHighSurrogate() ? scratch.size() - 1 : scratch.size();
        stretch(QStringView(scratch).first(n));
        scratch.remove(0, n);
    });
    if (!scratch.isEmpty()) stretch(QStringView(scratch));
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
    explicit Utf8Maker(const KeptText& kept) : kept_(&kept), range_{0, kept.length()} { count(); }
    // What making them takes: the bytes, and the writer's room for a stretch.
    qint64 memoryNeeded() const { return size_ + 3 * std::min(kStretch, range_.length); }
    // Reads only the text: may run beside the window's thread while nothing else reads it. Throws
    // LongWork::Cancelled once `cancelled` (when given) is raised.
    QByteArray make(const std::atomic<bool>* cancelled) const {
        QByteArray bytes(size_, Qt::Uninitialized);
        std::vector<uchar> scratch;
        char* out = bytes.data();
        std::size_t index = 0;
        each([&](QStringView text) {
            if (cancelled && cancelled->load(std::memory_order_relaxed)) throw LongWork::Cancelled();
            out = writeStretch(text, lone_[index++], out, scratch);
            LongWork::keepPainting();
        });
        return bytes;
    }

private:
    template <class F> void each(F&& stretch) const {
        if (model_)
            forEachStretch(*model_, range_, stretch);
        else if (kept_)
            forEachStretch(*kept_, stretch);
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
    const KeptText* kept_ = nullptr;
    QStringView text_;
    TextRange range_;
    qint64 size_ = 0;
    std::vector<char> lone_;
};

// COMPOUND_TEXT is written by Xlib a piece of this many units at a time, which its own buffers of
// a few times the piece's size hold.
constexpr qsizetype kCompoundPiece = qsizetype(1) << 16;

// Whether Xlib writes the unit as its Latin-1 byte at the start of COMPOUND_TEXT: tab, line feed,
// and the graphic characters of ASCII and of Latin-1's right half (it leaves the other controls
// out).
bool writtenAsLatin1(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) || c == u'\t' || c == u'\n';
}

// The COMPOUND_TEXT of the text that `each` gives a stretch at a time, as Xlib writes it
// (XlibCompoundText::write), a piece at a time: a piece that Xlib would write as its Latin-1
// bytes is written so here, the others by Xlib, each ending where the next begins. Nullopt where
// Xlib cannot write. What it builds is bounded by the memory available (MemoryBound::check).
// Reads only the text: may run beside the window's thread while nothing else reads it. Throws
// LongWork::Cancelled once `cancelled` (when given) is raised.
template <class Each>
std::optional<QByteArray> compoundTextOf(qsizetype units, Each&& each, const std::atomic<bool>* cancelled) {
    QByteArray out;
    // Each unit is a byte at least: room for that from the start.
    MemoryBound::check(units);
    out.reserve(units);
    // Grows by half at least (and no more than the bound lets it): a text larger than its units
    // (Japanese, whose characters are two bytes) is not copied over and over as it grows.
    auto roomFor = [&](qsizetype more) {
        const qsizetype needed = out.size() + more;
        if (needed <= out.capacity()) return;
        const qsizetype grown = std::max(needed, out.size() + out.size() / 2);
        MemoryBound::check(grown);
        out.reserve(grown);
    };
    std::vector<uchar> scratch;
    bool written = true;
    each([&](QStringView stretch) {
        if (!written) return;
        for (qsizetype at = 0; at < stretch.size() && written;) {
            if (cancelled && cancelled->load(std::memory_order_relaxed)) throw LongWork::Cancelled();
            qsizetype n = std::min(kCompoundPiece, stretch.size() - at);
            if (at + n < stretch.size() && stretch[at + n - 1].isHighSurrogate()) --n;
            const QStringView piece = stretch.sliced(at, n);
            at += n;
            if (std::all_of(piece.begin(), piece.end(),
                            [](QChar c) { return writtenAsLatin1(c.unicode()); })) {
                roomFor(piece.size());
                const qsizetype from = out.size();
                out.resize(from + piece.size());
                char* o = out.data() + from;
                for (const QChar c : piece)
                    *o++ = char(c.unicode());
            } else {
                bool lone = false;
                const qint64 size = utf8Size(piece, lone);
                QByteArray utf8(size, Qt::Uninitialized);
                writeStretch(piece, lone, utf8.data(), scratch);
                const std::optional<QByteArray> compound = XlibCompoundText::write(utf8);
                if (!compound) {
                    written = false;
                    return;
                }
                roomFor(compound->size());
                out.append(*compound);
            }
            LongWork::keepPainting();
        }
    });
    if (!written) return std::nullopt;
    out.squeeze();
    return out;
}

} // namespace

SelectionOffer::SelectionOffer(std::weak_ptr<const TextViewController> selection, Kind kind)
    : selection_(std::move(selection)), kind_(kind) {
    XSelectionOwner::start();
    if (const std::shared_ptr<const TextViewController> controller = selection_.lock()) {
        connect(&controller->model(), &TextModel::contentsChanged, this, &SelectionOffer::follow);
        if (kind_ != Kind::Primary)
            connect(&controller->model(), &TextModel::aboutToChange, this, &SelectionOffer::beforeChange);
    }
}

namespace {
qint64 unitsMadeByAll_ = 0;

// Runs `make` as long work ("Copying…") when it makes the bytes of many units and no other work is
// shown already; otherwise runs it as it is. The work can be cancelled (LongWork::Cancelled is
// thrown then), by Escape too: the program's windows may not have the keys while another program
// asks, so its window takes them then.
template <typename Make> void madeAsWorkWhenLarge(qsizetype units, LongWork::Host& host, Make&& make) {
    if (units >= kLargeOffer && !LongWork::current()) {
        const LongWork::Scope work(host, TextViewLocalized::kWorkCopying(), true, units,
                                   LongWork::Escape::Cancels);
        make();
    } else {
        make();
    }
}
} // namespace

qint64 SelectionOffer::unitsMadeByAll() {
    return unitsMadeByAll_;
}

SelectionOffer::SelectionOffer(QString text, std::function<LongWork::Host&()> longWorkHost)
    : kind_(Kind::Clipboard), held_(std::move(text)), heldHost_(std::move(longWorkHost)) {
    XSelectionOwner::start();
}

void SelectionOffer::remember(TextRange range) {
    remembered_ = range;
}

TextRange SelectionOffer::offered() const {
    if (kept_) return {};
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    if (!controller) return {};
    if (kind_ != Kind::Primary) return remembered_;
    const TextRange selected = controller->selectedRange();
    return selected.length > 0 ? selected : remembered_;
}

qsizetype SelectionOffer::unitsOffered() const {
    if (held_) return held_->size();
    if (kept_) return keptText_ ? keptText_->length() : 0;
    return offered().length;
}

bool SelectionOffer::offersText() const {
    return unitsOffered() > 0;
}

LongWork::Host& SelectionOffer::longWorkHost() const {
    if (held_ && heldHost_) return heldHost_();
    if (const std::shared_ptr<const TextViewController> controller = selection_.lock())
        return controller->longWorkHost();
    return windowSystem().longWorkHost();
}

void SelectionOffer::follow(qsizetype position, qsizetype removed, qsizetype added) {
    ++edits_;
    if (remembered_.length == 0 || kept_) return;
    if (position + removed <= remembered_.start)
        remembered_.start += added - removed;
    else if (position < remembered_.end())
        remembered_ = {}; // (the clipboard kept its text before such an edit)
}

// An edit that reaches into the copied text, or an insertion inside it: the text is kept first.
void SelectionOffer::beforeChange(qsizetype position, qsizetype removed) {
    if (kept_ || remembered_.length == 0) return;
    const bool reaches = removed > 0 ? position < remembered_.end() && position + removed > remembered_.start
                                     : position > remembered_.start && position < remembered_.end();
    if (reaches) keepText();
}

void SelectionOffer::keepText() {
    if (kind_ == Kind::Primary || kept_ || held_) return;
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    const TextRange range = offered();
    if (controller && range.length > 0) {
        keptText_ = controller->model().keep(range.start, range.length);
        // Bytes made already are of this very text: they stay.
        for (Made* made : {&utf8_, &compoundText_}) {
            if (!current(*made)) *made = Made{};
        }
    }
    kept_ = true;
    remembered_ = {};
}

bool SelectionOffer::current(const Made& made) const {
    // A text kept or held no longer changes.
    return made.have && (held_ || kept_ || (made.range == offered() && made.edits == edits_));
}

QByteArray SelectionOffer::utf8Bytes() const {
    const TextRange range = offered();
    if (unitsOffered() == 0) return {};
    if (current(utf8_)) return utf8_.bytes;
    utf8_ = Made{}; // made again: what was made before goes first
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    QByteArray bytes;
    madeAsWorkWhenLarge(unitsOffered(), longWorkHost(), [&] {
        const Utf8Maker maker = held_   ? Utf8Maker(*held_)
                                : kept_ ? Utf8Maker(*keptText_)
                                        : Utf8Maker(controller->model(), range);
        MemoryBound::ensureAvailable(maker.memoryNeeded());
        // Made beside the window's thread when the work is shown: that thread keeps the progress
        // window painted meanwhile and lets nothing else read the text.
        const std::atomic<bool>* cancelled = LongWork::cancelFlag();
        LongWork::besidePainting([&] { bytes = maker.make(cancelled); });
    });
    ++bytesMadeTimes_;
    bytesMade_ += bytes.size();
    utf8_ = Made{bytes, range, edits_, true};
    return bytes;
}

std::optional<QByteArray> SelectionOffer::compoundTextBytes() const {
    const TextRange range = offered();
    const qsizetype units = unitsOffered();
    if (units == 0) return QByteArray();
    if (current(compoundText_)) return compoundText_.bytes;
    compoundText_ = Made{};
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    std::optional<QByteArray> bytes;
    madeAsWorkWhenLarge(units, longWorkHost(), [&] {
        // Each unit is a byte at least.
        MemoryBound::ensureAvailable(units);
        const std::atomic<bool>* cancelled = LongWork::cancelFlag();
        auto each = [&](const auto& stretch) {
            if (held_)
                forEachStretch(QStringView(*held_), stretch);
            else if (kept_)
                forEachStretch(*keptText_, stretch);
            else
                forEachStretch(controller->model(), range, stretch);
        };
        LongWork::besidePainting([&] { bytes = compoundTextOf(units, each, cancelled); });
    });
    if (bytes) compoundText_ = Made{*bytes, range, edits_, true};
    return bytes;
}

void SelectionOffer::readOffered(const std::function<void(QStringView)>& stretch) const {
    if (held_) {
        forEachStretch(QStringView(*held_), stretch);
    } else if (kept_) {
        if (keptText_) keptText_->forEachPiece(stretch);
    } else if (const std::shared_ptr<const TextViewController> controller = selection_.lock()) {
        // The document's pieces in the range, a long one (the text as it was loaded) a stretch at
        // a time.
        const TextRange range = offered();
        if (range.length <= 0) return;
        qsizetype at = 0;
        controller->model().forEachPiece([&](QStringView piece) {
            const qsizetype from = std::max(range.start - at, qsizetype(0));
            const qsizetype to = std::min(range.end() - at, piece.size());
            for (qsizetype i = from; i < to; i += kStretch)
                stretch(piece.sliced(i, std::min(kStretch, to - i)));
            at += piece.size();
            return at < range.end();
        });
    }
}

std::optional<QString> SelectionOffer::ownOfferText(const QMimeData& data) {
    if (const auto* own = qobject_cast<const SelectionOffer*>(&data)) return own->textToPaste();
    return std::nullopt;
}

QString SelectionOffer::textToPaste() const {
    if (held_) return *held_;
    if (kept_) {
        if (!keptText_) return {};
        MemoryBound::checkUnits(keptText_->length());
        MemoryBound::ensureAvailable(keptText_->length() * qint64(sizeof(char16_t)));
        return keptText_->text();
    }
    const std::shared_ptr<const TextViewController> controller = selection_.lock();
    const TextRange range = offered();
    if (!controller || range.length == 0) return {};
    MemoryBound::checkUnits(range.length);
    MemoryBound::ensureAvailable(range.length * qint64(sizeof(char16_t)));
    return controller->model().text(range.start, range.length);
}

XSelectionOwner::Texts SelectionOffer::textsFor(XTextForm::Forms forms) {
    XSelectionOwner::Texts texts;
    texts.offered = offersText();
    if (!texts.offered) return texts;
    if (forms.testFlag(XTextForm::Form::Utf8)) {
        try {
            const MemoryBound::Scope bound;
            texts.bytes[XTextForm::Form::Utf8] = utf8Bytes();
        } catch (const std::bad_alloc&) {
            // That form gets nothing; the program and its documents go on.
            if (whenTooLarge_) std::exchange(whenTooLarge_, {})();
        } catch (const LongWork::Cancelled&) {
            // The user ended the making: the requestor is refused.
            return texts;
        }
    }
    if (forms.testFlag(XTextForm::Form::CompoundText)) {
        try {
            const MemoryBound::Scope bound;
            if (std::optional<QByteArray> bytes = compoundTextBytes())
                texts.bytes[XTextForm::Form::CompoundText] = *std::move(bytes);
        } catch (const std::bad_alloc&) {
            if (whenTooLarge_) std::exchange(whenTooLarge_, {})();
        } catch (const LongWork::Cancelled&) {
            return texts;
        }
    }
    // Latin-1 as Qt would write it ('?' for what it cannot hold), for a small text only.
    if (forms.testFlag(XTextForm::Form::Latin1) && unitsOffered() < kLargeOffer) {
        try {
            const MemoryBound::Scope bound;
            texts.bytes[XTextForm::Form::Latin1] = textToPaste().toLatin1();
        } catch (const std::bad_alloc&) {
        }
    }
    return texts;
}

QStringList SelectionOffer::formats() const {
    if (!offersText()) return {};
    if (kind_ == Kind::Drag) return {kPlainText, kPlainUtf8, kCompoundText};
    return {kPlainText, kPlainUtf8};
}

bool SelectionOffer::hasFormat(const QString& mimeType) const {
    return (isTextFormat(mimeType) || (kind_ == Kind::Drag && mimeType == kCompoundText)) && offersText();
}

QVariant SelectionOffer::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!hasFormat(mimeType)) return {};
    // Long work may be rewriting the text right now (the window system asks from inside the work's
    // pumps): whoever asks then gets nothing rather than half a text.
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
        // Qt answers another program itself only where the program's own transport cannot: a large
        // text gets nothing, as Qt would convert it on the window's thread for a Latin-1 request.
        if (unitsOffered() >= kLargeOffer) return {};
        if (mimeType == kCompoundText) return QVariant(compoundTextBytes().value_or(QByteArray()));
        return QVariant(utf8Bytes());
    } catch (const std::bad_alloc&) {
        // Whoever asked gets nothing; the program and its documents go on.
        return {};
    }
}
