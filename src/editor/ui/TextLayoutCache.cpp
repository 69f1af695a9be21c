// Laid-out lines of the text view: each line in bounded pieces, QTextLayouts for the few in view.
#include "editor/ui/TextLayoutCache.h"

#include "editor/TextModel.h"
#include "text/ParallelParts.h"

#include <QElapsedTimer>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <shared_mutex>
#include <thread>

namespace {

constexpr qsizetype kLookBack = 256; // how far back a piece end looks for a break opportunity
// An offset this far after what is split of a long line is jumped to rather than split up to; a jump
// splits from this far before the offset on, so that what a view shows above it is split too.
constexpr qsizetype kFar = 4 * TextLayoutCache::kPiece;
constexpr qsizetype kJumpBack = 2 * TextLayoutCache::kPiece;

// Idle measuring counts lines in batches: the first small, then each twice as large, up to a size
// whose copy takes a few milliseconds. With a new font the counting threads know no character yet and
// give the first two batches back uncounted; this thread measures those lines alone, learning the
// characters from the first of them, so the smaller they are the sooner the threads take over.
constexpr qsizetype kFirstBatch = 128;
constexpr qsizetype kLargestBatch = 1 << 16;
constexpr qsizetype kBatchUnits = 1 << 21;
constexpr qsizetype kShare = 64; // lines a counting thread takes at a time
// How long the cache's own thread counts beside the others in one call: it is the thread that shows
// the window and answers the user, and the others go on without it.
constexpr int kOwnCountMs = 2;
constexpr qsizetype kNoMoreLines = std::numeric_limits<qsizetype>::max() / 2;

// Threads that count rows in the background, kept between batches: two less than the cores, so
// that the program's own thread has one, and the display server and the window manager another
// to show the window and answer the user without waiting for them.
QThreadPool& countingThreads() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(int(std::max(3u, std::thread::hardware_concurrency()) - 2));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

} // namespace

// Lines copied out of the text, so that the counting threads can go on while the text changes;
// what they count after a change is dropped.
struct TextLayoutCache::Batch {
    qsizetype first = 0;
    double width = 0.0;
    std::vector<RowMeasurer> readers; // one for each counting thread; the first for the cache's own
    // The lines' text, one after the other: kBatchUnits, left uninitialised (only what is copied in
    // is ever touched, so a batch of short lines takes memory for those alone).
    std::unique_ptr<char16_t[]> text{new char16_t[size_t(kBatchUnits)]};
    std::vector<std::pair<qsizetype, qsizetype>> spans; // each line's place in text; no length: not counted
    std::vector<int> rows;                              // each line's count, or what RowMeasurer gave instead
    std::atomic<qsizetype> next{0};                     // the first line no thread has taken
    std::atomic<qsizetype> found{0};                    // lines whose text is in place
    std::atomic<bool> complete{false};                  // every line is in place: `found` is the batch's size
    std::atomic<int> pending{0};                        // counting threads not done
    qsizetype applied = 0;                              // lines put into the row index so far

    // Counts lines a share at a time until none is left, or until `timer` passes `budgetMs`.
    void count(RowMeasurer& reader, const QElapsedTimer* timer = nullptr, int budgetMs = 0) {
        for (;;) {
            if (timer && timer->hasExpired(budgetMs)) return;
            const qsizetype from = next.fetch_add(kShare);
            if (from >= kNoMoreLines) return;
            qsizetype available = found.load(std::memory_order_acquire);
            while (available < from + kShare) {
                if (complete.load(std::memory_order_acquire)) {
                    available = found.load(std::memory_order_acquire);
                    break;
                }
                std::this_thread::yield();
                available = found.load(std::memory_order_acquire);
            }
            const qsizetype to = std::min(from + kShare, available);
            if (from >= to) return;
            std::shared_lock lock(reader.tablesLock());
            for (qsizetype i = from; i < to; ++i) {
                const auto [at, length] = spans[size_t(i)];
                if (length > 0) rows[size_t(i)] = reader.rows(QStringView(text.get() + at, length), width);
            }
        }
    }
};

TextLayoutCache::TextLayoutCache(const TextModel& model) : model_(model) {
    reset();
}

TextLayoutCache::~TextLayoutCache() {
    dropBatch();
}

void TextLayoutCache::setConfig(const LayoutConfig& config) {
    if (measurer_ && (config.font != config_.font || config.tabDistance != config_.tabDistance))
        measurer_.reset();
    // A window settling its size (its frame arriving from the window manager, a scroll bar
    // appearing) changes only the wrap width, once the text is in: every line is measured again
    // anyway, so the rows known at the old width stand in as estimates instead of a pass over
    // every line of the text.
    LayoutConfig sameWidth = config;
    sameWidth.wrapWidth = config_.wrapWidth;
    const bool keepRows = wraps() && config.wrapWidth > 0 && config.measureAll && sameWidth == config_ &&
                          !rows_.uniform() && rows_.lineCount() == model_.lineCount();
    config_ = config;
    reset(keepRows);
}

void TextLayoutCache::reset(bool keepRows) {
    dropBatch();
    counted_ = declined_ = 0;
    lines_.clear();
    lru_.clear();
    widest_ = 0.0;
    pendingLine_ = -1;
    measuredUpTo_ = 0;
    remeasure_.clear();
    batchLines_ = 0;
    if (preeditLine_ >= model_.lineCount()) preeditLine_ = -1;
    const qsizetype count = model_.lineCount();
    if (keepRows)
        ; // every line is measured again from the first
    else if (wraps()) {
        rows_.reset(count, estimatesFrom(0));
    } else
        rows_.resetUniform(count);
    extentChanged_ = true;
}

std::function<int(qsizetype)> TextLayoutCache::estimatesFrom(qsizetype first) const {
    // The index asks for the lines in order: one walk through them.
    return [this, lines = model_.walkLines(first), walked = first](qsizetype line) mutable {
        if (line != walked) lines = model_.walkLines(line);
        walked = line + 1;
        qsizetype start = 0, end = 0;
        lines.next(start, end);
        return estimateRows(end - start);
    };
}

