// Rows of a selection, line-break rewriting, sorting, reversing, composing and the decomposing
// delete.
#include "document/LineTools.h"

#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/SortArray.h"
#include "text/UnicodeNormalization.h"

#include <QCollator>
#include <QtEndian>

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace LineTools {

Rewrite replaceSelection(Range selection, QString text, bool breakUndoCoalescing) {
    Rewrite r;
    r.apply = true;
    r.replaced = selection;
    r.selection = {selection.start, text.size()};
    r.text = std::move(text);
    r.breakUndoCoalescing = breakUndoCoalescing;
    r.ofSelection = true;
    return r;
}

namespace {

// Units a step of a tool goes through between two looks at Cancel (LongWork::pollStretch, which
// reads the clock each time): a fraction of a millisecond of work.
constexpr qsizetype kPollUnits = qsizetype(1) << 15;

// A line longer than this is composed in parts.
constexpr qsizetype kLongLine = qsizetype(1) << 20;

// Counts the work a loop has done and looks at Cancel (which ends the tool by LongWork::Cancelled)
// about every kPollUnits of it; the windows are repainted meanwhile.
class Polling {
public:
    void done(qsizetype units) {
        work_ += units;
        if (work_ < kPollUnits) return;
        work_ = 0;
        LongWork::pollStretch();
    }

private:
    qsizetype work_ = 0;
};

// Where the last line break of `text` is, -1 when it has none.
qsizetype lastBreak(QStringView text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == u'\r' || text[i] == u'\n') return i;
    return -1;
}

// What the line breaks of a selection were: how many CR LF pairs (a pair split between two
// stretches counts), and whether there was a CR.
struct BreakKinds {
    qsizetype pairs = 0;
    bool cr = false;
};

// Calls found(i) for each unit of units[0, n) that is a CR or an LF, in order: 64 units at a time,
// one bit a unit, so that a text of short lines costs a few instructions a break rather than a
// search started anew for each.
template <class Found> void forEachCrOrLf(const char16_t* units, qsizetype n, Found&& found) {
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const auto breaks = [&](const char16_t* at) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(_mm_cmpeq_epi16(u, lf), _mm_cmpeq_epi16(u, cr));
    };
    for (; n - i >= 64; i += 64) {
        quint64 bits = 0;
        for (int k = 0; k < 64; k += 16)
            bits |= quint64(unsigned(
                        _mm_movemask_epi8(_mm_packs_epi16(breaks(units + i + k), breaks(units + i + k + 8)))))
                    << k;
        for (; bits; bits &= bits - 1)
            found(i + std::countr_zero(bits));
    }
#endif
    for (; i < n; ++i)
        if (units[i] == u'\n' || units[i] == u'\r') found(i);
}

// Calls part(QStringView, bool ends) with the units of a stretch between its line breaks, in
// order, and tells whether a line break ends each (the part before it may be empty). `afterCR` tells
// whether the stretch before ended with a CR (an LF at the start is then the rest of its CR LF), and
// is left telling it for the next one. Each part lies in the stretch. `kinds`, when given, counts
// the breaks' kinds.
template <typename Part>
void forEachRowPart(QStringView stretch, bool& afterCR, Part&& part, BreakKinds* kinds = nullptr) {
    if (stretch.isEmpty()) return;
    qsizetype from = 0;
    if (afterCR && stretch.front() == u'\n') {
        from = 1;
        if (kinds) ++kinds->pairs;
    }
    afterCR = false;
    const char16_t* const units = stretch.utf16();
    const qsizetype n = stretch.size();
    forEachCrOrLf(units, n, [&](qsizetype brk) {
        if (brk < from) return; // the LF of a CR LF passed already
        part(stretch.sliced(from, brk - from), true);
        from = brk + 1;
        if (units[brk] != u'\r') return;
        if (kinds) kinds->cr = true;
        if (from == n) {
            afterCR = true;
        } else if (units[from] == u'\n') {
            ++from;
            if (kinds) ++kinds->pairs;
        }
    });
    if (from < n) part(stretch.sliced(from), false);
}

// A row of the selection without its line break, where its units lie, and the first bytes of its
// sort key (SortKeys).
struct Row {
    const QChar* data;
    qsizetype length;
    quint64 key = 0;
    // The row as a string that shares its units.
    QString string() const { return QString::fromRawData(data, length); }
};

