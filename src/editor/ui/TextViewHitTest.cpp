// The text view's positions to points and back.
#include "editor/ui/TextViewHitTest.h"

#include "editor/TextModel.h"
#include "editor/ui/TextNavigation.h"
#include "editor/ui/TextViewComposition.h"
#include "editor/ui/TextViewScrollAnchor.h"

#include <algorithm>
#include <cmath>

QTextLine TextViewHitTest::Located::row() const {
    const QTextLine found = layout->lineForTextPosition(cursor);
    return found.isValid() ? found : layout->lineAt(layout->lineCount() - 1);
}

// Clamps the position into the text, then finds its line, the piece of that line holding it and
// the offset inside that piece's layout; the origin is the top left of the piece's first row in
// viewport coordinates.
TextViewHitTest::Located TextViewHitTest::locate(qsizetype pos) {
    pos = std::clamp<qsizetype>(pos, 0, model_.length());
    const qsizetype line = model_.lineOf(pos);
    const qsizetype offset = pos - model_.lineStart(line);
    const int piece = cache_.pieceAt(line, offset);
    QTextLayout* layout = cache_.layout(line, piece);
    const TextLayoutCache::Piece& p = cache_.piece(line, piece);
    int cursor = int(offset - p.start);
    // A composition shown in the layout shifts the offsets at and after it. Exactly at the
    // preedit's position the cursor goes to the composition's own cursor; after it, the whole
    // preedit is skipped. With the preedit "abc" at 3 and the composition's cursor at 1, offset 3
    // gives 4 and offset 5 gives 8.
    if (!layout->preeditAreaText().isEmpty() && cursor >= layout->preeditAreaPosition())
        cursor += cursor == layout->preeditAreaPosition() ? composition_.cursor()
                                                          : int(layout->preeditAreaText().size());
    const double rowHeight = cache_.config().rowHeight;
    QPointF origin;
    if (cache_.wraps()) {
        origin = {textLeft(), scroll_.topMargin() + double(scroll_.globalRow({line, piece, 0})) * rowHeight -
                                  scroll_.y()};
    } else {
        origin = {textLeft() - offset_ + cache_.pieceX(line, piece),
                  scroll_.topMargin() + double(line) * rowHeight - scroll_.y()};
    }
    return {line, piece, layout, origin, cursor};
}

QRectF TextViewHitTest::caretRect(qsizetype pos, double height) {
    const Located at = locate(pos);
    const QTextLine row = at.row();
    const double x = row.cursorToX(at.cursor);
    // The row's number inside the layout adds whole rows below the origin.
    return {at.origin.x() + x, at.origin.y() + row.lineNumber() * cache_.config().rowHeight, 1.0, height};
}

qsizetype TextViewHitTest::positionAt(QPointF point) {
    const double rh = cache_.config().rowHeight;
    // A point before the first character is after a byte-order mark that begins the text, so a
    // click or a drop there never puts the caret or text in front of the mark.
    const qsizetype first = TextNavigation::textStart(model_);
    // Walks whole rows from the anchor's row. The point's y plus the anchor's pixel offset is
    // measured in rows: with rows 20 high, y 45 and pixel 10 it goes 2 rows down, and a negative
    // sum walks up.
    LayoutRow ref = scroll_.row();
    const double fromAnchorTop = point.y() + scroll_.anchor().pixel;
    qsizetype steps = qsizetype(std::floor(fromAnchorTop / rh));
    bool past = false;
    // Running out of rows below gives the end of the text, and running out above gives the first
    // position after a byte-order mark.
    for (; steps > 0; --steps)
        if (!cache_.nextRow(ref)) {
            past = true;
            break;
        }
    for (; steps < 0; ++steps)
        if (!cache_.previousRow(ref)) return first;
    if (past) return model_.length();
    return std::max(positionInRow(ref, point.x()), first);
}

LayoutRow TextViewHitTest::rowOf(qsizetype pos) {
    const Located at = locate(pos);
    const QTextLine row = at.row();
    // Without wrapping, piece and row are both 0, matching the RowRef that scrollRangeToVisible
    // builds.
    if (!cache_.wraps()) return {at.line, 0, 0};
    return {at.line, at.piece, row.lineNumber()};
}

qsizetype TextViewHitTest::positionInRow(const LayoutRow& ref, double viewportX) {
    const qsizetype lineStart = model_.lineStart(ref.line);
    double x = viewportX - textLeft();
    int piece = ref.piece;
    // Unwrapped lines are pieces side by side. The horizontal scroll turns x into content x, which
    // picks the piece, and x is then made relative to that piece.
    if (!cache_.wraps()) {
        x += offset_;
        piece = cache_.pieceAtX(ref.line, x);
        x -= cache_.pieceX(ref.line, piece);
    }
    QTextLayout* layout = cache_.layout(ref.line, piece);
    const QTextLine row = layout->lineAt(std::clamp(ref.row, 0, layout->lineCount() - 1));
    int cursor = row.xToCursor(x, QTextLine::CursorBetweenCharacters);
    // A cursor past the composition maps back to a text offset, never below the preedit's start.
    // With a preedit 4 long at 2, cursor 4 gives 2 and cursor 9 gives 5.
    if (!layout->preeditAreaText().isEmpty() && cursor > layout->preeditAreaPosition())
        cursor = std::max(int(layout->preeditAreaPosition()), cursor - int(layout->preeditAreaText().size()));
    const TextLayoutCache::Piece& p = cache_.piece(ref.line, piece);
    // Clamped to the line's length, so the result never passes the line's end.
    const qsizetype offset = std::clamp<qsizetype>(p.start + cursor, 0, model_.lineEnd(ref.line) - lineStart);
    return lineStart + offset;
}

qsizetype TextViewHitTest::startOfRow(qsizetype pos) {
    const Located at = locate(pos);
    const qsizetype lineStart = model_.lineStart(at.line);
    if (!cache_.wraps()) return lineStart;
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    // A position with no valid row falls back to the line's start.
    if (!row.isValid()) return lineStart;
    return lineStart + cache_.piece(at.line, at.piece).start + row.textStart();
}

qsizetype TextViewHitTest::endOfRow(qsizetype pos) {
    const Located at = locate(pos);
    const qsizetype lineStart = model_.lineStart(at.line);
    const qsizetype lineEnd = model_.lineEnd(at.line);
    if (!cache_.wraps()) return lineEnd;
    QTextLine row = at.layout->lineForTextPosition(at.cursor);
    if (!row.isValid()) return lineEnd;
    qsizetype end = lineStart + cache_.piece(at.line, at.piece).start + row.textStart() + row.textLength();
    // A wrapped row's end is the next row's start; stop before the blank it wrapped at.
    if (end < lineEnd && end > pos && model_.at(end - 1).isSpace()) --end;
    return std::min(end, lineEnd);
}