int TextLayoutCache::estimateRows(qsizetype units) const {
    if (!wraps() || units <= 0) return 1;
    const double rows = std::ceil(double(units) * config_.charWidth / config_.wrapWidth);
    return int(std::clamp(rows, 1.0, 1e9));
}

TextLayoutCache::Line& TextLayoutCache::entry(qsizetype lineNo) {
    auto it = lines_.find(lineNo);
    if (it == lines_.end()) {
        Line line;
        line.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
        it = lines_.emplace(lineNo, std::move(line)).first;
    }
    if (it->second.pieces.empty()) split(it->second, lineNo, false);
    return it->second;
}

void TextLayoutCache::splitUpTo(Line& line, qsizetype lineNo, size_t pieces, qsizetype offset) {
    while (!line.complete && (line.pieces.size() < pieces || line.pieces.back().end() <= offset))
        split(line, lineNo, false);
}

int TextLayoutCache::unsplitRows(const Line& line) const {
    if (line.complete) return 0;
    const qsizetype from = splitEnd(line);
    if (line.after.empty()) return from < line.length ? estimateRows(line.length - from) : 0;
    // The gaps between the pieces of before: shorter than a row they add none, as the rows of the
    // split part and of those pieces each end with a short row already.
    const qsizetype gaps = line.length - from - line.afterUnits;
    const int gapRows = gaps <= 0 ? 0 : int(std::floor(double(gaps) * config_.charWidth / config_.wrapWidth));
    return line.afterRows + gapRows;
}

int TextLayoutCache::rowsBefore(Line& line, size_t pieces) {
    pieces = std::min(pieces, line.pieces.size());
    if (line.prefix.size() < pieces + 1) line.prefix.resize(pieces + 1);
    for (; line.prefixKnown <= pieces; ++line.prefixKnown) {
        const size_t i = line.prefixKnown;
        line.prefix[i] = line.prefix[i - 1] + rowsOf(line.pieces[i - 1]);
    }
    return line.prefix[pieces];
}

TextLayoutCache::Piece TextLayoutCache::popAfter(Line& line) {
    Piece piece = std::move(line.after.back());
    line.after.pop_back();
    line.afterRows -= rowsOf(piece);
    line.afterUnits -= piece.length;
    piece.start += line.afterShift;
    return piece;
}

void TextLayoutCache::pushAfter(Line& line, Piece piece) {
    piece.layout.reset();
    piece.start -= line.afterShift;
    line.afterRows += rowsOf(piece);
    line.afterUnits += piece.length;
    line.after.push_back(std::move(piece));
}

bool TextLayoutCache::hasUnfinishedLines() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [](const auto& entry) { return !finished(entry.second); });
}

qsizetype TextLayoutCache::nextBoundary(qsizetype lineNo, qsizetype start, qsizetype length,
                                        qsizetype size) const {
    if (length - start <= size) return length;
    return boundaryAt(lineNo, start + size);
}

qsizetype TextLayoutCache::boundaryAt(qsizetype lineNo, qsizetype target) const {
    if (target <= kLookBack) return target;
    const qsizetype lineStart = model_.lineStart(lineNo);
    if (const qsizetype quick = asciiBoundary(lineStart + target - kLookBack); quick >= 0)
        return target - kLookBack + quick;
    const QString window = model_.text(lineStart + target - kLookBack, kLookBack + 4);
    for (auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        QTextBoundaryFinder finder(type, window);
        finder.setPosition(kLookBack);
        const qsizetype at = finder.isAtBoundary() ? kLookBack : finder.toPreviousBoundary();
        if (at > 0) return target - kLookBack + at;
    }
    return window.at(kLookBack - 1).isHighSurrogate() ? target - 1 : target;
}

qsizetype TextLayoutCache::asciiBoundary(qsizetype from) const {
    // Between two ASCII letters or digits there is no line-break opportunity and always a grapheme
    // boundary; after a blank that follows one, before a letter, there is an opportunity. The usual case
    // (a window of such letters and digits, or one with a word start in its letters and digits at its
    // end) is decided by looking at the units, without the boundary finders.
    QString scratch;
    const QStringView window = model_.textView(from, kLookBack + 1, scratch);
    if (window.size() < kLookBack + 1) return -1;
    static constexpr auto kAlphaNumeric = [] {
        std::array<bool, 128> table{};
        for (char16_t u = 0; u < 128; ++u)
            table[u] = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        return table;
    }();
    const char16_t* const units = window.utf16();
    const auto alphaNumeric = [&](qsizetype i) { return units[i] < 128 && kAlphaNumeric[units[i]]; };
    qsizetype at = kLookBack;
    if (!alphaNumeric(at)) return -1;
    while (at > 0 && alphaNumeric(at - 1))
        --at;
    if (at == 0) return kLookBack;
    // (Before a digit Qt's rules look further back: a number after a blank after a number goes on it.)
    const bool letter = units[at] > u'9';
    if (letter && at >= 2 && units[at - 1] == u' ' && alphaNumeric(at - 2)) return at;
    return -1;
}

std::vector<qsizetype> TextLayoutCache::rowStarts(QStringView text) {
    std::vector<qsizetype> starts;
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    if (measurer_->rows(text, config_.wrapWidth, &starts) > 0) return starts;
    // What the measurer cannot promise: the rows of a layout, as build() makes it.
    ++layoutsBuilt_;
    QTextLayout layout(text.toString(), config_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(config_.tabDistance);
    layout.setTextOption(option);
    layout.beginLayout();
    starts.clear();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(config_.wrapWidth);
        starts.push_back(row.textStart());
    }
    layout.endLayout();
    return starts;
}

qsizetype TextLayoutCache::rowAlignedEnd(qsizetype lineNo, Piece& piece, qsizetype end, qsizetype meet) {
    const QStringView text =
        model_.textView(model_.lineStart(lineNo) + piece.start, end - piece.start, scratch_);
    const std::vector<qsizetype> starts = rowStarts(text);
    // One row only (a window wider than a piece's text): the piece ends where its text does.
    if (starts.size() < 2 || starts.back() <= 0) return end;
    // A row that starts where a piece of before the edit does: the piece ends there, so that the
    // next split takes the pieces of before as they were.
    if (meet > piece.start && meet < end) {
        const auto at = std::find(starts.begin() + 1, starts.end(), meet - piece.start);
        if (at != starts.end()) {
            piece.rows = int(at - starts.begin());
            return meet;
        }
    }
    piece.rows = int(starts.size()) - 1;
    return piece.start + starts.back();
}

