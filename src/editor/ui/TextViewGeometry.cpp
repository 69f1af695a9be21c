// The text view's geometry: the scroll anchor, scroll bars, and positions to points and back.
#include "editor/ui/QuimbrelTextView.h"

#include "editor/ui/TextNavigation.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

double QuimbrelTextView::textLeft() const {
    return insetLR_ + 5.0;
}

QPointF QuimbrelTextView::textOrigin() const {
    return {textLeft(), insetTB_};
}

double QuimbrelTextView::wrapWidth() const {
    return std::max(16.0, double(viewport()->width()) - 2.0 * textLeft());
}

qsizetype QuimbrelTextView::totalRows() const {
    return cache_.rowIndex().totalRows();
}

double QuimbrelTextView::documentHeight() const {
    return 2.0 * insetTB_ + double(totalRows()) * rowHeight();
}

qsizetype QuimbrelTextView::globalRow(const RowRef& ref) {
    return cache_.rowIndex().rowsBefore(ref.line) + cache_.rowsBeforePiece(ref.line, ref.piece) + ref.row;
}

double QuimbrelTextView::scrollY() {
    return insetTB_ + double(globalRow({anchor_.line, anchor_.piece, anchor_.row})) * rowHeight() +
           anchor_.pixel;
}

void QuimbrelTextView::clampAnchor() {
    anchor_.line = std::clamp<qsizetype>(anchor_.line, 0, model_->lineCount() - 1);
    if (!cache_.wraps()) {
        anchor_.piece = 0;
        anchor_.row = 0;
    } else {
        anchor_.piece = cache_.clampPiece(anchor_.line, anchor_.piece);
        anchor_.row = std::clamp(anchor_.row, 0, cache_.pieceRows(anchor_.line, anchor_.piece) - 1);
    }
    const double rh = rowHeight();
    if (anchor_.line == 0 && anchor_.piece == 0 && anchor_.row == 0)
        anchor_.pixel = std::max(anchor_.pixel, -insetTB_);
    else
        anchor_.pixel = std::clamp(anchor_.pixel, 0.0, rh - 0.001);
}

void QuimbrelTextView::setScrollY(double y) {
    const double rh = rowHeight();
    const double maxY = std::max(0.0, documentHeight() - viewport()->height());
    y = std::clamp(y, 0.0, maxY);
    const qsizetype total = totalRows();
    qsizetype row = qsizetype(std::floor((y - insetTB_) / rh));
    if (row < 0) {
        anchor_ = Anchor{0, 0, 0, y - insetTB_};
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
    anchor_ = Anchor{line, piece, inLine, y - (insetTB_ + double(row) * rh)};
    clampAnchor();
}

void QuimbrelTextView::scrollByPixels(double dy) {
    const double rh = rowHeight();
    if (std::abs(dy) > 4.0 * std::max(viewport()->height(), 100)) {
        setScrollY(scrollY() + dy);
    } else {
        RowRef ref{anchor_.line, anchor_.piece, anchor_.row};
        double pixel = anchor_.pixel + dy;
        while (pixel >= rh && cache_.nextRow(ref))
            pixel -= rh;
        while (pixel < 0 && cache_.previousRow(ref))
            pixel += rh;
        anchor_ = Anchor{ref.line, ref.piece, ref.row, pixel};
        clampAnchor();
        const double maxY = std::max(0.0, documentHeight() - viewport()->height());
        if (scrollY() > maxY) setScrollY(maxY);
    }
    updateScrollBars();
    viewport()->update();
}

void QuimbrelTextView::updateScrollBars() {
    settingScrollBars_ = true;
    const double viewHeight = viewport()->height();
    const double maxY = std::max(0.0, documentHeight() - viewHeight);
    scrollUnit_ = maxY > double(INT_MAX / 2) ? rowHeight() : 1.0;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::ceil(maxY / scrollUnit_)));
    vertical->setPageStep(std::max(1, int(viewHeight / scrollUnit_)));
    vertical->setSingleStep(std::max(1, int(rowHeight() / scrollUnit_)));
    vertical->setValue(int(std::lround(scrollY() / scrollUnit_)));
    QScrollBar* horizontal = horizontalScrollBar();
    if (cache_.wraps()) {
        horizontal->setRange(0, 0);
        hOffset_ = 0.0;
    } else {
        const double contentWidth = cache_.widestLine() + 2.0 * textLeft() + 1.0;
        const double maxX = std::max({0.0, contentWidth - viewport()->width(), hOffset_});
        horizontal->setRange(0, int(std::min(std::ceil(maxX), double(INT_MAX / 2))));
        horizontal->setPageStep(std::max(1, viewport()->width()));
        horizontal->setSingleStep(std::max(1, int(rowHeight())));
        horizontal->setValue(int(std::lround(hOffset_)));
    }
    settingScrollBars_ = false;
    // Every scroll, zoom, wrap change and resize ends here.
    composition_.moved();
}

