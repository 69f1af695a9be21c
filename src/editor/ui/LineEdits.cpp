// An edit within a split line: which pieces it keeps, moved with it, and which are split again.
#include "editor/ui/LineEdits.h"

#include "editor/TextModel.h"
#include "editor/ui/LineJump.h"
#include "editor/ui/LineSplitter.h"
#include "editor/ui/PieceLayouts.h"
#include "editor/ui/PieceMeasurer.h"
#include "editor/ui/RowEstimate.h"

#include <algorithm>

namespace {

// An edit that adds more than this is split anew from where it starts, lazily, as any unsplit part.
constexpr qsizetype kLargestKeptEdit = 4 * kPieceUnits;

} // namespace

bool LineEdits::edited(LinePieces& l, qsizetype lineNo, qsizetype offset, qsizetype removed,
                       qsizetype added) {
    // An edit before the part a jump split: the line is split from its start again, that part kept
    // as pieces of before (the line's length is the old one until below: nothing is split here).
    if (l.base > 0 && offset < l.base + kMargin) jump_.rebase(l, lineNo, 0, false);
    // A long line has tens of thousands of pieces: found by halving, not counted up to.
    const size_t keep =
        size_t(std::partition_point(l.pieces.begin(), l.pieces.end(),
                                    [&](const LinePiece& p) { return p.end() + kMargin <= offset; }) -
               l.pieces.begin());
    // One pass over the layouts kept: a long line has many pieces after the edit.
    const auto dropLayouts = [&] { layouts_.forgetLine(lineNo, int(keep)); };
    if (wraps()) {
        dropLayouts();
        keepAfter(l, keep, offset, removed, added);
        keepRowStartsAfter(l, lineNo, removed, added);
    }
    l.edited = offset + added;
    l.met = -1;
    l.forgetRows(keep);
    if (!wraps() && keepPiecesAfter(l, lineNo, keep, offset, removed, added)) {
        // The pieces after the edit stay as they were, moved with it.
    } else if (keep == 0 && l.after.empty() && l.base == 0) {
        dropLayouts();
        return true;
    } else {
        dropLayouts();
        l.pieces.resize(keep);
        l.xs.forgetFrom(keep);
        l.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
        l.complete = false;
    }
    return false;
}

void LineEdits::keepAfter(LinePieces& l, size_t keep, qsizetype offset, qsizetype removed, qsizetype added) {
    // Wrapped, the pieces after the edit keep their rows if the rows split again meet them:
    // those split so far and those of an earlier edit not met yet, wholly after this one.
    const qsizetype delta = added - removed;
    const qsizetype editEnd = offset + removed + kMargin;
    if (!l.after.empty() && l.firstAfter() < editEnd) {
        // An edit among them (past what is split): each is moved now, those it touches go.
        std::vector<LinePiece> old = std::move(l.after);
        const qsizetype shift = std::exchange(l.afterShift, 0);
        l.after.clear();
        l.afterRows = 0;
        l.afterUnits = 0;
        for (LinePiece& p : old) {
            p.start += shift;
            if (p.start >= editEnd) {
                p.start += delta;
                splitter_.pushAfter(l, std::move(p));
            } else if (p.end() + kMargin <= offset) {
                splitter_.pushAfter(l, std::move(p));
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
        LinePiece& p = l.pieces[i];
        p.start += delta;
        splitter_.pushAfter(l, std::move(p));
    }
}

void LineEdits::keepRowStartsAfter(LinePieces& l, qsizetype lineNo, qsizetype removed, qsizetype added) {
    // An edit before a long run of text whose rows hold the same number of units wherever they
    // start (digits, one letter repeated) leaves the row starts after it where they were.
    l.rowStartsKept = false;
    const qsizetype delta = added - removed;
    if (delta == 0 || l.after.empty() || l.base > 0 || lineNo == composition_.line) return;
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
    LinePiece& last = l.after.front();
    const qsizetype lastLength = last.length + delta;
    // (A last piece that would vanish or grow past two is left to be split again.)
    if (lastLength <= 0 || lastLength > 2 * kPieceUnits) return;
    // Where the first of them started before the edit: put back there, it holds the units that were
    // `delta` before it (the rest of the text after it is theirs, moved).
    const qsizetype first = l.after.back().start + l.afterShift - delta;
    if (delta > 0) {
        // Joined to the pieces' text it must keep their key: checked with the unit after it.
        const qsizetype units = std::min(delta + 1, length - first);
        if (measurer_.uniformKey(lineNo, first, units) != key) return;
    }
    l.afterShift -= delta;
    // The last piece takes the change; its rows are counted again.
    l.afterRows -= estimate_.of(last);
    l.afterUnits += delta;
    last.length = lastLength;
    LinePiece moved;
    moved.start = last.start + l.afterShift;
    moved.length = lastLength;
    last.rows = measurer_.countRows(lineNo, moved);
    l.afterRows += estimate_.of(last);
    l.rowStartsKept = true;
}

bool LineEdits::keepPiecesAfter(LinePieces& l, qsizetype lineNo, size_t keep, qsizetype offset,
                                qsizetype removed, qsizetype added) {
    // The pieces wholly after the edit keep their text, their widths and their x but for what the
    // edit changed before them; those it touched are cut anew up to the first of them.
    const qsizetype editEnd = offset + removed + kMargin;
    const auto firstAfter = std::partition_point(l.pieces.begin() + std::ptrdiff_t(keep), l.pieces.end(),
                                                 [&](const LinePiece& p) { return p.start < editEnd; });
    if (firstAfter == l.pieces.end() || keep >= l.pieces.size() || added > kLargestKeptEdit) return false;
    const size_t oldAfter = size_t(firstAfter - l.pieces.begin());
    const qsizetype delta = added - removed;
    for (auto it = firstAfter; it != l.pieces.end(); ++it)
        it->start += delta;
    const qsizetype meet = firstAfter->start;
    l.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
    std::vector<LinePiece> cutAnew;
    for (qsizetype start = l.pieces[keep].start; start < meet;) {
        LinePiece piece = splitter_.cut(l, lineNo, start, -1, meet);
        start = piece.end();
        cutAnew.push_back(std::move(piece));
    }
    const size_t newAfter = keep + cutAnew.size();
    layouts_.renumber(lineNo, int(keep), int(oldAfter), int(newAfter) - int(oldAfter));
    l.pieces.erase(l.pieces.begin() + std::ptrdiff_t(keep), firstAfter);
    l.pieces.insert(l.pieces.begin() + std::ptrdiff_t(keep), std::make_move_iterator(cutAnew.begin()),
                    std::make_move_iterator(cutAnew.end()));
    // A piece with tabs has its stops where the line's fall in it: it is measured anew where it
    // stands, and the pieces after it stand wherever it then ends.
    size_t end = PieceXs::kNone;
    for (size_t i = newAfter; i < l.pieces.size(); ++i)
        if (l.pieces[i].hasTab) {
            l.pieces[i].layout.reset();
            layouts_.forget({lineNo, int(i)});
            l.pieces[i].width = -1.0;
            end = std::min(end, i + 1);
        }
    l.xs.replaced(keep, oldAfter, newAfter, end);
    return true;
}