TextLayoutCache::Piece TextLayoutCache::cut(const Line& line, qsizetype lineNo, qsizetype start,
                                            qsizetype meet, qsizetype limit) {
    Piece piece;
    piece.start = start;
    ++piecesSplit_;
    // The piece that would hold the last edit ends a little after it, or before it when it
    // starts far before it: the next keystroke there lays out a few rows, not a whole piece.
    qsizetype size = kPiece;
    const qsizetype near = wraps()
                               ? std::clamp<qsizetype>(qsizetype(3 * config_.wrapWidth / config_.charWidth),
                                                       kLookBack, kPiece / 4)
                               : kLookBack;
    if (line.edited >= start && line.edited < start + kPiece)
        size = line.edited - start > 2 * near ? line.edited - start - near : line.edited - start + near;
    else if (line.edited >= 0 && start > line.edited && start < line.edited + kPiece / 2)
        size = 2 * near; // the rows shown after the edit flow anew at each keystroke
    qsizetype end = nextBoundary(lineNo, start, limit >= 0 ? limit : line.length, size);
    // Wrapped, a piece is a paragraph of its own: it ends where a row of the whole line
    // starts, so that the next piece's first row is the row the whole line has there (no
    // piece ends in a row cut short).
    if (wraps() && end < line.length) {
        end = rowAlignedEnd(lineNo, piece, end, meet);
        if (size < kPiece && piece.rows < 0) {
            // A small piece within one row would end in the middle of it.
            end = nextBoundary(lineNo, start, line.length, kPiece);
            if (end < line.length) end = rowAlignedEnd(lineNo, piece, end, meet);
        }
    }
    piece.length = end - start;
    unitsSplit_ += piece.length;
    if (wraps()) {
        if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
        piece.uniform = measurer_->uniformKey(
            model_.textView(model_.lineStart(lineNo) + piece.start, piece.length, scratch_),
            config_.wrapWidth);
    }
    return piece;
}

void TextLayoutCache::split(Line& line, qsizetype lineNo, bool all) {
    qsizetype start = splitEnd(line);
    while (start < line.length || line.pieces.empty()) {
        while (!line.after.empty() && line.after.back().start + line.afterShift < start)
            popAfter(line);
        if (!line.after.empty() && line.after.back().start + line.afterShift == start && start > 0) {
            // The pieces of before are taken as far as they follow each other: several edits
            // leave gaps between them, split again when reached.
            if (line.met < 0) line.met = start;
            while (!line.after.empty() && line.after.back().start + line.afterShift == start) {
                Piece kept = popAfter(line);
                start = kept.end();
                line.pieces.push_back(std::move(kept));
            }
            if (!all) break;
            continue;
        }
        Piece piece =
            cut(line, lineNo, start, line.after.empty() ? -1 : line.after.back().start + line.afterShift);
        start = piece.end();
        line.pieces.push_back(std::move(piece));
        if (!all) break;
    }
    line.complete = start >= line.length;
    // What the pieces now cover is no longer counted among the pieces of before.
    while (!line.after.empty() && (line.complete || line.after.back().start + line.afterShift < start))
        popAfter(line);
}

int TextLayoutCache::pieceCount(qsizetype line) {
    Line& l = entry(line);
    if (l.base > 0) rebase(l, line, 0);
    if (!l.complete) split(l, line, true);
    return int(l.pieces.size());
}

bool TextLayoutCache::isFar(const Line& line, qsizetype offset) const {
    return wraps() && (offset < line.base || (!line.complete && offset > splitEnd(line) + kFar));
}

int TextLayoutCache::jumpSide(qsizetype line, qsizetype offset) const {
    const auto it = lines_.find(line);
    if (it == lines_.end() || !isFar(it->second, offset)) return 0;
    return offset < it->second.base ? -1 : 1;
}

qsizetype TextLayoutCache::jumpStart(qsizetype lineNo, qsizetype offset, qsizetype back) const {
    const qsizetype target = offset - back;
    return target <= kPiece ? 0 : boundaryAt(lineNo, target);
}

void TextLayoutCache::setBaseRows(Line& line) {
    const qsizetype leadEnd = splitLeadEnd(line);
    line.prefix[0] =
        line.base == 0 ? 0 : line.leadRows + (line.base > leadEnd ? estimateRows(line.base - leadEnd) : 0);
    forgetRows(line, 0);
}

void TextLayoutCache::rebase(Line& line, qsizetype lineNo, qsizetype newBase, bool splitFirst) {
    ++renumberings_;
    // Every index of the line changes: its layouts go.
    lru_.remove_if([&](const Key& key) { return key.line == lineNo; });
    for (Piece& piece : line.lead)
        piece.layout.reset();
    // What lies after the new start is kept as pieces of before, the earliest last.
    while (!line.pieces.empty() && line.pieces.back().start >= newBase) {
        pushAfter(line, std::move(line.pieces.back()));
        line.pieces.pop_back();
    }
    // What lies before it: measuring's progress from the line's start is kept, the rest dropped.
    if (line.base == 0 && line.lead.empty()) {
        for (Piece& piece : line.pieces) {
            piece.layout.reset();
            if (piece.rows < 0) {
                const QStringView text =
                    model_.textView(model_.lineStart(lineNo) + piece.start, piece.length, scratch_);
                piece.rows = std::max<int>(1, int(rowStarts(text).size()));
            }
            line.leadRows += piece.rows;
        }
        line.lead = std::move(line.pieces);
    }
    line.pieces.clear();
    const qsizetype leadEnd = splitLeadEnd(line);
    if (newBase <= leadEnd) {
        line.pieces = std::move(line.lead);
        line.lead.clear();
        line.leadRows = 0;
        line.base = 0;
    } else {
        line.base = newBase;
    }
    line.complete = false;
    line.prefix.assign(1, 0);
    line.prefixKnown = 1;
    setBaseRows(line);
    if (splitFirst) split(line, lineNo, false);
}

