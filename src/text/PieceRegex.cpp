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
// A copy of the whole text is made a stretch at a time, with a chance to cancel between them.
constexpr qsizetype kCopyStretch = qsizetype(256) << 10;

// A unit that ends a line in any of the engine's conventions.
bool endsLine(char16_t u) {
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029 ||
           u == 0;
}

// The text as stretches that lie one after another in storage.
class Blocks {
public:
    explicit Blocks(const PieceFind::Pieces& text) : size_(text.size()) {
        qsizetype at = 0;
        for (const QStringView piece : text.parts()) {
            if (!blocks_.empty() && blocks_.back().data + blocks_.back().size == piece.data())
                blocks_.back().size += piece.size();
            else
                blocks_.push_back({at, piece.data(), piece.size()});
            at += piece.size();
        }
    }

    struct Block {
        qsizetype start;
        const QChar* data;
        qsizetype size;
        qsizetype end() const { return start + size; }
    };

    qsizetype size() const { return size_; }
    // The block that holds pos (pos inside the text).
    const Block& at(qsizetype pos) const {
        const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), pos,
                                         [](qsizetype p, const Block& b) { return p < b.start; });
        return *(it - 1);
    }
    char16_t unit(qsizetype pos) const {
        const Block& b = at(pos);
        return b.data[pos - b.start].unicode();
    }
    // [from, to) copied into `out`.
    void copy(qsizetype from, qsizetype to, QChar* out, bool poll) const {
        qsizetype sinceLook = 0;
        while (from < to) {
            const Block& b = at(from);
            const qsizetype n = std::min(to, b.end()) - from;
            std::copy_n(b.data + (from - b.start), n, out);
            out += n;
            from += n;
            sinceLook += n;
            if (poll && sinceLook >= kCopyStretch) {
                sinceLook = 0;
                LongWork::pollStretch();
            }
        }
    }

    // Whether a window may end at `to` (inside the text): not inside a surrogate pair, and not just
    // after a unit that ends a line, where "^" would be tried at the window's end (the engine
    // reports no partial match for it there).
    bool mayEndAt(qsizetype to) const {
        const char16_t last = unit(to - 1);
        return !endsLine(last) && !(QChar::isHighSurrogate(last) && QChar::isLowSurrogate(unit(to)));
    }

private:
    std::vector<Block> blocks_;
    qsizetype size_;
};

QString copied(const Blocks& text, qsizetype from, qsizetype to, bool poll) {
    MemoryBound::checkUnits(to - from);
    QString window(to - from, Qt::Uninitialized);
    text.copy(from, to, window.data(), poll);
    t_copied.units += to - from;
    t_copied.largest = std::max(t_copied.largest, to - from);
    return window;
}

// The whole text in one copy, searched as it always was.
PcreRegex::Result inOneCopy(PcreRegex& re, const Blocks& text, qsizetype start, PcreBudget& budget,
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

PcreRegex::Result first(PcreRegex& re, const PieceFind::Pieces& pieces, qsizetype start, PcreBudget& budget,
                        qsizetype& matchStart, qsizetype& matchEnd) {
    const Blocks text(pieces);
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
        const Blocks::Block& block = text.at(from);
        if (pos < block.end() && need <= block.end()) {
            to = std::min(block.end(), std::max(pos + std::min(span, n), need));
            while (to < n && to > pos && !text.mayEndAt(to))
                --to;
            if (to <= pos || to < need) to = -1;
        }
        QString window;
        if (to >= 0) {
            window = QString::fromRawData(block.data + (from - block.start), to - from);
            span = std::min(span * 2, n);
        } else {
            to = std::min(n, std::max(pos + kWindow, need));
            while (to < n && !text.mayEndAt(to))
                ++to;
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
