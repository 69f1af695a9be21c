// Wrapped: an edit before a long run of text whose rows hold the same number of units wherever they
// start (digits, one letter repeated) leaves the row starts after it where they were.
#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"

void TextLayoutCache::keepRowStartsAfter(Line& l, qsizetype lineNo, qsizetype removed, qsizetype added) {
    l.rowStartsKept = false;
    const qsizetype delta = added - removed;
    if (delta == 0 || l.after.empty() || l.base > 0 || lineNo == preeditLine_) return;
    // The pieces of before, from the first to the line's end without a gap, all of one key: then the
    // text there, and any text of that key, wraps into rows of one number of units from any row start.
    const std::uint64_t key = l.after.back().uniform;
    if (key == 0) return;
    qsizetype next = l.after.back().start;
    for (auto it = l.after.rbegin(); it != l.after.rend(); ++it) {
        if (it->uniform != key || it->start != next) return;
        next = it->end();
    }
    const qsizetype lineStart = model_.lineStart(lineNo);
    const qsizetype length = model_.lineEnd(lineNo) - lineStart;
    if (next + l.afterShift != length) return;
    Piece& last = l.after.front();
    const qsizetype lastLength = last.length + delta;
    // (A last piece that would vanish or grow past two is left to be split again.)
    if (lastLength <= 0 || lastLength > 2 * kPiece) return;
    // Where the first of them started before the edit: put back there, it holds the units that were
    // `delta` before it (the rest of the text after it is theirs, moved).
    const qsizetype first = l.after.back().start + l.afterShift - delta;
    if (delta > 0) {
        if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
        // Joined to the pieces' text it must keep their key: checked with the unit after it.
        const qsizetype units = std::min(delta + 1, length - first);
        if (measurer_->uniformKey(model_.textView(lineStart + first, units, scratch_), config_.wrapWidth) !=
            key)
            return;
    }
    l.afterShift -= delta;
    // The last piece takes the change; its rows are counted again.
    l.afterRows -= rowsOf(last);
    l.afterUnits += delta;
    last.length = lastLength;
    Piece moved;
    moved.start = last.start + l.afterShift;
    moved.length = lastLength;
    last.rows = countRows(lineNo, moved);
    l.afterRows += rowsOf(last);
    l.rowStartsKept = true;
}