void TextLayoutCache::extendLead(Line& line, qsizetype lineNo) {
    const qsizetype from = splitLeadEnd(line);
    // The first piece of the split part after it: the lead meets it where a row starts there.
    const auto next = std::partition_point(line.pieces.begin(), line.pieces.end(),
                                           [&](const Piece& p) { return p.start <= from; });
    Piece piece = cut(line, lineNo, from, next == line.pieces.end() ? -1 : next->start);
    if (piece.rows < 0) {
        const int counted = countRows(lineNo, piece);
        const QStringView text =
            model_.textView(model_.lineStart(lineNo) + piece.start, piece.length, scratch_);
        piece.rows = counted >= 0 ? counted : std::max<int>(1, int(rowStarts(text).size()));
    }
    const qsizetype end = piece.end();
    line.leadRows += piece.rows;
    line.lead.push_back(std::move(piece));
    const auto met = std::partition_point(line.pieces.begin(), line.pieces.end(),
                                          [&](const Piece& p) { return p.start < end; });
    if (met != line.pieces.end() && met->start == end)
        joinLead(line, lineNo, size_t(met - line.pieces.begin()));
    else if (end >= splitEnd(line))
        joinLead(line, lineNo, line.pieces.size()); // passed them without meeting a row start
    else
        setBaseRows(line);
}

void TextLayoutCache::joinLead(Line& line, qsizetype lineNo, size_t from) {
    ++renumberings_;
    const int moved = int(line.lead.size()) - int(from);
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (it->line == lineNo && it->piece < int(from)) {
            it = lru_.erase(it);
            continue;
        }
        if (it->line == lineNo) it->piece += moved;
        ++it;
    }
    std::vector<Piece> pieces = std::move(line.lead);
    pieces.reserve(pieces.size() + line.pieces.size() - from);
    for (size_t i = from; i < line.pieces.size(); ++i)
        pieces.push_back(std::move(line.pieces[i]));
    line.pieces = std::move(pieces);
    line.lead.clear();
    line.leadRows = 0;
    line.base = 0;
    line.complete = splitEnd(line) >= line.length;
    line.prefix.assign(1, 0);
    line.prefixKnown = 1;
}

int TextLayoutCache::lastPiece(qsizetype line) {
    Line& l = entry(line);
    if (wraps() && !l.complete && l.length - splitEnd(l) > kFar)
        rebase(l, line, jumpStart(line, l.length, kJumpBack));
    if (!l.complete) split(l, line, true);
    return int(l.pieces.size()) - 1;
}

LayoutRow TextLayoutCache::rowOfLine(qsizetype line, int rowInLine) {
    if (!wraps()) return {line, 0, 0};
    Line& l = entry(line);
    if (l.pieces.size() == 1 && finished(l))
        return {line, 0, std::clamp(rowInLine, 0, pieceRows(line, 0) - 1)};
    // Where the row lies is guessed as its rows were: in proportion to the units.
    if (rowInLine < l.prefix[0]) {
        // Before the split part: in what measuring has split (taken as the pieces from the line's
        // start), or in the rows estimated after it.
        const qsizetype leadEnd = splitLeadEnd(l);
        const qsizetype offset =
            rowInLine < l.leadRows
                ? 0
                : leadEnd + qsizetype(double(rowInLine - l.leadRows) * double(l.base - leadEnd) /
                                      double(std::max(1, l.prefix[0] - l.leadRows)));
        rebase(l, line, jumpStart(line, offset, kJumpBack));
    } else if (!l.complete) {
        const int splitRows = rowsBefore(l, l.pieces.size());
        if (rowInLine >= splitRows + estimateRows(kFar)) {
            const qsizetype from = splitEnd(l);
            const qsizetype offset =
                from + qsizetype(double(rowInLine - splitRows) * double(l.length - from) /
                                 double(std::max(1, unsplitRows(l))));
            rebase(l, line, jumpStart(line, std::min(offset, l.length - 1), kJumpBack));
        }
    }
    // Split from a little before the row, so that its rows are those of the whole line where text
    // with break opportunities wraps alike from any start; a guess that fell short is not split up
    // to: the view shows what is split next to it.
    for (const qsizetype stop = splitEnd(l) + kFar + kJumpBack;
         !l.complete && splitEnd(l) < stop && rowInLine >= rowsBefore(l, l.pieces.size());)
        split(l, line, false);
    const int total = rowsBefore(l, l.pieces.size());
    if (rowInLine >= total) {
        const int last = int(l.pieces.size()) - 1;
        return {line, last, rowsOf(l.pieces.back()) - 1};
    }
    const auto begin = l.prefix.begin();
    const int index = std::max(
        0, int(std::upper_bound(begin, begin + qsizetype(l.pieces.size()) + 1, rowInLine) - begin) - 1);
    const int row = std::clamp(rowInLine - l.prefix[size_t(index)], 0, rowsOf(l.pieces[size_t(index)]) - 1);
    return {line, index, row};
}

qsizetype TextLayoutCache::rowStart(const LayoutRow& ref) {
    const qsizetype start = piece(ref.line, ref.piece).start;
    QTextLayout* laidOut = layout(ref.line, ref.piece);
    const QTextLine row = laidOut->lineAt(std::clamp(ref.row, 0, laidOut->lineCount() - 1));
    return start + (row.isValid() ? row.textStart() : 0);
}

LayoutRow TextLayoutCache::rowNear(qsizetype line, qsizetype offset) {
    Line& l = entry(line);
    if (offset < l.base) return {line, 0, 0};
    if (isFar(l, offset)) {
        const int last = int(l.pieces.size()) - 1;
        return {line, last, pieceRows(line, last) - 1};
    }
    const int index = pieceAt(line, offset);
    const qsizetype start = piece(line, index).start;
    QTextLayout* laidOut = layout(line, index);
    const QTextLine row = laidOut->lineForTextPosition(int(offset - start));
    return {line, index, row.isValid() ? row.lineNumber() : laidOut->lineCount() - 1};
}