// Rows in memory of their own, mapped for them and given back to the system as soon as they are
// freed (the allocator would keep freed blocks of this size for itself).
class RowBlock {
public:
    static constexpr qsizetype kRows = qsizetype(1) << 16;

    RowBlock() {
        void* rows = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (rows == MAP_FAILED) throw std::bad_alloc();
        rows_ = static_cast<Row*>(rows);
    }
    ~RowBlock() { free(); }
    RowBlock(RowBlock&& other) noexcept : rows_(std::exchange(other.rows_, nullptr)), size_(other.size_) {}
    RowBlock& operator=(RowBlock&&) = delete;

    bool full() const { return size_ == kRows; }
    void push(const Row& row) { rows_[size_++] = row; }
    const Row* begin() const { return rows_; }
    const Row* end() const { return rows_ + size_; }
    void free() {
        if (rows_) munmap(rows_, kBytes);
        rows_ = nullptr;
        size_ = 0;
    }

private:
    static constexpr std::size_t kBytes = std::size_t(kRows) * sizeof(Row);
    Row* rows_ = nullptr;
    qsizetype size_ = 0;
};

// The rows of a selection read stretch by stretch: each points into the stretch it lies in, which
// stays valid while the tool runs, and only a row across stretches is joined into a string of its
// own. The rows are gathered in blocks, and moved into one list of their number at the end, each
// block given up as it is moved: the list is never copied as it grows, it and the blocks are never
// held whole at once, and no pass reads the selection just to count the rows.
class RowFinder {
public:
    void add(QStringView stretch) {
        forEachRowPart(
            stretch, afterCR_,
            [this](QStringView part, bool ends) {
                if (!ends) {
                    pending_.append(part);
                    joined_ = true;
                } else {
                    endRow(part);
                }
            },
            &kinds_);
    }
    std::vector<Row> finish() {
        endRow({});
        MemoryBound::check((count_ + RowBlock::kRows) * qint64(sizeof(Row)));
        std::vector<Row> rows;
        rows.reserve(std::size_t(count_));
        for (RowBlock& block : blocks_) {
            rows.insert(rows.end(), block.begin(), block.end());
            block.free();
        }
        blocks_.clear();
        return rows;
    }
    const BreakKinds& kinds() const { return kinds_; }

private:
    void push(const Row& row) {
        if (blocks_.empty() || blocks_.back().full()) {
            MemoryBound::check((count_ + RowBlock::kRows) * qint64(sizeof(Row)));
            blocks_.emplace_back();
        }
        blocks_.back().push(row);
        ++count_;
    }
    void endRow(QStringView last) {
        if (!joined_) {
            push({last.data(), last.size()});
            return;
        }
        pending_.append(last);
        joinedRows_.push_back(std::move(pending_)); // its units keep their place as the list grows
        pending_ = QString();
        joined_ = false;
        push({joinedRows_.back().constData(), joinedRows_.back().size()});
    }

    std::vector<RowBlock> blocks_;
    qsizetype count_ = 0;
    std::vector<QString> joinedRows_;
    QString pending_;     // the units of a row begun in an earlier stretch
    bool joined_ = false; // the row read now began in an earlier stretch
    bool afterCR_ = false;
    BreakKinds kinds_;
};

// The first eight bytes of the rows' sort keys in the order of the Finder's collator (ICU's, as
// SortArray opens it). Sort keys compare byte for byte as the collator compares the texts, so two
// rows whose first bytes differ are in the order of those bytes, and a sort compares most pairs by
// one number instead of reading the rows; rows whose first bytes are equal are compared whole. Where
// ICU cannot make the keys, every row's is 0: all are compared whole.
class SortKeys {
public:
    explicit SortKeys(const QCollator& collator) : collator_(SortArray::openIcuCollator(collator)) {}
    ~SortKeys() {
        if (collator_) ucol_close(collator_);
    }
    SortKeys(const SortKeys&) = delete;
    SortKeys& operator=(const SortKeys&) = delete;