void QuimbrelTextView::setHorizontalOffset(double x) {
    hOffset_ = std::max(0.0, x);
    updateScrollBars();
    viewport()->update();
}

void QuimbrelTextView::scrollContentsBy(int, int) {
    // The scroll bars' own handlers move the anchor; nothing is scrolled pixel-wise here.
}

void QuimbrelTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (cache_.wraps()) {
        const RowRef caret{anchor_.line, 0, 0};
        relayout();
        // Rows of the top line change with the width: keep its first row at the top.
        anchor_ = Anchor{caret.line, 0, 0, anchor_.line == 0 ? anchor_.pixel : 0.0};
        clampAnchor();
    }
    // A view that grows shows no more than scrolling can reach: a position scrolled to while the
    // view was smaller (set up before its window had its size, where even the first row did not fit)
    // comes back within reach instead of keeping the text shifted up.
    const double maxY = std::max(0.0, documentHeight() - viewport()->height());
    if (scrollY() > maxY) setScrollY(maxY);
    updateScrollBars();
}

QuimbrelTextView::Located QuimbrelTextView::locate(qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, model_->length());
    const qsizetype line = model_->lineOf(pos);
    const qsizetype offset = pos - model_->lineStart(line);
    const int piece = cache_.pieceAt(line, offset);
    QTextLayout* layout = cache_.layout(line, piece);
    const TextLayoutCache::Piece& p = cache_.piece(line, piece);
    int cursor = int(offset - p.start);
    if (!layout->preeditAreaText().isEmpty() && cursor >= layout->preeditAreaPosition())
        cursor += cursor == layout->preeditAreaPosition() ? composition_.cursor()
                                                          : int(layout->preeditAreaText().size());
    QPointF origin;
    if (cache_.wraps()) {
        origin = {textLeft(), insetTB_ + double(globalRow({line, piece, 0})) * rowHeight() - scrollY()};
    } else {
        origin = {textLeft() - hOffset_ + cache_.pieceX(line, piece),
                  insetTB_ + double(line) * rowHeight() - scrollY()};
    }
    return {line, piece, layout, origin, cursor};
}

QRectF QuimbrelTextView::caretRect(qsizetype pos) {
    const Located at = locate(pos);
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) row = at.layout->lineAt(at.layout->lineCount() - 1);
    const double x = row.cursorToX(at.cursor);
    const double height = rowHeight() - double(std::max<qint64>(appearance_.myLineSpacing(), 0));
    return {at.origin.x() + x, at.origin.y() + row.lineNumber() * rowHeight(), 1.0, height};
}

qsizetype QuimbrelTextView::positionAt(QPointF point) {
    const double rh = rowHeight();
    // A point before the first character is after a byte-order mark that begins the text, so a
    // click or a drop there never puts the caret or text in front of the mark.
    const qsizetype first = TextNavigation::textStart(*model_);
    RowRef ref{anchor_.line, anchor_.piece, anchor_.row};
    const double fromAnchorTop = point.y() + anchor_.pixel;
    qsizetype steps = qsizetype(std::floor(fromAnchorTop / rh));
    bool past = false;
    for (; steps > 0; --steps)
        if (!cache_.nextRow(ref)) {
            past = true;
            break;
        }
    for (; steps < 0; ++steps)
        if (!cache_.previousRow(ref)) return first;
    if (past) return model_->length();
    return std::max(positionInRow(ref, point.x()), first);
}

