// A regular expression's search in windows over a text's pieces: the storage itself where a window
// lies in one block of it, a small copy where blocks meet.
#include "text/PieceRegex.h"

#include "text/LongWork.h"
#include "text/MemoryBound.h"

#include <algorithm>
#include <vector>

namespace PieceRegex {
namespace {

thread_local Copied t_copied;

// The start positions of the first window laid in one block, and of every window copied where
// blocks meet; the windows in one block double from window to window, as reading costs the same
// whatever their size.
constexpr qsizetype kWindow = qsizetype(64) << 10;

// A unit that ends a line in any of the engine's conventions.
bool endsLine(char16_t u) {
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029 ||
           u == 0;
}

// Whether a window may end at `to` (inside the text): not inside a surrogate pair, and not just
// after a unit that ends a line, where "^" would be tried at the window's end (the engine reports
// no partial match for it there).
bool mayEndAt(const PieceFind::Pieces& text, qsizetype to) {
    const char16_t last = text.unit(to - 1);
    return !endsLine(last) && !(QChar::isHighSurrogate(last) && QChar::isLowSurrogate(text.unit(to)));
}

// The first place at or after `to` (inside the text) where a window may end, or the text's end. A
// run of line ends (empty lines) is passed over in the storage, a piece at a time.
qsizetype windowEndFrom(const PieceFind::Pieces& text, qsizetype to) {
    const qsizetype n = text.size();
    while (to < n && !mayEndAt(text, to)) {
        if (!endsLine(text.unit(to - 1))) {
            ++to; // inside a surrogate pair
            continue;
        }
        // Past the line ends that follow: the window ends after the unit that follows them at the
        // earliest.
        for (;;) {
            const PieceFind::Pieces::Piece piece = text.pieceAt(to);
            const QChar* const data = piece.units.data();
            qsizetype at = to - piece.start;
            while (at < piece.units.size() && endsLine(data[at].unicode()))
                ++at;
            to = piece.start + at;
            if (at < piece.units.size() || to == n) break;
        }
        if (to < n) ++to; // after the first unit that ends no line
    }
    return to;
}

// The last place at or before `to` and after `floor` where a window may end, `floor` when there is
// none, or the text's end when `to` is; a run of line ends is passed over in the storage, a piece
// at a time.
qsizetype windowEndBefore(const PieceFind::Pieces& text, qsizetype to, qsizetype floor) {
    while (to > floor && to < text.size() && !mayEndAt(text, to)) {
        if (!endsLine(text.unit(to - 1))) {
            --to; // inside a surrogate pair
            continue;
        }
        // Back to the first of the line ends before it: just before it a window may end (a line
        // end is no half of a pair).
        while (to > floor) {
            const PieceFind::Pieces::Piece piece = text.pieceAt(to - 1);
            const QChar* const data = piece.units.data();
            const qsizetype low = std::max(floor, piece.start) - piece.start;
            qsizetype at = to - piece.start;
            while (at > low && endsLine(data[at - 1].unicode()))
                --at;
            to = piece.start + at;
            if (at > low || to == floor) break;
        }
    }
    return to;
}

QString copied(const PieceFind::Pieces& text, qsizetype from, qsizetype to, bool poll) {
    MemoryBound::checkUnits(to - from);
    QString window(to - from, Qt::Uninitialized);
    text.copy(from, to, window.data(), poll);
    t_copied.units += to - from;
    t_copied.largest = std::max(t_copied.largest, to - from);
    return window;
}

// The whole text in one copy, searched as it always was.
PcreRegex::Result inOneCopy(PcreRegex& re, const PieceFind::Pieces& text, qsizetype start, PcreBudget& budget,
                            qsizetype& matchStart, qsizetype& matchEnd) {
    const PcreSubject subject(copied(text, 0, text.size(), true));
    const PcreRegex::Result result = re.exec(subject, start, budget);
    if (result == PcreRegex::Result::Match) {
        matchStart = re.groupStart(0);
        matchEnd = re.groupEnd(0);
    }
    return result;
}

} // namespace

PcreRegex::Result first(PcreRegex& re, const PieceFind::Pieces& text, qsizetype start, PcreBudget& budget,
                        qsizetype& matchStart, qsizetype& matchEnd) {
    const qsizetype n = text.size();
    if (!re.isValid() || start < 0 || start > n) return PcreRegex::Result::NoMatch;
    if (n == 0 || !re.searchesInWindows()) return inOneCopy(re, text, start, budget, matchStart, matchEnd);
    const qsizetype before = re.lookBehindUnits();
    qsizetype pos = start;
    qsizetype span = kWindow; // start positions of the next window laid in one block
    qsizetype need = 0;       // after an attempt reached a window's end: how far the next must reach
    for (;;) {
        qsizetype from = std::max<qsizetype>(0, pos - before);
        if (from > 0 && QChar::isLowSurrogate(text.unit(from)) && QChar::isHighSurrogate(text.unit(from - 1)))
            --from;
        // In the storage where the text before pos and after it lies in one block; else copied.
        qsizetype to = -1;
        const PieceFind::Pieces::Piece block = text.pieceAt(from);
        if (pos < block.end() && need <= block.end()) {
            to = windowEndBefore(text, std::min(block.end(), std::max(pos + std::min(span, n), need)), pos);
            if (to <= pos || to < need) to = -1;
        }
        QString window;
        if (to >= 0) {
            window = QString::fromRawData(block.units.data() + (from - block.start), to - from);
            span = std::min(span * 2, n);
        } else {
            to = windowEndFrom(text, std::min(n, std::max(pos + kWindow, need)));
            window = copied(text, from, to, false);
        }
        qsizetype reachedEnd = -1;
        PcreRegex::Result result;
        {
            const PcreSubject subject(window);
            result = re.execInWindow(subject, pos - from, budget, to == n, pos > start, reachedEnd);
        }
        if (result == PcreRegex::Result::Match) {
            matchStart = from + re.groupStart(0);
            matchEnd = from + re.groupEnd(0);
            return result;
        }
        if (result == PcreRegex::Result::LimitReached) return result;
        if (reachedEnd >= 0) {
            // The attempt there is made again with twice the text after it.
            pos = from + reachedEnd;
            need = std::min(n, pos + 2 * (to - pos));
        } else {
            if (to == n) return PcreRegex::Result::NoMatch;
            pos = to;
            need = 0;
        }
        LongWork::pollStretch();
    }
}

Copied copiedOnThisThread() {
    return t_copied;
}

void resetCopiedOnThisThread() {
    t_copied = {};
}

} // namespace PieceRegex