int TextLayoutCache::clampPiece(qsizetype line, int index) {
    Line& l = entry(line);
    splitUpTo(l, line, size_t(std::max(index, 0)) + 1);
    return std::clamp(index, 0, int(l.pieces.size()) - 1);
}

bool TextLayoutCache::hasPiece(qsizetype line, int index) {
    return index >= 0 && clampPiece(line, index) == index;
}

const TextLayoutCache::Piece& TextLayoutCache::piece(qsizetype line, int index) {
    Line& l = entry(line);
    return l.pieces[size_t(clampPiece(line, index))];
}

int TextLayoutCache::pieceAt(qsizetype line, qsizetype offset) {
    Line& l = entry(line);
    if (isFar(l, offset)) rebase(l, line, jumpStart(line, offset, kJumpBack));
    splitUpTo(l, line, 1, offset);
    const auto it = std::upper_bound(l.pieces.begin(), l.pieces.end(), offset,
                                     [](qsizetype off, const Piece& p) { return off < p.start; });
    return std::max(0, int(it - l.pieces.begin()) - 1);
}

int TextLayoutCache::pieceRows(qsizetype line, int index) {
    Line& l = entry(line);
    index = clampPiece(line, index);
    if (l.pieces.size() == 1 && finished(l))
        return l.pieces[0].rows >= 0 ? l.pieces[0].rows : rows_.rows(line);
    return rowsOf(l.pieces[size_t(index)]);
}

qsizetype TextLayoutCache::unchangedFrom(qsizetype line, qsizetype offset) {
    if (!wraps() || !lines_.count(line)) return -1;
    Line& l = entry(line);
    splitUpTo(l, line, size_t(pieceAt(line, offset)) + 1);
    // As far as the first piece of before: the rows meet there or (in text without break
    // opportunities) likely never.
    if (!l.after.empty()) {
        const qsizetype first = l.after.back().start + l.afterShift;
        while (l.met < 0 && !l.complete && l.pieces.back().end() <= first)
            split(l, line, false);
    }
    updateLineRows(line);
    return l.met > offset && !l.rowStartsKept ? l.met : -1;
}

int TextLayoutCache::rowsBeforePiece(qsizetype line, int index) {
    if (!wraps()) return 0;
    if (index <= 0) {
        const auto it = lines_.find(line); // the rows before the part a jump split
        return it == lines_.end() ? 0 : it->second.prefix[0];
    }
    Line& l = entry(line);
    splitUpTo(l, line, size_t(index));
    return rowsBefore(l, size_t(index));
}

bool TextLayoutCache::nextRow(LayoutRow& ref) {
    if (wraps()) {
        if (ref.row + 1 < pieceRows(ref.line, ref.piece)) {
            ++ref.row;
            return true;
        }
        if (hasPiece(ref.line, ref.piece + 1)) {
            ++ref.piece;
            ref.row = 0;
            return true;
        }
    }
    if (ref.line + 1 >= model_.lineCount()) return false;
    ref = {ref.line + 1, 0, 0};
    return true;
}

bool TextLayoutCache::previousRow(LayoutRow& ref) {
    if (wraps()) {
        if (ref.row > 0) {
            --ref.row;
            return true;
        }
        if (ref.piece > 0) {
            --ref.piece;
            ref.row = pieceRows(ref.line, ref.piece) - 1;
            return true;
        }
        if (const auto it = lines_.find(ref.line); it != lines_.end() && it->second.base > 0) {
            // Before the part a jump split: split from half a piece before it.
            const qsizetype base = it->second.base;
            rebase(it->second, ref.line, jumpStart(ref.line, base, kPiece / 2));
            ref = rowNear(ref.line, base - 1);
            return true;
        }
    }
    if (ref.line <= 0) return false;
    ref.line -= 1;
    ref.piece = wraps() ? lastPiece(ref.line) : 0;
    ref.row = wraps() ? pieceRows(ref.line, ref.piece) - 1 : 0;
    return true;
}

int TextLayoutCache::lineRows(qsizetype lineNo) {
    if (!wraps()) return 1;
    const auto it = lines_.find(lineNo);
    if (it == lines_.end()) return estimateRows(model_.lineEnd(lineNo) - model_.lineStart(lineNo));
    Line& l = entry(lineNo);
    return std::max(rowsBefore(l, l.pieces.size()) + unsplitRows(l), 1);
}

void TextLayoutCache::updateLineRows(qsizetype lineNo) {
    if (wraps() && rows_.setRows(lineNo, lineRows(lineNo))) extentChanged_ = true;
}

qint64 TextLayoutCache::layoutsBuilt_ = 0;

bool TextLayoutCache::holdsPreedit(qsizetype lineNo, const Piece& piece) const {
    // As pieceAt() would find it (without splitting further).
    const qsizetype lineLength = model_.lineEnd(lineNo) - model_.lineStart(lineNo);
    return lineNo == preeditLine_ && preeditOffset_ >= piece.start &&
           (preeditOffset_ < piece.end() || (preeditOffset_ == piece.end() && piece.end() >= lineLength));
}

