// Laid-out lines of the text view: each line in bounded pieces, QTextLayouts for the few in view.
#include "editor/ui/TextLayoutCache.h"

#include "editor/TextModel.h"

#include <algorithm>

TextLayoutCache::TextLayoutCache(const TextModel& model) : model_(model) {
    reset();
}

TextLayoutCache::~TextLayoutCache() = default;

void TextLayoutCache::setConfig(const LayoutConfig& config) {
    parts_.measurer.configChanging(config);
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
    batches_.restart();
    parts_.measurer.resetCounts();
    lines_.clear();
    parts_.layouts.clear();
    widest_ = 0.0;
    pendingLine_ = -1;
    if (preedit_.line >= model_.lineCount()) preedit_.line = -1;
    const qsizetype count = model_.lineCount();
    if (keepRows)
        ; // every line is measured again from the first
    else if (wraps()) {
        rows_.reset(count, parts_.estimate.from(0));
    } else
        rows_.resetUniform(count);
    extentChanged_ = true;
}

TextLayoutCache::Line& TextLayoutCache::entry(qsizetype lineNo) {
    auto it = lines_.find(lineNo);
    if (it == lines_.end()) {
        Line line;
        line.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
        it = lines_.emplace(lineNo, std::move(line)).first;
    }
    if (it->second.pieces.empty()) parts_.splitter.split(it->second, lineNo, false);
    return it->second;
}

bool TextLayoutCache::hasUnfinishedLines() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [](const auto& entry) { return !entry.second.finished(); });
}

int TextLayoutCache::pieceCount(qsizetype line) {
    Line& l = entry(line);
    if (l.base > 0) parts_.jump.rebase(l, line, 0);
    if (!l.complete) parts_.splitter.split(l, line, true);
    return int(l.pieces.size());
}

int TextLayoutCache::jumpSide(qsizetype line, qsizetype offset) const {
    const auto it = lines_.find(line);
    if (it == lines_.end() || !parts_.jump.isFar(it->second, offset)) return 0;
    return offset < it->second.base ? -1 : 1;
}

int TextLayoutCache::lastPiece(qsizetype line) {
    Line& l = entry(line);
    if (wraps() && !l.complete && l.length - l.splitEnd() > LineJump::kFar)
        parts_.jump.rebase(l, line, parts_.breaks.jumpStart(line, l.length, LineJump::kBack));
    if (!l.complete) parts_.splitter.split(l, line, true);
    return int(l.pieces.size()) - 1;
}

