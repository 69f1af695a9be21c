// The text view's vertical scroll position, kept as a row of a piece of a line.
#include "editor/ui/TextViewScrollAnchor.h"

#include "editor/TextModel.h"

#include <algorithm>
#include <cmath>

// Calls findAgain first, so that after the cache has renumbered a long line's pieces the piece and
// row returned are the ones the anchor's row now has.
LayoutRow TextViewScrollAnchor::row() {
    findAgain();
    return {anchor_.line, anchor_.piece, anchor_.row};
}

void TextViewScrollAnchor::set(const Anchor& anchor) {
    anchor_ = anchor;
    noteStart();
}

void TextViewScrollAnchor::noteStart() {
    // A start is kept only when wrapping and the line is longer than one piece, the only case
    // whose piece indices can change; the line bounds check keeps the model from being asked about
    // a line it lacks.
    const bool longLine =
        cache_.wraps() && anchor_.line >= 0 && anchor_.line < model_.lineCount() &&
        model_.lineEnd(anchor_.line) - model_.lineStart(anchor_.line) > TextLayoutCache::kPiece;
    rowStart_ = longLine ? cache_.rowStart({anchor_.line, anchor_.piece, anchor_.row}) : -1;
    // Taken with the start, so that findAgain reacts only to renumberings made after it.
    seen_ = cache_.renumberings();
}

void TextViewScrollAnchor::findAgain() {
    if (seen_ == cache_.renumberings()) return;
    seen_ = cache_.renumberings();
    if (rowStart_ < 0 || anchor_.line >= model_.lineCount()) return;
    // The line stays; only the piece and row are found again from the row's start within the line.
    const LayoutRow found = cache_.rowNear(anchor_.line, rowStart_);
    anchor_.piece = found.piece;
    anchor_.row = found.row;
}

qsizetype TextViewScrollAnchor::globalRow(const LayoutRow& ref) {
    // For example, 10 rows in earlier lines, 5 in earlier pieces of this line and row 1 give 16.
    return cache_.rowIndex().rowsBefore(ref.line) + cache_.rowsBeforePiece(ref.line, ref.piece) + ref.row;
}

double TextViewScrollAnchor::documentHeight() const {
    // The margin counts twice, above the first row and below the last: 13 px, 100 rows of 20 px
    // give 2026.
    return 2.0 * topMargin_ + double(cache_.rowIndex().totalRows()) * rowHeight();
}

double TextViewScrollAnchor::maxY(int viewHeight) const {
    return std::max(0.0, documentHeight() - viewHeight);
}

double TextViewScrollAnchor::y() {
    return topMargin_ + double(globalRow(row())) * rowHeight() + anchor_.pixel;
}

void TextViewScrollAnchor::clamp() {
    findAgain();
    anchor_.line = std::clamp<qsizetype>(anchor_.line, 0, model_.lineCount() - 1);
    if (!cache_.wraps()) {
        anchor_.piece = 0;
        anchor_.row = 0;
    } else {
        anchor_.piece = cache_.clampPiece(anchor_.line, anchor_.piece);
        anchor_.row = std::clamp(anchor_.row, 0, cache_.pieceRows(anchor_.line, anchor_.piece) - 1);
    }
    const double rh = rowHeight();
    // Only the very first row may hold a negative pixel, down to -topMargin_; any other row keeps
    // it inside itself, just short of rh so it never names the next row.
    if (anchor_.line == 0 && anchor_.piece == 0 && anchor_.row == 0)
        anchor_.pixel = std::max(anchor_.pixel, -topMargin_);
    else
        anchor_.pixel = std::clamp(anchor_.pixel, 0.0, rh - 0.001);
    // Piece and row may have changed, so the row start is taken again.
    noteStart();
}

void TextViewScrollAnchor::setY(double y, int viewHeight) {
    const double rh = rowHeight();
    y = std::clamp(y, 0.0, maxY(viewHeight));
    const qsizetype total = cache_.rowIndex().totalRows();
    // With a 13 px margin and 20 px rows, y 53 gives row 2 with pixel 0, and y 5 gives row -1,
    // anchored on the first row at pixel -8.
    qsizetype row = qsizetype(std::floor((y - topMargin_) / rh));
    if (row < 0) {
        set(Anchor{0, 0, 0, y - topMargin_});
        return;
    }
    row = std::min(row, total - 1);
    const RowIndex& index = cache_.rowIndex();
    const qsizetype line = index.lineAtRow(row);
    // In a long line only the rows around it are split.
    const LayoutRow at = cache_.rowOfLine(line, int(row - index.rowsBefore(line)));
    anchor_ = Anchor{line, at.piece, at.row, y - (topMargin_ + double(row) * rh)};
    // Marks the fresh anchor as current, so clamp's findAgain does not move it by the start kept
    // for the old one.
    seen_ = cache_.renumberings();
    clamp();
}

void TextViewScrollAnchor::scrollByPixels(double dy, int viewHeight) {
    findAgain();
    // Jumps beyond four view heights (at least 400 px) go by position instead of walking row by
    // row.
    if (std::abs(dy) > 4.0 * std::max(viewHeight, 100)) return setY(y() + dy, viewHeight);
    const double rh = rowHeight();
    LayoutRow ref = row();
    double pixel = anchor_.pixel + dy;
    // For example, rows of 20 px, pixel 5 and dy 50 give 55: two rows down, pixel 15. At the last
    // row the rest is left to clamp.
    while (pixel >= rh && cache_.nextRow(ref))
        pixel -= rh;
    while (pixel < 0 && cache_.previousRow(ref))
        pixel += rh;
    anchor_ = Anchor{ref.line, ref.piece, ref.row, pixel};
    seen_ = cache_.renumberings(); // the walk gave the row as the pieces are numbered now
    clamp();
    const double bottom = maxY(viewHeight);
    // Near the end the walk can leave the view past maxY, so the anchor is set again at maxY.
    if (y() > bottom) setY(bottom, viewHeight);
}

void TextViewScrollAnchor::linesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines) {
    const qsizetype last = firstLine + removedLines;
    if (anchor_.line > last) {
        anchor_.line += addedLines - removedLines;
    } else if (anchor_.line > firstLine) {
        anchor_.line = firstLine;
        anchor_.piece = 0;
        anchor_.row = 0;
        // A tracked long line restarts at its start; an untracked one stays untracked.
        rowStart_ = rowStart_ < 0 ? -1 : 0;
    }
}