std::unique_ptr<QTextLayout> TextLayoutCache::build(qsizetype lineNo, Piece& piece, int index) {
    ++layoutsBuilt_;
    const QString text = model_.text(model_.lineStart(lineNo) + piece.start, piece.length);
    piece.hasTab = text.contains(QLatin1Char('\t'));
    auto layout = std::make_unique<QTextLayout>(text, config_.font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const double tab = config_.tabDistance;
    option.setTabStopDistance(tab);
    // Without wrapping, where the piece stands (known for every piece laid out or measured).
    const auto held = wraps() ? lines_.end() : lines_.find(lineNo);
    const double x = held == lines_.end() ? 0.0 : held->second.xs.x(held->second.pieces, size_t(index));
    if (!wraps() && piece.hasTab) {
        if (const ShiftedTabs tabs = shiftedTabs(x, text.size()); tabs.shift > 0)
            option.setTabs(RowMeasurer::tabStops(tab, tabs));
    }
    layout->setTextOption(option);
    if (holdsPreedit(lineNo, piece)) {
        const int at = int(preeditOffset_ - piece.start);
        layout->setPreeditArea(at, preeditText_);
        QList<QTextLayout::FormatRange> formats = preeditFormats_;
        for (QTextLayout::FormatRange& range : formats)
            range.start += at;
        layout->setFormats(formats);
    }
    layout->beginLayout();
    int rows = 0;
    double width = 0.0;
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid()) break;
        row.setLineWidth(wraps() ? config_.wrapWidth : 1e7);
        row.setPosition(QPointF(0.0, rows * config_.rowHeight + config_.ascent - row.ascent()));
        width = std::max(width, row.naturalTextWidth());
        ++rows;
    }
    layout->endLayout();
    const double oldWidth = piece.width;
    piece.rows = std::max(rows, 1);
    piece.width = width;
    if (wraps()) {
        if (const auto it = lines_.find(lineNo); it != lines_.end()) forgetRows(it->second, size_t(index));
        updateLineRows(lineNo);
    } else {
        Line& l = lines_[lineNo];
        if (oldWidth >= 0 && oldWidth != width) {
            movedSideways(l, lineNo, size_t(index) + 1);
        }
        ++widthsMeasured_;
        if (size_t(index) < l.xs.known() && x + width > widest_) {
            widest_ = x + width;
            extentChanged_ = true;
        }
    }
    return layout;
}

QTextLayout* TextLayoutCache::layout(qsizetype line, int index) {
    Line& l = entry(line);
    index = clampPiece(line, index);
    if (!wraps()) pieceX(line, index);
    Piece& p = l.pieces[size_t(index)];
    if (!p.layout) {
        p.layout = build(line, p, index);
        lru_.push_front({line, index});
        while (qsizetype(lru_.size()) > kCapacity) {
            const Key last = lru_.back();
            lru_.pop_back();
            auto it = lines_.find(last.line);
            if (it != lines_.end() && last.piece < int(it->second.pieces.size()))
                it->second.pieces[size_t(last.piece)].layout.reset();
        }
    } else {
        touch({line, index});
    }
    return p.layout.get();
}

void TextLayoutCache::touch(Key key) {
    if (!lru_.empty() && lru_.front() == key) return;
    const auto it = std::find(lru_.begin(), lru_.end(), key);
    if (it != lru_.end())
        lru_.splice(lru_.begin(), lru_, it);
    else
        lru_.push_front(key);
}

void TextLayoutCache::dropLayout(Key key) {
    auto it = lines_.find(key.line);
    if (it != lines_.end() && key.piece < int(it->second.pieces.size()))
        it->second.pieces[size_t(key.piece)].layout.reset();
    lru_.remove(key);
}

void TextLayoutCache::prune() {
    if (qsizetype(lines_.size()) <= 2 * kCapacity) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        const Line& l = it->second;
        if (finished(l) && l.pieces.size() <= 1 && (l.pieces.empty() || !l.pieces[0].layout))
            it = lines_.erase(it);
        else
            ++it;
    }
}

void TextLayoutCache::setPreedit(qsizetype line, qsizetype offset, const QString& text,
                                 const QList<QTextLayout::FormatRange>& formats) {
    auto invalidate = [&](qsizetype l, qsizetype off) {
        if (l < 0 || l >= model_.lineCount()) return;
        Line& entryLine = entry(l);
        const int index = pieceAt(l, off);
        Piece& p = entryLine.pieces[size_t(index)];
        dropLayout({l, index});
        p.rows = -1;
        forgetRows(entryLine, size_t(index));
        if (!wraps() && p.width >= 0) {
            p.width = -1;
            movedSideways(entryLine, l, size_t(index) + 1);
        }
    };
    invalidate(preeditLine_, preeditOffset_);
    dropBatch();
    preeditLine_ = text.isEmpty() ? -1 : line;
    preeditOffset_ = offset;
    preeditText_ = text;
    preeditFormats_ = formats;
    invalidate(preeditLine_, preeditOffset_);
}

bool TextLayoutCache::takeExtentChanged() {
    return std::exchange(extentChanged_, false);
}

int TextLayoutCache::countRows(qsizetype lineNo, const Piece& piece) {
    if (lineNo == preeditLine_) return -1; // the composition is laid out with the piece
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    const QStringView text = model_.textView(model_.lineStart(lineNo) + piece.start, piece.length, scratch_);
    const int rows = measurer_->rows(text, config_.wrapWidth);
    if (rows < 0) ++declined_;
    ++counted_;
    return rows;
}

void TextLayoutCache::dropBatch() {
    for (const std::shared_ptr<Batch>& batch : batches_)
        batch->next.store(kNoMoreLines); // the threads take no more lines of it
    batches_.clear();
}

void TextLayoutCache::startBatch(qsizetype first) {
    // The storage of the last batch is taken again once no thread holds it any more.
    std::shared_ptr<Batch> batch = std::move(spare_);
    if (!batch || batch.use_count() > 1) batch = std::make_shared<Batch>();
    Batch& b = *batch;
    b.next.store(0);
    b.found.store(0);
    b.complete.store(false);
    b.applied = 0;
    b.first = first;
    b.width = config_.wrapWidth;
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    QThreadPool& pool = countingThreads();
    b.readers.clear();
    for (int k = 0; k <= pool.maxThreadCount(); ++k)
        b.readers.push_back(measurer_->reader());
    const qsizetype lines = std::min(batchLines_, model_.lineCount() - b.first);
    b.spans.resize(size_t(lines));
    b.rows.assign(size_t(lines), -1);
    // The threads count the lines found so far while this one copies the rest.
    const qsizetype helpers = std::min<qsizetype>(pool.maxThreadCount(), (lines - 1) / kShare);
    b.pending.store(int(helpers));
    for (qsizetype k = 1; k <= helpers; ++k)
        pool.start([batch, k] {
            batch->count(batch->readers[size_t(k)]);
            batch->pending.fetch_sub(1, std::memory_order_release);
        });
    TextBuffer::LineWalker walker = model_.walkLines(b.first);
    qsizetype used = 0;
    qsizetype i = 0;
    for (; i < lines; ++i) {
        const qsizetype line = b.first + i;
        qsizetype start = 0, end = 0;
        walker.next(start, end);
        const qsizetype length = std::max<qsizetype>(0, end - start);
        b.spans[size_t(i)] = {0, 0};
        if (line == preeditLine_ || length > kPiece || lines_.count(line)) {
            // Left to this thread.
        } else if (length == 0) {
            b.rows[size_t(i)] = 1;
        } else {
            if (used + length > kBatchUnits) break;
            const QStringView text = model_.textView(start, length, scratch_);
            std::copy(text.utf16(), text.utf16() + length, b.text.get() + used);
            b.spans[size_t(i)] = {used, length};
            used += length;
        }
        if ((i + 1) % kShare == 0) b.found.store(i + 1, std::memory_order_release);
    }
    b.found.store(i, std::memory_order_release);
    b.complete.store(true, std::memory_order_release);
    batches_.push_back(std::move(batch));
    batchLines_ = std::min(kLargestBatch, batchLines_ * 2);
}