LayoutRow TextLayoutCache::rowOfLine(qsizetype line, int rowInLine) {
    if (!wraps()) return {line, 0, 0};
    Line& l = entry(line);
    if (l.pieces.size() == 1 && l.finished())
        return {line, 0, std::clamp(rowInLine, 0, pieceRows(line, 0) - 1)};
    // Where the row lies is guessed as its rows were: in proportion to the units.
    if (rowInLine < l.prefix[0]) {
        // Before the split part: in what measuring has split (taken as the pieces from the line's
        // start), or in the rows estimated after it.
        const qsizetype leadEnd = l.leadEnd();
        const qsizetype offset =
            rowInLine < l.leadRows
                ? 0
                : leadEnd + qsizetype(double(rowInLine - l.leadRows) * double(l.base - leadEnd) /
                                      double(std::max(1, l.prefix[0] - l.leadRows)));
        parts_.jump.rebase(l, line, parts_.breaks.jumpStart(line, offset, LineJump::kBack));
    } else if (!l.complete) {
        const int splitRows = parts_.splitter.rowsBefore(l, l.pieces.size());
        if (rowInLine >= splitRows + parts_.estimate.rows(LineJump::kFar)) {
            const qsizetype from = l.splitEnd();
            const qsizetype offset =
                from + qsizetype(double(rowInLine - splitRows) * double(l.length - from) /
                                 double(std::max(1, parts_.splitter.unsplitRows(l))));
            parts_.jump.rebase(
                l, line, parts_.breaks.jumpStart(line, std::min(offset, l.length - 1), LineJump::kBack));
        }
    }
    // Split from a little before the row, so that its rows are those of the whole line where text
    // with break opportunities wraps alike from any start; a guess that fell short is not split up
    // to: the view shows what is split next to it.
    for (const qsizetype stop = l.splitEnd() + LineJump::kFar + LineJump::kBack;
         !l.complete && l.splitEnd() < stop && rowInLine >= parts_.splitter.rowsBefore(l, l.pieces.size());)
        parts_.splitter.split(l, line, false);
    const int total = parts_.splitter.rowsBefore(l, l.pieces.size());
    if (rowInLine >= total) {
        const int last = int(l.pieces.size()) - 1;
        return {line, last, parts_.estimate.of(l.pieces.back()) - 1};
    }
    const auto begin = l.prefix.begin();
    const int index = std::max(
        0, int(std::upper_bound(begin, begin + qsizetype(l.pieces.size()) + 1, rowInLine) - begin) - 1);
    const int row =
        std::clamp(rowInLine - l.prefix[size_t(index)], 0, parts_.estimate.of(l.pieces[size_t(index)]) - 1);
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
    if (parts_.jump.isFar(l, offset)) {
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
    parts_.splitter.splitUpTo(l, line, size_t(std::max(index, 0)) + 1);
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
    if (parts_.jump.isFar(l, offset))
        parts_.jump.rebase(l, line, parts_.breaks.jumpStart(line, offset, LineJump::kBack));
    parts_.splitter.splitUpTo(l, line, 1, offset);
    const auto it = std::upper_bound(l.pieces.begin(), l.pieces.end(), offset,
                                     [](qsizetype off, const Piece& p) { return off < p.start; });
    return std::max(0, int(it - l.pieces.begin()) - 1);
}

int TextLayoutCache::pieceRows(qsizetype line, int index) {
    Line& l = entry(line);
    index = clampPiece(line, index);
    if (l.pieces.size() == 1 && l.finished())
        return l.pieces[0].rows >= 0 ? l.pieces[0].rows : rows_.rows(line);
    return parts_.estimate.of(l.pieces[size_t(index)]);
}

qsizetype TextLayoutCache::unchangedFrom(qsizetype line, qsizetype offset) {
    if (!wraps() || !lines_.count(line)) return -1;
    Line& l = entry(line);
    parts_.splitter.splitUpTo(l, line, size_t(pieceAt(line, offset)) + 1);
    // As far as the first piece of before: the rows meet there or (in text without break
    // opportunities) likely never.
    if (!l.after.empty()) {
        const qsizetype first = l.firstAfter();
        while (l.met < 0 && !l.complete && l.pieces.back().end() <= first)
            parts_.splitter.split(l, line, false);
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
    parts_.splitter.splitUpTo(l, line, size_t(index));
    return parts_.splitter.rowsBefore(l, size_t(index));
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
            parts_.jump.rebase(it->second, ref.line, parts_.breaks.jumpStart(ref.line, base, kPiece / 2));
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

double TextLayoutCache::pieceX(qsizetype line, int index) {
    if (wraps()) return 0.0;
    Line& l = entry(line);
    index = clampPiece(line, index);
    knowX(l, line, size_t(index) + 1);
    return l.xs.x(l.pieces, size_t(index));
}

void TextLayoutCache::knowX(Line& l, qsizetype line, size_t pieces) {
    const size_t known = std::max<size_t>(l.xs.known(), 1);
    if (pieces > known + PieceMeasurer::kWidthsTogether)
        parts_.measurer.measureWidths(l.pieces, line, known - 1, pieces - 1);
    const double widest = widest_;
    l.xs.extend(
        l.pieces, pieces,
        [&](size_t i) {
            Piece& before = l.pieces[i];
            // Measured only: a layout kept for every piece of a long line would cost more memory
            // than the line itself.
            if (before.width < 0 && !parts_.measurer.measureWidth(line, before, l.xs.x(l.pieces, i)))
                build(line, before, int(i));
            return before.width;
        },
        widest_);
    if (widest_ > widest) extentChanged_ = true;
}

void TextLayoutCache::movedSideways(Line& l, qsizetype line, size_t from) {
    // A piece with tabs has its stops where the line's fall in it: it is laid out and measured anew,
    // and those after it stand wherever it then ends.
    size_t end = PieceXs::kNone;
    for (size_t i = from; i < l.pieces.size(); ++i)
        if (l.pieces[i].hasTab) {
            dropLayout({line, int(i)});
            l.pieces[i].width = -1.0;
            end = std::min(end, i + 1);
        }
    l.xs.widthChangedBefore(from, end);
}

int TextLayoutCache::pieceAtX(qsizetype line, double x) {
    if (wraps()) return 0;
    Line& l = entry(line);
    knowX(l, line, 1);
    // x grows with the index: the pieces are measured on only while they start before it.
    while (l.xs.x(l.pieces, l.xs.known() - 1) <= x && hasPiece(line, int(l.xs.known())))
        knowX(l, line, l.xs.known() + 1);
    size_t low = 0, high = l.xs.known(); // the first piece that starts after x
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (l.xs.x(l.pieces, mid) <= x)
            low = mid + 1;
        else
            high = mid;
    }
    return std::max(0, int(low) - 1);
}

int TextLayoutCache::lineRows(qsizetype lineNo) {
    if (!wraps()) return 1;
    const auto it = lines_.find(lineNo);
    if (it == lines_.end()) return parts_.estimate.rows(model_.lineEnd(lineNo) - model_.lineStart(lineNo));
    Line& l = entry(lineNo);
    return std::max(parts_.splitter.rowsBefore(l, l.pieces.size()) + parts_.splitter.unsplitRows(l), 1);
}

void TextLayoutCache::updateLineRows(qsizetype lineNo) {
    if (wraps() && rows_.setRows(lineNo, lineRows(lineNo))) extentChanged_ = true;
}

std::unique_ptr<QTextLayout> TextLayoutCache::build(qsizetype lineNo, Piece& piece, int index) {
    // Without wrapping, where the piece stands (known for every piece laid out or measured).
    const auto held = wraps() ? lines_.end() : lines_.find(lineNo);
    const double x = held == lines_.end() ? 0.0 : held->second.xs.x(held->second.pieces, size_t(index));
    const double oldWidth = piece.width;
    std::unique_ptr<QTextLayout> layout = parts_.layouts.build(lineNo, piece, x);
    const double width = piece.width;
    if (wraps()) {
        if (const auto it = lines_.find(lineNo); it != lines_.end()) it->second.forgetRows(size_t(index));
        updateLineRows(lineNo);
    } else {
        Line& l = lines_[lineNo];
        if (oldWidth >= 0 && oldWidth != width) {
            movedSideways(l, lineNo, size_t(index) + 1);
        }
        parts_.measurer.noteWidthMeasured();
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
        parts_.layouts.added({line, index}, [&](const Key& last) {
            auto it = lines_.find(last.line);
            if (it != lines_.end() && last.piece < int(it->second.pieces.size()))
                it->second.pieces[size_t(last.piece)].layout.reset();
        });
    } else {
        parts_.layouts.touch({line, index});
    }
    return p.layout.get();
}

void TextLayoutCache::dropLayout(Key key) {
    auto it = lines_.find(key.line);
    if (it != lines_.end() && key.piece < int(it->second.pieces.size()))
        it->second.pieces[size_t(key.piece)].layout.reset();
    parts_.layouts.forget(key);
}

void TextLayoutCache::prune() {
    if (qsizetype(lines_.size()) <= 2 * kCapacity) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        const Line& l = it->second;
        if (l.finished() && l.pieces.size() <= 1 && (l.pieces.empty() || !l.pieces[0].layout))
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
        entryLine.forgetRows(size_t(index));
        if (!wraps() && p.width >= 0) {
            p.width = -1;
            movedSideways(entryLine, l, size_t(index) + 1);
        }
    };
    invalidate(preedit_.line, preedit_.offset);
    batches_.drop();
    preedit_.line = text.isEmpty() ? -1 : line;
    preedit_.offset = offset;
    preedit_.text = text;
    preedit_.formats = formats;
    invalidate(preedit_.line, preedit_.offset);
}

bool TextLayoutCache::takeExtentChanged() {
    return std::exchange(extentChanged_, false);
}

bool TextLayoutCache::measureSome(int budgetMs) {
    return batches_.measureSome(budgetMs);
}

bool TextLayoutCache::measuredHere(qsizetype line) const {
    return line == preedit_.line || lines_.count(line);
}

qsizetype TextLayoutCache::unfinishedFrom(qsizetype from) const {
    for (auto it = lines_.lower_bound(from); it != lines_.end(); ++it)
        if (!it->second.finished()) return it->first;
    return -1;
}

void TextLayoutCache::counted(qsizetype first, const int* rows, qsizetype count) {
    if (rows_.setRows(first, rows, count)) extentChanged_ = true;
}

bool TextLayoutCache::measureLine(qsizetype line, const QElapsedTimer& timer, int budgetMs) {
    const auto it = lines_.find(line);
    if (it == lines_.end()) {
        // A line of one piece is counted without an entry of its own.
        Piece piece;
        piece.length = std::max<qsizetype>(0, model_.lineEnd(line) - model_.lineStart(line));
        if (piece.length <= kPiece) {
            const int rows = parts_.measurer.countRows(line, piece);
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
            const int rows = parts_.measurer.countRows(line, piece);
            if (rows >= 0) {
                piece.rows = rows;
                l.forgetRows(i);
                changed = true;
            } else {
                build(line, piece, int(i));
            }
        }
        if (l.finished()) break;
        if (timer.hasExpired(budgetMs)) {
            if (changed) updateLineRows(line);
            return false;
        }
        if (l.base > 0) {
            // The line from its start up to the part a jump split.
            parts_.jump.extendLead(l, line);
            if (l.base == 0) i = l.pieces.size(); // joined: every piece is counted
        } else {
            parts_.splitter.split(l, line, false);
        }
        changed = true;
    }
    if (changed) updateLineRows(line);
    if (l.pieces.size() == 1 && !l.pieces[0].layout) lines_.erase(line);
    return true;
}

void TextLayoutCache::linesChanged(qsizetype first, qsizetype removed, qsizetype added) {
    rows_.replaceLines(first, removed + 1, added + 1, parts_.estimate.from(first));
    extentChanged_ = true;
    batches_.linesChanged(first, removed, added);
    if (removed == 0 && added == 0 && lines_.count(first)) {
        pendingLine_ = first; // contentsChanged says where in the line
        return;
    }
    pendingLine_ = -1;
    // Entries of the touched lines go; later ones move.
    const qsizetype last = first + removed;
    const qsizetype delta = added - removed;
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
    parts_.layouts.linesReplaced(first, last, delta);
}

void TextLayoutCache::contentsChanged(qsizetype position, qsizetype removed, qsizetype added) {
    batches_.drop();
    const qsizetype lineNo = std::exchange(pendingLine_, -1);
    if (lineNo < 0) return;
    auto it = lines_.find(lineNo);
    if (it == lines_.end()) return;
    const qsizetype offset = position - model_.lineStart(lineNo);
    if (parts_.edits.edited(it->second, lineNo, offset, removed, added)) lines_.erase(it);
    updateLineRows(lineNo);
}