    // Gives every row its key, or every row 0.
    void give(std::vector<Row>& rows, Polling& polling) const {
        bool made = collator_ != nullptr;
        for (Row& row : rows) {
            if (!made) break;
            // Only as much of the row is read as the first bytes take. A shorter key is followed by
            // zeros, which no key holds: it comes before every longer key it begins.
            std::uint8_t key[8] = {};
            if (row.length > INT32_MAX) {
                made = false;
                break;
            }
            UCharIterator iterator;
            uiter_setString(&iterator, reinterpret_cast<const UChar*>(row.data), int32_t(row.length));
            std::uint32_t state[2] = {0, 0};
            UErrorCode status = U_ZERO_ERROR;
            ucol_nextSortKeyPart(collator_, &iterator, state, key, int32_t(sizeof key), &status);
            made = U_SUCCESS(status);
            row.key = qFromBigEndian<quint64>(key);
            polling.done(32);
        }
        if (!made)
            for (Row& row : rows)
                row.key = 0;
    }

private:
    UCollator* collator_ = nullptr;
};

// Copies n units to `out` and returns the end of the copy, looking at Cancel about every kPollUnits.
char16_t* copyUnits(const void* from, qsizetype n, char16_t* out, Polling& polling) {
    const char16_t* in = static_cast<const char16_t*>(from);
    while (n > 0) {
        const qsizetype step = std::min(n, kPollUnits);
        std::memcpy(out, in, std::size_t(step) * sizeof(char16_t));
        out += step;
        in += step;
        n -= step;
        polling.done(step + 16);
    }
    polling.done(16);
    return out;
}

// A text of `units` units to be written whole (its units uninitialised), in huge pages when large:
// its page faults would cost as much as writing it.
QString resultOf(qsizetype units) {
    MemoryBound::checkUnits(units);
    QString text = Memory::withHugePages(units);
    text.resize(units);
    return text;
}

StepWatch stepWatch = nullptr;

void stepDone(const char* step) {
    if (stepWatch) stepWatch(step);
}

} // namespace

void setStepWatch(StepWatch watch) {
    stepWatch = watch;
}

void HeldText::read(Range range, const std::function<void(QStringView)>& stretch) const {
    const QStringView part = text_.mid(range.start, range.length);
    const qsizetype step = stretch_ > 0 ? stretch_ : std::max<qsizetype>(part.size(), 1);
    for (qsizetype at = 0; at < part.size(); at += step)
        stretch(part.mid(at, step));
}

Range clampSelection(qsizetype size, Range selection) {
    if (selection.length > size) return {0, size};
    const qsizetype start = std::clamp<qsizetype>(selection.start, 0, size);
    const qsizetype length = std::clamp<qsizetype>(selection.length, 0, size - start);
    return {start, length};
}

QString toLF(QString text) {
    if (!QStringView(text).contains(u'\r')) return text;
    // The text only gets shorter, so it is rewritten in its own buffer (detached first when shared).
    text.truncate(toLFInPlace(reinterpret_cast<char16_t*>(text.data()), text.size()));
    return text;
}

qsizetype toLFInPlace(char16_t* d, qsizetype n) {
    qsizetype cr = QStringView(d, n).indexOf(u'\r');
    if (cr < 0) return n;
    qsizetype written = cr;
    while (cr >= 0) {
        d[written++] = u'\n';
        const qsizetype from = cr + 1 < n && d[cr + 1] == u'\n' ? cr + 2 : cr + 1;
        cr = QStringView(d + from, n - from).indexOf(u'\r');
        const qsizetype length = cr < 0 ? n - from : cr;
        std::memmove(d + written, d + from, std::size_t(length) * sizeof(char16_t));
        written += length;
        if (cr >= 0) cr += from;
    }
    return written;
}

TextEdits RemoveLineBreaks(const Source& document, Range selection) {
    const Range sel = clampSelection(document.length(), selection);
    TextEdits edits;
    qsizetype at = sel.start; // where the stretch read now starts in the document
    document.read(sel, [&](QStringView stretch) {
        // Each CR and each LF goes: breaks next to each other (a CR LF, also one split between two
        // stretches) join into one edit as they are added. The edits put nothing in: they are
        // added without a replacement to append.
        forEachCrOrLf(stretch.utf16(), stretch.size(), [&](qsizetype i) { edits.addAppended(at + i, 1, 0); });
        at += stretch.size();
        LongWork::pollStretch();
    });
    stepDone("built");
    return edits;
}