bool TextLayoutCache::applyBatch(Batch& b, const QElapsedTimer& timer, int budgetMs) {
    const qsizetype n = b.found.load(std::memory_order_acquire);
    for (qsizetype i = b.applied; i < n;) {
        // The counted lines go into the index a run at a time.
        qsizetype run = i;
        while (run < n && b.rows[size_t(run)] >= 0)
            ++run;
        if (run > i) {
            if (rows_.setRows(b.first + i, b.rows.data() + i, run - i)) extentChanged_ = true;
            counted_ += run - i;
            i = run;
            measuredUpTo_ = b.first + i;
            continue;
        }
        // Declined, not learned yet, or not a line the batch counts: this thread measures it,
        // reading the clock after each such line (learning characters and laying out take long).
        measuredUpTo_ = b.first + i;
        if (!measureLine(b.first + i, timer, budgetMs)) {
            b.applied = i;
            return false;
        }
        measuredUpTo_ = b.first + i + 1;
        ++i;
        if (timer.hasExpired(budgetMs)) {
            b.applied = i;
            return false;
        }
    }
    b.applied = n;
    return true;
}

bool TextLayoutCache::measureLine(qsizetype line, const QElapsedTimer& timer, int budgetMs) {
    const auto it = lines_.find(line);
    if (it == lines_.end()) {
        // A line of one piece is counted without an entry of its own.
        Piece piece;
        piece.length = std::max<qsizetype>(0, model_.lineEnd(line) - model_.lineStart(line));
        if (piece.length <= kPiece) {
            const int rows = countRows(line, piece);
            if (rows >= 0) {
                if (rows_.setRows(line, rows)) extentChanged_ = true;
                return true;
            }
        }
    }
    Line& l = entry(line);
    bool changed = false;
    // A long line is split a piece at a time, reading the clock after each: what is left waits
    // for the next call, estimated meanwhile.
    for (size_t i = 0;;) {
        for (; i < l.pieces.size(); ++i) {
            Piece& piece = l.pieces[i];
            if (piece.rows >= 0) continue;
            const int rows = countRows(line, piece);
            if (rows >= 0) {
                piece.rows = rows;
                forgetRows(l, i);
                changed = true;
            } else {
                build(line, piece, int(i));
            }
        }
        if (finished(l)) break;
        if (timer.hasExpired(budgetMs)) {
            if (changed) updateLineRows(line);
            return false;
        }
        if (l.base > 0) {
            // The line from its start up to the part a jump split.
            extendLead(l, line);
            if (l.base == 0) i = l.pieces.size(); // joined: every piece is counted
        } else {
            split(l, line, false);
        }
        changed = true;
    }
    if (changed) updateLineRows(line);
    if (l.pieces.size() == 1 && !l.pieces[0].layout) lines_.erase(line);
    return true;
}

bool TextLayoutCache::measureSome(int budgetMs) {
    waits_ = false;
    if (!wraps() || !config_.measureAll) return false;
    QElapsedTimer timer;
    timer.start();
    const qsizetype count = model_.lineCount();
    if (batchLines_ <= 0) batchLines_ = kFirstBatch;
    // Lines edited after measuring had passed them go first, on this thread; a line the budget
    // leaves part way stays first and is taken up again.
    while (!remeasure_.empty()) {
        auto& [from, to] = remeasure_.front();
        const qsizetype line = from;
        if (line < count && !measureLine(line, timer, budgetMs)) return true;
        if (++from >= to) remeasure_.erase(remeasure_.begin());
        if (timer.hasExpired(budgetMs)) return true;
    }
    if (!batches_.empty() && measuredUpTo_ != batches_.front()->first + batches_.front()->applied)
        dropBatch();
    const auto allTaken = [](const Batch& b) {
        return b.next.load() >= b.found.load(std::memory_order_acquire);
    };
    // Lines an edit left split only part of the way are finished first.
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (finished(it->second)) {
            ++it;
            continue;
        }
        const qsizetype lineNo = it->first;
        if (!measureLine(lineNo, timer, budgetMs)) return true;
        it = lines_.upper_bound(lineNo);
    }
    for (;;) {
        // What the threads are done with goes into the index, oldest first.
        while (!batches_.empty() && allTaken(*batches_.front()) &&
               batches_.front()->pending.load(std::memory_order_acquire) == 0) {
            if (!applyBatch(*batches_.front(), timer, budgetMs)) return true;
            spare_ = std::move(batches_.front());
            batches_.pop_front();
        }
        if (batches_.empty() && measuredUpTo_ >= count) return false;
        // The next batch is made ready once every line of the newest is taken.
        const Batch* newest = batches_.empty() ? nullptr : batches_.back().get();
        const qsizetype next = newest ? newest->first + newest->found.load() : measuredUpTo_;
        if (next < count && batches_.size() < 2 && (!newest || allTaken(*newest))) {
            startBatch(next);
            continue;
        }
        // This thread counts beside the others for a moment; they go on meanwhile.
        for (const std::shared_ptr<Batch>& batch : batches_)
            if (!allTaken(*batch)) {
                batch->count(batch->readers[0], &timer, std::min(budgetMs, kOwnCountMs));
                break;
            }
        if (timer.hasExpired(std::min(budgetMs, kOwnCountMs))) return true;
        // Every line is taken and the threads are still at the last of them.
        if (std::all_of(batches_.begin(), batches_.end(), [&](const auto& b) { return allTaken(*b); }) &&
            batches_.front()->pending.load(std::memory_order_acquire) > 0) {
            waits_ = true;
            return true;
        }
    }
}