QuimbrelTextView::RowRef QuimbrelTextView::rowOf(qsizetype pos) {
    const Located at = locate(pos);
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) row = at.layout->lineAt(at.layout->lineCount() - 1);
    if (!cache_.wraps()) return {at.line, 0, 0};
    return {at.line, at.piece, row.lineNumber()};
}

qsizetype QuimbrelTextView::positionInRow(const RowRef& ref, double viewportX) {
    const qsizetype lineStart = model_->lineStart(ref.line);
    double x = viewportX - textLeft();
    int piece = ref.piece;
    if (!cache_.wraps()) {
        x += hOffset_;
        piece = 0;
        while (cache_.hasPiece(ref.line, piece + 1) && cache_.pieceX(ref.line, piece + 1) <= x)
            ++piece;
        x -= cache_.pieceX(ref.line, piece);
    }
    QTextLayout* layout = cache_.layout(ref.line, piece);
    const QTextLine row = layout->lineAt(std::clamp(ref.row, 0, layout->lineCount() - 1));
    int cursor = row.xToCursor(x, QTextLine::CursorBetweenCharacters);
    if (!layout->preeditAreaText().isEmpty() && cursor > layout->preeditAreaPosition())
        cursor = std::max(int(layout->preeditAreaPosition()), cursor - int(layout->preeditAreaText().size()));
    const TextLayoutCache::Piece& p = cache_.piece(ref.line, piece);
    const qsizetype offset =
        std::clamp<qsizetype>(p.start + cursor, 0, model_->lineEnd(ref.line) - lineStart);
    return lineStart + offset;
}

void QuimbrelTextView::ensureCaretVisible() {
    scrollRangeToVisible(controller_.caret(), 0);
}

void QuimbrelTextView::scrollRangeToVisible(qsizetype start, qsizetype length) {
    const double oldY = scrollY(), oldX = hOffset_;
    start = std::clamp<qsizetype>(start, 0, model_->length());
    length = std::clamp<qsizetype>(length, 0, model_->length() - start);
    const double rh = rowHeight();
    const double viewHeight = viewport()->height();
    const Located at = locate(start);
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) row = at.layout->lineAt(at.layout->lineCount() - 1);
    const RowRef target{at.line, cache_.wraps() ? at.piece : 0, cache_.wraps() ? row.lineNumber() : 0};
    const double top = at.origin.y() + row.lineNumber() * rh;
    if (top < 0) {
        anchor_ = Anchor{target.line, target.piece, target.row, 0.0};
        if (globalRow(target) == 0) anchor_.pixel = -insetTB_;
    } else if (top + rh > viewHeight) {
        RowRef ref = target;
        const qsizetype above = qsizetype(std::ceil((viewHeight - rh) / rh));
        qsizetype walked = 0;
        while (walked < above && cache_.previousRow(ref))
            ++walked;
        if (walked < above) {
            setScrollY(0.0);
        } else if (globalRow(target) + 1 >= totalRows()) {
            setScrollY(documentHeight()); // the last row: show the bottom margin too
        } else {
            anchor_ = Anchor{ref.line, ref.piece, ref.row, double(above) * rh - (viewHeight - rh)};
        }
    }
    clampAnchor();
    if (!cache_.wraps()) {
        const Located again = locate(start);
        const QTextLine r = again.layout->lineForTextPosition(again.cursor).isValid()
                                ? again.layout->lineForTextPosition(again.cursor)
                                : again.layout->lineAt(0);
        const double x = again.origin.x() + r.cursorToX(again.cursor) + hOffset_; // content x
        const double viewWidth = viewport()->width();
        if (x - hOffset_ < textLeft())
            hOffset_ = std::max(0.0, x - textLeft() - viewWidth / 4);
        else if (x - hOffset_ > viewWidth - textLeft())
            hOffset_ = x - viewWidth + textLeft() + viewWidth / 4;
    }
    updateScrollBars();
    if (scrollY() != oldY || hOffset_ != oldX) viewport()->update();
}
