// The text view's vertical scroll position, kept as a row of a piece of a line.
#include "editor/ui/TextViewScrollAnchor.h"

#include "editor/TextModel.h"

#include <algorithm>
#include <cmath>

qsizetype TextViewScrollAnchor::globalRow(const LayoutRow& ref) {
    return cache_.rowIndex().rowsBefore(ref.line) + cache_.rowsBeforePiece(ref.line, ref.piece) + ref.row;
}

double TextViewScrollAnchor::documentHeight() const {
    return 2.0 * topMargin_ + double(cache_.rowIndex().totalRows()) * rowHeight();
}

double TextViewScrollAnchor::maxY(int viewHeight) const {
    return std::max(0.0, documentHeight() - viewHeight);
}

double TextViewScrollAnchor::y() {
    return topMargin_ + double(globalRow(row())) * rowHeight() + anchor_.pixel;
}

void TextViewScrollAnchor::clamp() {
    anchor_.line = std::clamp<qsizetype>(anchor_.line, 0, model_.lineCount() - 1);
    if (!cache_.wraps()) {
        anchor_.piece = 0;
        anchor_.row = 0;
    } else {
        anchor_.piece = cache_.clampPiece(anchor_.line, anchor_.piece);
        anchor_.row = std::clamp(anchor_.row, 0, cache_.pieceRows(anchor_.line, anchor_.piece) - 1);
    }
    const double rh = rowHeight();
    if (anchor_.line == 0 && anchor_.piece == 0 && anchor_.row == 0)
        anchor_.pixel = std::max(anchor_.pixel, -topMargin_);
    else
        anchor_.pixel = std::clamp(anchor_.pixel, 0.0, rh - 0.001);
}

void TextViewScrollAnchor::setY(double y, int viewHeight) {
    const double rh = rowHeight();
    y = std::clamp(y, 0.0, maxY(viewHeight));
    const qsizetype total = cache_.rowIndex().totalRows();
    qsizetype row = qsizetype(std::floor((y - topMargin_) / rh));
    if (row < 0) {
        anchor_ = Anchor{0, 0, 0, y - topMargin_};
        return;
    }
    row = std::min(row, total - 1);
    const RowIndex& index = cache_.rowIndex();
    const qsizetype line = index.lineAtRow(row);
    int inLine = int(row - index.rowsBefore(line));
    int piece = 0;
    if (cache_.wraps()) {
        while (inLine >= cache_.pieceRows(line, piece) && cache_.hasPiece(line, piece + 1)) {
            inLine -= cache_.pieceRows(line, piece);
            ++piece;
        }
        inLine = std::clamp(inLine, 0, cache_.pieceRows(line, piece) - 1);
    } else {
        inLine = 0;
    }
    anchor_ = Anchor{line, piece, inLine, y - (topMargin_ + double(row) * rh)};
    clamp();
}

void TextViewScrollAnchor::scrollByPixels(double dy, int viewHeight) {
    if (std::abs(dy) > 4.0 * std::max(viewHeight, 100)) return setY(y() + dy, viewHeight);
    const double rh = rowHeight();
    LayoutRow ref = row();
    double pixel = anchor_.pixel + dy;
    while (pixel >= rh && cache_.nextRow(ref))
        pixel -= rh;
    while (pixel < 0 && cache_.previousRow(ref))
        pixel += rh;
    anchor_ = Anchor{ref.line, ref.piece, ref.row, pixel};
    clamp();
    const double bottom = maxY(viewHeight);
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
    }
}
