// The text view's geometry: scroll bars, and positions to points and back.
#include "editor/ui/QuimbrelTextView.h"

#include "editor/ui/TextNavigation.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

QPointF QuimbrelTextView::textOrigin() const {
    return {hit_.textLeft(), scroll_.topMargin()};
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
        hit_.setHorizontalOffset(0.0);
    } else {
        const double contentWidth = cache_.widestLine() + 2.0 * hit_.textLeft() + 1.0;
        const double maxX = std::max({0.0, contentWidth - viewport()->width(), hit_.horizontalOffset()});
        horizontal->setRange(0, int(std::min(std::ceil(maxX), double(INT_MAX / 2))));
        horizontal->setPageStep(std::max(1, viewport()->width()));
        horizontal->setSingleStep(std::max(1, int(rowHeight())));
        horizontal->setValue(int(std::lround(hit_.horizontalOffset())));
    }
    settingScrollBars_ = false;
    // Every scroll, zoom, wrap change and resize ends here.
    composition_.moved();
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

QRectF QuimbrelTextView::caretRect(qsizetype pos) {
    const double height = rowHeight() - double(std::max<qint64>(appearance_.given().myLineSpacing, 0));
    // A place of a long line far from the part shown is above or below the view: finding its row
    // would jump there, so painting the caret or a row there would take the view's part away.
    pos = std::clamp<qsizetype>(pos, 0, model_->length());
    const qsizetype line = model_->lineOf(pos);
    if (const int side = cache_.jumpSide(line, pos - model_->lineStart(line)))
        return {hit_.textLeft(), side < 0 ? -2.0 * height : double(viewport()->height()) + height, 1.0,
                height};
    return hit_.caretRect(pos, height);
}

qsizetype QuimbrelTextView::positionAt(QPointF point) {
    return hit_.positionAt(point);
}

void QuimbrelTextView::scrollRangeToVisible(qsizetype start, qsizetype length) {
    const double oldY = scroll_.y(), oldX = hit_.horizontalOffset();
    start = std::clamp<qsizetype>(start, 0, model_->length());
    length = std::clamp<qsizetype>(length, 0, model_->length() - start);
    const double rh = rowHeight();
    const double viewHeight = viewport()->height();
    const TextViewHitTest::Located at = hit_.locate(start);
    const QTextLine row = at.row();
    const RowRef target{at.line, cache_.wraps() ? at.piece : 0, cache_.wraps() ? row.lineNumber() : 0};
    const double top = at.origin.y() + row.lineNumber() * rh;
    // Before walking up: a walk into what a jump left unsplit gives the pieces new indices.
    const bool lastRow = scroll_.globalRow(target) + 1 >= totalRows();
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
        } else if (lastRow) {
            // The last row: show the bottom margin too.
            scroll_.setY(scroll_.documentHeight(), viewport()->height());
        } else {
            scroll_.set(Anchor{ref.line, ref.piece, ref.row, double(above) * rh - (viewHeight - rh)});
        }
    }
    scroll_.clamp();
    if (!cache_.wraps()) {
        const TextViewHitTest::Located again = hit_.locate(start);
        const QTextLine r = again.layout->lineForTextPosition(again.cursor).isValid()
                                ? again.layout->lineForTextPosition(again.cursor)
                                : again.layout->lineAt(0);
        const double offset = hit_.horizontalOffset(), left = hit_.textLeft();
        const double x = again.origin.x() + r.cursorToX(again.cursor) + offset; // content x
        const double viewWidth = viewport()->width();
        if (x - offset < left)
            hit_.setHorizontalOffset(std::max(0.0, x - left - viewWidth / 4));
        else if (x - offset > viewWidth - left)
            hit_.setHorizontalOffset(x - viewWidth + left + viewWidth / 4);
    }
    updateScrollBars();
    if (scroll_.y() != oldY || hit_.horizontalOffset() != oldX) viewport()->update();
}