void TextLayoutCache::linesChanged(qsizetype first, qsizetype removed, qsizetype added) {
    dropBatch();
    rows_.replaceLines(first, removed + 1, added + 1, estimatesFrom(first));
    extentChanged_ = true;
    const qsizetype last = first + removed;
    const qsizetype delta = added - removed;
    // Lines waiting to be measured again move with the edit, those it replaced going; the edited lines
    // join them when measuring had passed them, as their rows are only estimates now.
    std::vector<std::pair<qsizetype, qsizetype>> remeasure;
    for (const auto& [from, to] : remeasure_) {
        if (from < first) remeasure.emplace_back(from, std::min(to, first));
        if (to > last + 1) remeasure.emplace_back(std::max(from, last + 1) + delta, to + delta);
    }
    if (measuredUpTo_ > last) {
        measuredUpTo_ += delta;
        if (config_.measureAll && wraps()) remeasure.emplace_back(first, first + added + 1);
    } else if (measuredUpTo_ > first) {
        measuredUpTo_ = first;
    }
    std::sort(remeasure.begin(), remeasure.end());
    remeasure_.clear();
    for (const auto& [from, to] : remeasure) {
        if (from >= measuredUpTo_) break;
        if (!remeasure_.empty() && from <= remeasure_.back().second)
            remeasure_.back().second = std::min(std::max(remeasure_.back().second, to), measuredUpTo_);
        else
            remeasure_.emplace_back(from, std::min(to, measuredUpTo_));
    }
    if (removed == 0 && added == 0 && lines_.count(first)) {
        pendingLine_ = first; // contentsChanged says where in the line
        return;
    }
    pendingLine_ = -1;
    // Entries of the touched lines go; later ones move.
    std::vector<std::pair<qsizetype, Line>> moved;
    for (auto it = lines_.lower_bound(first); it != lines_.end();) {
        if (it->first > last && delta != 0) moved.emplace_back(it->first + delta, std::move(it->second));
        if (it->first <= last || delta != 0)
            it = lines_.erase(it);
        else
            ++it;
    }
    for (auto& [line, entryLine] : moved)
        lines_.emplace(line, std::move(entryLine));
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (it->line >= first && it->line <= last) {
            it = lru_.erase(it);
            continue;
        }
        if (it->line > last) it->line += delta;
        ++it;
    }
}

void TextLayoutCache::contentsChanged(qsizetype position, qsizetype removed, qsizetype added) {
    dropBatch();
    const qsizetype lineNo = std::exchange(pendingLine_, -1);
    if (lineNo < 0) return;
    auto it = lines_.find(lineNo);
    if (it == lines_.end()) return;
    Line& l = it->second;
    const qsizetype offset = position - model_.lineStart(lineNo);
    // An edit before the part a jump split: the line is split from its start again, that part kept
    // as pieces of before (the line's length is the old one until below: nothing is split here).
    if (l.base > 0 && offset < l.base + kEditMargin) rebase(l, lineNo, 0, false);
    // A long line has tens of thousands of pieces: found by halving, not counted up to.
    const size_t keep =
        size_t(std::partition_point(l.pieces.begin(), l.pieces.end(),
                                    [&](const Piece& p) { return p.end() + kEditMargin <= offset; }) -
               l.pieces.begin());
    // One pass over the layouts kept: a long line has many pieces after the edit.
    const auto dropLayouts = [&] {
        lru_.remove_if([&](const Key& key) { return key.line == lineNo && key.piece >= int(keep); });
    };
    if (wraps()) {
        dropLayouts();
        // Wrapped, the pieces after the edit keep their rows if the rows split again meet them:
        // those split so far and those of an earlier edit not met yet, wholly after this one.
        const qsizetype delta = added - removed;
        const qsizetype editEnd = offset + removed + kEditMargin;
        if (!l.after.empty() && l.after.back().start + l.afterShift < editEnd) {
            // An edit among them (past what is split): each is moved now, those it touches go.
            std::vector<Piece> old = std::move(l.after);
            const qsizetype shift = std::exchange(l.afterShift, 0);
            l.after.clear();
            l.afterRows = 0;
            l.afterUnits = 0;
            for (Piece& p : old) {
                p.start += shift;
                if (p.start >= editEnd) {
                    p.start += delta;
                    pushAfter(l, std::move(p));
                } else if (p.end() + kEditMargin <= offset) {
                    pushAfter(l, std::move(p));
                }
            }
        } else {
            l.afterShift += delta; // all of them lie after it
        }
        // The first edit in a line split to its end moves every piece: room for them at once
        // (growing by doubling, as a keystroke after it moves a few).
        if (const size_t needed = l.after.size() + (l.pieces.size() - keep); needed > l.after.capacity())
            l.after.reserve(std::max(needed, 2 * l.after.capacity()));
        for (size_t i = l.pieces.size(); i-- > keep && l.pieces[i].start >= editEnd;) {
            Piece& p = l.pieces[i];
            p.start += delta;
            pushAfter(l, std::move(p));
        }
        keepRowStartsAfter(l, lineNo, removed, added);
    }
    l.edited = offset + added;
    l.met = -1;
    forgetRows(l, keep);
    if (!wraps() && keepPiecesAfter(l, lineNo, keep, offset, removed, added)) {
        // The pieces after the edit stay as they were, moved with it.
    } else if (keep == 0 && l.after.empty() && l.base == 0) {
        dropLayouts();
        lines_.erase(it);
    } else {
        dropLayouts();
        l.pieces.resize(keep);
        l.xs.forgetFrom(keep);
        l.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
        l.complete = false;
    }
    updateLineRows(lineNo);
}
