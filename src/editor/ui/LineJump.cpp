// A jump far into a long line: the line split from a little before the place shown, and the lead
// that idle measuring splits from the line's start until it joins that part.
#include "editor/ui/LineJump.h"

#include "editor/ui/LineSplitter.h"
#include "editor/ui/PieceLayouts.h"
#include "editor/ui/PieceMeasurer.h"
#include "editor/ui/RowEstimate.h"

#include <algorithm>

bool LineJump::isFar(const LinePieces& line, qsizetype offset) const {
    return config_.wrapWidth > 0 &&
           (offset < line.base || (!line.complete && offset > line.splitEnd() + kFar));
}

void LineJump::setBaseRows(LinePieces& line) const {
    const qsizetype leadEnd = line.leadEnd();
    line.prefix[0] =
        line.base == 0 ? 0 : line.leadRows + (line.base > leadEnd ? estimate_.rows(line.base - leadEnd) : 0);
    line.forgetRows(0);
}

void LineJump::rebase(LinePieces& line, qsizetype lineNo, qsizetype newBase, bool splitFirst) {
    ++renumberings_;
    // Every index of the line changes: its layouts go.
    layouts_.forgetLine(lineNo);
    for (LinePiece& piece : line.lead)
        piece.layout.reset();
    // What lies after the new start is kept as pieces of before, the earliest last.
    while (!line.pieces.empty() && line.pieces.back().start >= newBase) {
        splitter_.pushAfter(line, std::move(line.pieces.back()));
        line.pieces.pop_back();
    }
    // What lies before it: measuring's progress from the line's start is kept, the rest dropped.
    if (line.base == 0 && line.lead.empty()) {
        for (LinePiece& piece : line.pieces) {
            piece.layout.reset();
            if (piece.rows < 0) {
                const QStringView text = measurer_.text(lineNo, piece.start, piece.length);
                piece.rows = std::max<int>(1, int(measurer_.rowStarts(text, piece.firstRowAnywhere).size()));
            }
            line.leadRows += piece.rows;
        }
        line.lead = std::move(line.pieces);
    }
    line.pieces.clear();
    const qsizetype leadEnd = line.leadEnd();
    if (newBase <= leadEnd) {
        line.pieces = std::move(line.lead);
        line.lead.clear();
        line.leadRows = 0;
        line.base = 0;
    } else {
        line.base = newBase;
    }
    line.complete = false;
    line.prefix.assign(1, 0);
    line.prefixKnown = 1;
    setBaseRows(line);
    if (splitFirst) splitter_.split(line, lineNo, false);
}

void LineJump::extendLead(LinePieces& line, qsizetype lineNo) {
    const qsizetype from = line.leadEnd();
    // The first piece of the split part after it: the lead meets it where a row starts there.
    const auto next = std::partition_point(line.pieces.begin(), line.pieces.end(),
                                           [&](const LinePiece& p) { return p.start <= from; });
    LinePiece piece = splitter_.cut(line, lineNo, from, next == line.pieces.end() ? -1 : next->start);
    if (piece.rows < 0) {
        const int counted = measurer_.countRows(lineNo, piece);
        const QStringView text = measurer_.text(lineNo, piece.start, piece.length);
        piece.rows = counted >= 0
                         ? counted
                         : std::max<int>(1, int(measurer_.rowStarts(text, piece.firstRowAnywhere).size()));
    }
    const qsizetype end = piece.end();
    line.leadRows += piece.rows;
    line.lead.push_back(std::move(piece));
    const auto met = std::partition_point(line.pieces.begin(), line.pieces.end(),
                                          [&](const LinePiece& p) { return p.start < end; });
    if (met != line.pieces.end() && met->start == end)
        joinLead(line, lineNo, size_t(met - line.pieces.begin()));
    else if (end >= line.splitEnd())
        joinLead(line, lineNo, line.pieces.size()); // passed them without meeting a row start
    else
        setBaseRows(line);
}

void LineJump::joinLead(LinePieces& line, qsizetype lineNo, size_t from) {
    ++renumberings_;
    const int moved = int(line.lead.size()) - int(from);
    layouts_.renumber(lineNo, 0, int(from), moved);
    std::vector<LinePiece> pieces = std::move(line.lead);
    pieces.reserve(pieces.size() + line.pieces.size() - from);
    for (size_t i = from; i < line.pieces.size(); ++i)
        pieces.push_back(std::move(line.pieces[i]));
    line.pieces = std::move(pieces);
    line.lead.clear();
    line.leadRows = 0;
    line.base = 0;
    line.complete = line.splitEnd() >= line.length;
    line.prefix.assign(1, 0);
    line.prefixKnown = 1;
}
