// Painting of the text view: background and tab lines, selection, text, substitutes and caret.
#include "editor/ui/TextViewPainter.h"

#include "editor/TextModel.h"
#include "editor/ui/InvisiblesLayoutManager.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The char32 code point at i of text, and how many units it takes.
std::pair<char32_t, int> codePointAt(const QString& text, qsizetype i) {
    // A high surrogate at the end of the text, or one not followed by a low surrogate, comes back
    // as itself with one unit, so a caller that steps by the returned units always moves forward
    // and never reads past the text.
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

} // namespace

// Tab lines are drawn right after the background so that every row's selection, find mark and text
// lie over them.
void TextViewPainter::paint(QPainter& painter, const QRect& area, const TextViewPaintState& state) {
    if (state.drawsBackground) painter.fillRect(area, state.background);
    paintTabLines(painter, area, state);

    // Rows are walked down from the first visible one, each rowHeight tall. Rows that end above
    // the area are skipped but still move top on. Example: area rows 100 to 199, firstRowTop 90,
    // rh 20: rows at 90, 110 … 190 are painted, and 210 stops the loop.
    LayoutRow ref = state.firstRow;
    double top = state.firstRowTop;
    const double rh = cache_.config().rowHeight;
    // QRect's bottom() is its last pixel row, so adding one gives the edge just below the area.
    while (top < area.bottom() + 1) {
        if (top + rh > area.top()) paintRow(painter, ref, top, area, state);
        top += rh;
        // The walk also ends when the cache reports no row after this one, however much of the
        // area is left.
        if (!cache_.nextRow(ref)) break;
    }
}

void TextViewPainter::paintCaret(QPainter& painter, const QRectF& caret, const QColor& color) {
    painter.fillRect(caret, color);
}

void TextViewPainter::paintTabLines(QPainter& painter, const QRect& area, const TextViewPaintState& state) {
    const double interval = state.tabLineInterval, offset = state.tabLineOffset,
                 hOffset = state.horizontalOffset;
    // An interval below one pixel draws no lines at all, and this also keeps the endless loop
    // below from stepping by nothing.
    if (interval < 1.0) return;
    // Starts at most one interval before the area's left edge, so no line inside the area is
    // missed. Example: interval 40, offset 10, scroll 0, left 95: ceil(85/40 - 1) = 2, x = 90,
    // then 130.
    const double first = std::ceil((hOffset + area.left() - offset) / interval - 1.0);
    for (double i = std::max(0.0, first);; i += 1.0) {
        // Floored to a whole pixel so that each line is one sharp pixel wide.
        const double x = std::floor(offset + i * interval - hOffset);
        if (x > area.right()) break;
        painter.fillRect(QRectF(x, area.top(), 1.0, area.height()), state.tabLinesColor);
    }
}