void LineBreaksToLF::add(QStringView piece) {
    if (piece.isEmpty()) return;
    // A CR LF loses its CR; a CR alone becomes an LF.
    const auto edit = [this](qsizetype cr, QChar next) {
        edits_.add(cr, 1, next == u'\n' ? QStringView() : QStringView(u"\n"));
    };
    if (endsWithCR_) edit(at_ - 1, piece.front());
    endsWithCR_ = false;
    for (qsizetype cr = piece.indexOf(u'\r'); cr >= 0; cr = piece.indexOf(u'\r', cr + 1)) {
        if (cr + 1 == piece.size()) {
            endsWithCR_ = true; // the next piece tells
            break;
        }
        edit(at_ + cr, piece[cr + 1]);
    }
    at_ += piece.size();
}

TextEdits LineBreaksToLF::finish() {
    if (endsWithCR_) edits_.add(at_ - 1, 1, u"\n");
    endsWithCR_ = false;
    return std::move(edits_);
}

Rewrite SortSelectedRows(const Source& document, Range selection, bool ascending) {
    const Range sel = clampSelection(document.length(), selection);
    if (sel.length == 0) return {};
    // The rows point into the document's storage, where they lie: only a row across two stretches
    // is copied (joined) to be compared.
    RowFinder finder;
    document.read(sel, [&finder](QStringView stretch) {
        finder.add(stretch);
        LongWork::pollStretch();
    });
    std::vector<Row> rows = finder.finish();
    const BreakKinds breaks = finder.kinds();
    stepDone("lines");
    const QCollator collator = SortArray::finderCollator();
    Polling polling;
    // A comparison reads at most the shorter row (and a little besides): the sort looks at Cancel
    // after about kPollUnits of them, however long the rows are. Cancelled, it leaves by the
    // exception, the rows in some order; the text they point into is not touched.
    SortKeys(collator).give(rows, polling);
    const auto before = [&](const Row& a, const Row& b) {
        if (a.key != b.key) {
            polling.done(1);
            return ascending ? a.key < b.key : a.key > b.key;
        }
        polling.done(std::min(a.length, b.length) + 16);
        const int r = SortArray::FinderCompare(collator, a.string(), b.string());
        return ascending ? r < 0 : r > 0;
    };
    // The order is total (rows the collator finds equal are ordered by their units): rows already
    // in order, joined by the LFs they have, are the selected text itself.
    if (!breaks.cr && std::is_sorted(rows.begin(), rows.end(), before)) {
        stepDone("sorted");
        return {};
    }
    std::sort(rows.begin(), rows.end(), before);
    stepDone("sorted");
    LongWork::poll();
    // The text that replaces the selection, made once at its size.
    QString joined = resultOf(sel.length - breaks.pairs);
    char16_t* out = reinterpret_cast<char16_t*>(joined.data());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) *out++ = u'\n';
        out = copyUnits(rows[i].data, rows[i].length, out, polling);
    }
    rows = {};
    stepDone("built");
    return replaceSelection(sel, std::move(joined), true);
}

Rewrite ReverseSelectedRows(const Source& document, Range selection) {
    const Range sel = clampSelection(document.length(), selection);
    if (sel.length == 0) return {};
    // Each row is written where it ends up, as it is read: a row that ends `at` units into the
    // selection with LF line breaks begins that many units before the end of the result, and the
    // break after it lies just before. A row across stretches is written once its end is found. The
    // result is begun as long as the selection; each CR LF made LF leaves a unit unwritten at its
    // start, dropped at the end.
    QString reversed = resultOf(sel.length);
    char16_t* const end = reinterpret_cast<char16_t*>(reversed.data()) + sel.length;
    Polling polling;
    std::vector<QStringView> parts; // of the row read now, in order
    qsizetype at = 0;               // where the row read now begins in the selection with LF
    const auto endRow = [&] {
        qsizetype length = 0;
        for (const QStringView part : parts)
            length += part.size();
        char16_t* out = end - at - length;
        for (const QStringView part : parts)
            out = copyUnits(part.data(), part.size(), out, polling);
        at += length;
        parts.clear();
    };
    bool afterCR = false;
    bool broken = false; // a line break was read
    document.read(sel, [&](QStringView stretch) {
        forEachRowPart(stretch, afterCR, [&](QStringView part, bool ends) {
            if (!part.isEmpty()) parts.push_back(part);
            if (!ends) return;
            endRow();
            *(end - at - 1) = u'\n';
            ++at;
            broken = true;
        });
        LongWork::pollStretch();
    });
    if (!broken) return {}; // one row: given up before it is copied
    endRow();
    reversed.remove(0, sel.length - at); // the string's start moves: nothing is copied
    stepDone("built");
    return replaceSelection(sel, std::move(reversed), false);
}

