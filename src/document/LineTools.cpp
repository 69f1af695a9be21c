// Rows of a selection, line-break rewriting, sorting, reversing, composing and the decomposing
// delete.
#include "document/LineTools.h"

#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/SortArray.h"
#include "text/UnicodeNormalization.h"

#include <QCollator>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace LineTools {
namespace {

// The selection replaced by `text`, which is left selected (an empty text leaves the insertion
// point where the selection started).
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

// Appends `text` to `out` with every CR LF and CR made LF. `afterCR` tells whether the text before
// it ended with a CR (a CR LF split between two stretches is one break), and is left telling it for
// the next stretch. `out` has room for `text` already.
void appendWithLF(QString& out, QStringView text, bool& afterCR) {
    if (text.isEmpty()) return;
    const bool endsWithCR = text.back() == u'\r';
    if (afterCR && text.front() == u'\n') text = text.sliced(1);
    afterCR = endsWithCR;
    const qsizetype at = out.size();
    out.append(text);
    out.truncate(at + toLFInPlace(reinterpret_cast<char16_t*>(out.data()) + at, text.size()));
}

// The selected text with LF line breaks, read where it lies; `hadCR` tells whether it held a CR,
// `lineFeeds` how many LFs it has (counted as it is read, while each stretch is in the cache).
QString selectedWithLF(const Source& document, Range sel, bool* hadCR = nullptr,
                       qsizetype* lineFeeds = nullptr) {
    MemoryBound::checkUnits(sel.length);
    QString out;
    out.reserve(sel.length);
    bool afterCR = false;
    bool cr = false;
    qsizetype feeds = 0;
    document.read(sel, [&](QStringView stretch) {
        cr = cr || stretch.contains(u'\r');
        const qsizetype at = out.size();
        appendWithLF(out, stretch, afterCR);
        if (lineFeeds) feeds += QStringView(out).sliced(at).count(u'\n');
        LongWork::pollStretch();
    });
    if (hadCR) *hadCR = cr;
    if (lineFeeds) *lineFeeds = feeds;
    return out;
}

// The units of `text` that are no line break, appended to `out`.
void appendWithoutBreaks(QString& out, QStringView text) {
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        out.append(text.sliced(from, i - from));
        from = i + 1;
    }
    out.append(text.sliced(from));
}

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

// Reverses the units of [begin, end) as std::reverse does, looking at Cancel as it goes.
void reverseUnits(char16_t* begin, char16_t* end, Polling& polling) {
    while (end - begin > 1) {
        const qsizetype pairs = std::min<qsizetype>((end - begin) / 2, kPollUnits);
        std::swap_ranges(begin, begin + pairs, std::reverse_iterator<char16_t*>(end));
        begin += pairs;
        end -= pairs;
        polling.done(2 * pairs);
    }
}

// Where the last line break of `text` is, -1 when it has none.
qsizetype lastBreak(QStringView text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text[i] == u'\r' || text[i] == u'\n') return i;
    return -1;
}

} // namespace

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

Rewrite RemoveLineBreaks(const Source& document, Range selection) {
    const Range sel = clampSelection(document.length(), selection);
    if (sel.length == 0) return {};
    MemoryBound::checkUnits(sel.length);
    QString out;
    out.reserve(sel.length);
    document.read(sel, [&out](QStringView stretch) {
        appendWithoutBreaks(out, stretch);
        LongWork::pollStretch();
    });
    return replaceSelection(sel, std::move(out), true);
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
    bool hadCR = false;
    qsizetype lineFeeds = 0;
    const QString text = selectedWithLF(document, sel, &hadCR, &lineFeeds);
    // The rows are ranges of that one text: none is copied to be compared.
    const qsizetype rowCount = lineFeeds + 1;
    MemoryBound::check(rowCount * qint64(sizeof(Range)));
    std::vector<Range> rows;
    rows.reserve(std::size_t(rowCount));
    Polling polling;
    qsizetype from = 0;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', from)) {
        rows.push_back({from, lf - from});
        polling.done(lf + 1 - from + 16);
        from = lf + 1;
    }
    rows.push_back({from, text.size() - from});
    const auto row = [&text](Range r) { return QString::fromRawData(text.constData() + r.start, r.length); };
    const QCollator collator = SortArray::finderCollator();
    // A comparison reads at most the shorter row (and a little besides): the sort looks at Cancel
    // after about kPollUnits of them, however long the rows are. Cancelled, it leaves by the
    // exception, the rows in some order; the text they point into is not touched.
    std::sort(rows.begin(), rows.end(), [&](Range a, Range b) {
        polling.done(std::min(a.length, b.length) + 16);
        const int r = SortArray::FinderCompare(collator, row(a), row(b));
        return ascending ? r < 0 : r > 0;
    });
    LongWork::poll();
    MemoryBound::checkUnits(text.size());
    QString joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) joined += u'\n';
        joined.append(QStringView(text).sliced(rows[i].start, rows[i].length));
        polling.done(rows[i].length + 16);
    }
    if (!hadCR && joined == text) return {};
    return replaceSelection(sel, std::move(joined), true);
}

Rewrite ReverseSelectedRows(const Source& document, Range selection) {
    const Range sel = clampSelection(document.length(), selection);
    QString text = selectedWithLF(document, sel);
    if (!text.contains(u'\n')) return {};
    // The rows in the opposite order, each as it was: the whole text reversed, then each row turned
    // back (a surrogate pair too), in the text's own buffer.
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = begin + text.size();
    Polling polling;
    reverseUnits(begin, end, polling);
    for (char16_t* row = begin;;) {
        char16_t* const rowEnd = std::find(row, end, u'\n');
        reverseUnits(row, rowEnd, polling);
        polling.done(rowEnd - row + 16);
        if (rowEnd == end) break;
        row = rowEnd + 1;
    }
    return replaceSelection(sel, std::move(text), false);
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