void TextViewPainter::paintRow(QPainter& painter, const LayoutRow& ref, double top, const QRect& area,
                               const TextViewPaintState& state) {
    const qsizetype lineStart = model_.lineStart(ref.line);
    const qsizetype lineLength = model_.lineEnd(ref.line) - lineStart;
    const TextRange selection = state.selection;
    const double rh = cache_.config().rowHeight;
    const double textLeft = state.textLeft, hOffset = state.horizontalOffset;
    // True when the selection reaches this line's end and runs on over its line break; the last
    // row then shows its selection up to the right edge.
    const bool selectionCoversBreak = selection.length > 0 && selection.start <= lineStart + lineLength &&
                                      selection.end() > lineStart + lineLength &&
                                      model_.lineBreakLength(ref.line) > 0;

    // The pieces this row shows: with wrapping the one piece of the row, without it those that
    // meet the visible width.
    int firstPiece = ref.piece, lastPiece = ref.piece;
    // Without wrapping, a line is laid out as pieces side by side, and only the pieces under the
    // visible x range, taken in the line's own coordinates, are drawn.
    if (!cache_.wraps()) {
        const double left = hOffset + area.left() - textLeft;
        const double right = hOffset + area.right() - textLeft;
        firstPiece = cache_.pieceAtX(ref.line, left);
        lastPiece = cache_.pieceAtX(ref.line, right);
    }
    for (int piece = firstPiece; piece <= lastPiece; ++piece) {
        QTextLayout* layout = cache_.layout(ref.line, piece);
        const TextLayoutCache::Piece& p = cache_.piece(ref.line, piece);
        // Clamped in case ref.row lies past the rows the cached layout holds.
        const int rowInLayout = cache_.wraps() ? std::min(ref.row, layout->lineCount() - 1) : 0;
        const QTextLine row = layout->lineAt(rowInLayout);
        // The layout's own row offset is taken back off y, so the chosen row lands at top. Without
        // wrapping, x adds the piece's place in the line and subtracts the horizontal scroll.
        const QPointF origin(cache_.wraps() ? textLeft : textLeft - hOffset + cache_.pieceX(ref.line, piece),
                             top - rowInLayout * rh);
        const bool lastRowOfLine =
            !cache_.hasPiece(ref.line, piece + 1) && rowInLayout == layout->lineCount() - 1;

        // Layout positions (preedit included) back to offsets of the line.
        const int preeditAt = layout->preeditAreaText().isEmpty() ? INT_MAX : layout->preeditAreaPosition();
        const int preeditLength = int(layout->preeditAreaText().size());
        // Line offset to layout position: clamped to the piece, then moved past the preedit when
        // it lies after it. Example: piece start 100, offset 130, preedit at 10 with 4 units: 30
        // becomes 34.
        auto toLayout = [&](qsizetype lineOffset) {
            int c = int(std::clamp<qsizetype>(lineOffset - p.start, 0, p.length));
            return c > preeditAt ? c + preeditLength : c;
        };
        auto fill = [&](TextRange range, const QColor& color, bool extend) {
            const qsizetype from = std::max(range.start - lineStart, p.start);
            const qsizetype to = std::min(range.end() - lineStart, p.end());
            const int rowStart = row.textStart(), rowEnd = row.textStart() + row.textLength();
            const int a = std::max(toLayout(from), rowStart), b = std::min(toLayout(to), rowEnd);
            double x1 = 0, x2 = 0;
            // An empty range is drawn only when it extends, as a selection that covers just the
            // line break does; otherwise a range that misses this row draws nothing.
            if (a < b || (a == b && extend)) {
                x1 = row.cursorToX(a);
                x2 = row.cursorToX(b);
            } else {
                return;
            }
            if (extend) x2 = state.viewportWidth + hOffset - origin.x();
            painter.fillRect(QRectF(origin.x() + std::min(x1, x2), top, std::abs(x2 - x1), rh), color);
        };
        if (selection.length > 0 && selection.start <= lineStart + p.end() &&
            selection.end() >= lineStart + p.start) {
            // A selection that goes on past this row (to a later row or over the line break) is
            // drawn to the right edge; without wrapping the next piece of the row draws its own.
            const bool continues = lastRowOfLine ? selectionCoversBreak
                                                 : cache_.wraps() && selection.end() > lineStart + p.start +
                                                                                           row.textStart() +
                                                                                           row.textLength();
            fill(selection, state.selectionColor, continues);
        }
        // A find indicator with a negative length stands for none; a zero length draws nothing,
        // since fill does not extend it.
        if (state.findIndicator.length >= 0) fill(state.findIndicator, QColor(255, 221, 0), false);

        painter.setPen(state.textColor);
        // The text is drawn after the fills so that the highlights lie under the glyphs.
        row.draw(&painter, origin);
        if (invisibles_.show) paintInvisibles(painter, ref.line, piece, layout, origin, row);
    }
}

void TextViewPainter::paintInvisibles(QPainter& painter, qsizetype line, int piece, QTextLayout* layout,
                                      QPointF origin, const QTextLine& row) {
    const QString& text = layout->text();
    const int preeditAt = layout->preeditAreaText().isEmpty() ? INT_MAX : layout->preeditAreaPosition();
    const int preeditLength = int(layout->preeditAreaText().size());
    const double baseline = origin.y() + row.position().y() + row.ascent();
    painter.setFont(invisibles_.font);
    painter.setPen(invisibles_.color);
    const int rowStart = row.textStart(), rowEnd = row.textStart() + row.textLength();
    for (int i = rowStart; i < rowEnd;) {
        // Layout positions count the preedit, but layout text does not: the preedit is skipped,
        // and later positions are shifted back by its length.
        if (i >= preeditAt && i < preeditAt + preeditLength) {
            i = preeditAt + preeditLength;
            continue;
        }
        const qsizetype index = i >= preeditAt + preeditLength ? i - preeditLength : i;
        if (index >= text.size()) break;
        const auto [codePoint, units] = codePointAt(text, index);
        if (const QString* substitute = invisibles_.visibleSubstitute(codePoint))
            painter.drawText(QPointF(origin.x() + row.cursorToX(i), baseline), *substitute);
        // Stepping by units keeps a surrogate pair to one substitute.
        i += units;
    }
    // The line break is not part of any layout: its substitutes follow the last row of the line.
    const int breakLength = model_.lineBreakLength(line);
    // Break substitutes go only after the last row of the last piece of the line.
    if (breakLength == 0 || cache_.hasPiece(line, piece + 1) || row.lineNumber() != layout->lineCount() - 1)
        return;
    double x = origin.x() + row.cursorToX(rowEnd);
    const qsizetype breakAt = model_.lineEnd(line);
    const QFontMetricsF metrics(invisibles_.font);
    // Each unit of the break gets its own substitute, placed one after another by its advance
    // width.
    for (int k = 0; k < breakLength; ++k) {
        if (const QString* substitute = invisibles_.visibleSubstitute(model_.at(breakAt + k).unicode())) {
            painter.drawText(QPointF(x, baseline), *substitute);
            x += metrics.horizontalAdvance(*substitute);
        }
    }
}