Rewrite ComposeSelection(const Source& document, Range selection) {
    const Range sel = clampSelection(document.length(), selection);
    if (sel.length == 0) return {};
    // Composed a part at a time, each ending after a line break: no character composes with a line
    // break or across one, so the parts compose as the whole would. The result is begun only at the
    // first part that changes.
    QString composed;
    bool changed = false;
    qsizetype done = 0; // units of the selection composed so far
    QString out;
    const auto compose = [&](QStringView part) {
        // The normaliser composes anew whatever its quick check cannot pass (a lone U+0301 after a
        // letter that has no precomposed form, U+3099, a Hangul vowel jamo), and may give the part
        // back as it was: only a part that differs is a change.
        if (UnicodeNormalization::NFC_SafetyInto(part, out) && QStringView(out) != part) {
            if (!changed) {
                changed = true;
                MemoryBound::checkUnits(sel.length);
                composed.reserve(sel.length);
                document.read({sel.start, done},
                              [&composed](QStringView before) { composed.append(before); });
            }
            MemoryBound::checkUnits(composed.size() + out.size());
            composed.append(out);
        } else if (changed) {
            MemoryBound::checkUnits(composed.size() + part.size());
            composed.append(part);
        }
        done += part.size();
    };
    QString pending; // read since the last line break
    document.read(sel, [&](QStringView stretch) {
        const qsizetype last = lastBreak(stretch);
        if (last < 0) {
            MemoryBound::checkUnits(pending.size() + stretch.size());
            pending.append(stretch);
            // A line that goes on for megabytes is composed a part at a time too, each ending
            // before an ASCII character: nothing composes with what comes before one, nor moves
            // past it. So the composing between two looks at Cancel stays short.
            if (pending.size() >= kLongLine) {
                qsizetype cut = pending.size() - 1;
                while (cut > 0 && pending[cut].unicode() >= 0x80)
                    --cut;
                if (cut > 0) {
                    compose(QStringView(pending).first(cut));
                    pending.remove(0, cut);
                }
            }
        } else {
            if (pending.isEmpty()) {
                compose(stretch.first(last + 1));
            } else {
                pending.append(stretch.first(last + 1));
                compose(pending);
                pending.clear();
            }
            pending.append(stretch.sliced(last + 1));
        }
        LongWork::pollStretch();
    });
    compose(pending);
    if (!changed) return {};
    Rewrite r;
    r.apply = true;
    r.replaced = sel;
    r.selection = {sel.start, composed.size()};
    r.text = std::move(composed);
    r.breakUndoCoalescing = true;
    return r;
}

Rewrite DeleteSpecial(const Source& source, Range selection) {
    const Range sel = clampSelection(source.length(), selection);
    if (sel.length > 0) return replaceSelection(sel, QString(), false);
    if (sel.start == 0) return {};
    // Only the two units before the insertion point are read: a CR LF or a surrogate pair.
    const qsizetype from = std::max<qsizetype>(0, sel.start - 2);
    QString document;
    source.read({from, sel.start - from}, [&document](QStringView stretch) { document.append(stretch); });
    const qsizetype end = document.size();
    qsizetype begin = end - 1;
    const bool crlf = begin > 0 && document[begin] == u'\n' && document[begin - 1] == u'\r';
    const bool pair = begin > 0 && document[begin].isLowSurrogate() && document[begin - 1].isHighSurrogate();
    if (crlf || pair) --begin;
    QString rest;
    if (!crlf) {
        const QList<uint> parts =
            document.mid(begin, end - begin).normalized(QString::NormalizationForm_D).toUcs4();
        if (parts.size() > 1) {
            // Drop the last part of the decomposition and compose what is left again, so that a
            // precomposed character stays precomposed (ǘ becomes ü, 한 becomes 하).
            rest = QString::fromUcs4(reinterpret_cast<const char32_t*>(parts.constData()), parts.size() - 1)
                       .normalized(QString::NormalizationForm_C);
        }
    }
    Rewrite r;
    r.apply = true;
    r.replaced = {from + begin, end - begin};
    r.text = rest;
    r.selection = {from + begin + rest.size(), 0};
    return r;
}

} // namespace LineTools
