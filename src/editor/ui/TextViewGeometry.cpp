// The text view's geometry: scroll bars, and positions to points and back.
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
    return {textLeft(), scroll_.topMargin()};
}

qsizetype QuimbrelTextView::totalRows() const {
    return cache_.rowIndex().totalRows();
}

void QuimbrelTextView::updateScrollBars() {
    settingScrollBars_ = true;
    const double viewHeight = viewport()->height();
    const double maxY = scroll_.maxY(viewport()->height());
    scrollUnit_ = maxY > double(INT_MAX / 2) ? rowHeight() : 1.0;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, int(std::ceil(maxY / scrollUnit_)));
    vertical->setPageStep(std::max(1, int(viewHeight / scrollUnit_)));
    vertical->setSingleStep(std::max(1, int(rowHeight() / scrollUnit_)));
    vertical->setValue(int(std::lround(scroll_.y() / scrollUnit_)));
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
        const qsizetype top = scroll_.anchor().line;
        relayout();
        // Rows of the top line change with the width: keep its first row at the top.
        const Anchor& anchor = scroll_.anchor();
        scroll_.set(Anchor{top, 0, 0, anchor.line == 0 ? anchor.pixel : 0.0});
        scroll_.clamp();
    }
    // A view that grows shows no more than scrolling can reach: a position scrolled to while the
    // view was smaller (set up before its window had its size, where even the first row did not fit)
    // comes back within reach instead of keeping the text shifted up.
    const double maxY = scroll_.maxY(viewport()->height());
    if (scroll_.y() > maxY) scroll_.setY(maxY, viewport()->height());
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
        origin = {textLeft(), scroll_.topMargin() +
                                  double(scroll_.globalRow({line, piece, 0})) * rowHeight() - scroll_.y()};
    } else {
        origin = {textLeft() - hOffset_ + cache_.pieceX(line, piece),
                  scroll_.topMargin() + double(line) * rowHeight() - scroll_.y()};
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
    RowRef ref = scroll_.row();
    const double fromAnchorTop = point.y() + scroll_.anchor().pixel;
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
    const double oldY = scroll_.y(), oldX = hOffset_;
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
        scroll_.set(Anchor{target.line, target.piece, target.row, 0.0});
        if (scroll_.globalRow(target) == 0) scroll_.toTop();
    } else if (top + rh > viewHeight) {
        RowRef ref = target;
        const qsizetype above = qsizetype(std::ceil((viewHeight - rh) / rh));
        qsizetype walked = 0;
        while (walked < above && cache_.previousRow(ref))
            ++walked;
        if (walked < above) {
            scroll_.setY(0.0, viewport()->height());
        } else if (scroll_.globalRow(target) + 1 >= totalRows()) {
            // The last row: show the bottom margin too.
            scroll_.setY(scroll_.documentHeight(), viewport()->height());
        } else {
            scroll_.set(Anchor{ref.line, ref.piece, ref.row, double(above) * rh - (viewHeight - rh)});
        }
    }
    scroll_.clamp();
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
    if (scroll_.y() != oldY || hOffset_ != oldX) viewport()->update();
}
