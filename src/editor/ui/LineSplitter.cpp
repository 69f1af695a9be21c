// Cuts a line into pieces from where it is split so far, taking the pieces of before an edit again
// where the pieces cut anew meet them, and sums their rows.
#include "editor/ui/LineSplitter.h"

#include "editor/TextModel.h"
#include "editor/ui/PieceBreaks.h"
#include "editor/ui/PieceLayouts.h"
#include "editor/ui/PieceMeasurer.h"
#include "editor/ui/RowEstimate.h"

#include <algorithm>

void LineSplitter::splitUpTo(LinePieces& line, qsizetype lineNo, size_t pieces, qsizetype offset) {
    while (!line.complete && (line.pieces.size() < pieces || line.pieces.back().end() <= offset))
        split(line, lineNo, false);
}

int LineSplitter::unsplitRows(const LinePieces& line) const {
    if (line.complete) return 0;
    const qsizetype from = line.splitEnd();
    if (line.after.empty()) return from < line.length ? estimate_.rows(line.length - from) : 0;
    // The gaps between the pieces of before: shorter than a row they add none, as the rows of the
    // split part and of those pieces each end with a short row already.
    return line.afterRows + estimate_.gapRows(line.length - from - line.afterUnits);
}

int LineSplitter::rowsBefore(LinePieces& line, size_t pieces) const {
    pieces = std::min(pieces, line.pieces.size());
    if (line.prefix.size() < pieces + 1) line.prefix.resize(pieces + 1);
    for (; line.prefixKnown <= pieces; ++line.prefixKnown) {
        const size_t i = line.prefixKnown;
        line.prefix[i] = line.prefix[i - 1] + estimate_.of(line.pieces[i - 1]);
    }
    return line.prefix[pieces];
}

LinePiece LineSplitter::popAfter(LinePieces& line) const {
    LinePiece piece = std::move(line.after.back());
    line.after.pop_back();
    line.afterRows -= estimate_.of(piece);
    line.afterUnits -= piece.length;
    piece.start += line.afterShift;
    return piece;
}

void LineSplitter::pushAfter(LinePieces& line, LinePiece piece) const {
    piece.layout.reset();
    piece.start -= line.afterShift;
    line.afterRows += estimate_.of(piece);
    line.afterUnits += piece.length;
    line.after.push_back(std::move(piece));
}

qsizetype LineSplitter::rowAlignedEnd(qsizetype lineNo, LinePiece& piece, qsizetype end, qsizetype meet,
                                      bool lastResort) {
    // The piece's text, and a few units after it: how the next piece starts breaking.
    const qsizetype lineLength = model_.lineEnd(lineNo) - model_.lineStart(lineNo);
    const QStringView read =
        measurer_.text(lineNo, piece.start,
                       std::max(end, std::min(end + PieceBreaks::kReadAhead, lineLength)) - piece.start);
    const QStringView text = read.left(end - piece.start);
    // The key of the text is that of any start of it but where it is 0: read once, for its rows and
    // for the piece.
    std::uint64_t key = RowMeasurer::kUniformUnknown;
    if (!piece.firstRowAnywhere) {
        key = measurer_.rowMeasurer().uniformKey(text, config_.wrapWidth);
        piece.uniform = key;
        piece.uniformKnown = key != 0;
    }
    const std::vector<qsizetype> starts = measurer_.rowStarts(text, piece.firstRowAnywhere, key);
    // One row only (a window wider than a piece's text): the piece ends where its text does.
    if (starts.size() < 2 || starts.back() <= 0) {
        piece.uniformKnown = !piece.firstRowAnywhere;
        return end;
    }
    // Whether the piece may end where row `k` starts: the rows before stay as they are, and the
    // next piece, read from there on alone, breaks as the line does.
    // A row that starts inside a word too wide for a row would cut the word short: its first part
    // may then fit beside the text before it, so that the rows before change. Not so when the word
    // began on the row before (that part filled a row already) or the piece starts the row before.
    const auto endsHere = [&](size_t k) {
        const bool rowsBeforeStay = PieceBreaks::betweenWords(text, starts[k]) || starts[k - 1] == 0 ||
                                    !PieceBreaks::betweenWords(text, starts[k - 1]);
        return rowsBeforeStay && PieceBreaks::breaksAsAlone(read, starts[k]);
    };
    // A row that starts where a piece of before the edit does: the piece ends there, so that the
    // next split takes the pieces of before as they were.
    if (meet > piece.start && meet < end) {
        const auto at = std::find(starts.begin() + 1, starts.end(), meet - piece.start);
        if (at != starts.end() && endsHere(size_t(at - starts.begin()))) {
            piece.rows = int(at - starts.begin());
            return meet;
        }
    }
    // Else at the start of its last row where it may end there, or of the nearest row before.
    for (size_t k = starts.size() - 1; k >= 1; --k)
        if (endsHere(k)) {
            piece.rows = int(k);
            return piece.start + starts[k];
        }
    // None may (a few rows of numbers, each starting with a digit and a colon that Qt breaks after
    // at a text's start): a longer piece has more rows to end at. A piece of the most units a piece
    // holds ends at its last row start all the same; the next piece breaks its first row where it
    // is full, as the line's row there is (a row within a number, the usual case), else that row is
    // short.
    if (!lastResort) return -1;
    piece.rows = int(starts.size() - 1);
    if (rowBrokenWhereFull(lineNo, piece, starts.back())) {
        anywhereLine_ = lineNo;
        anywhereAt_ = piece.start + starts.back();
    }
    return piece.start + starts.back();
}

bool LineSplitter::rowBrokenWhereFull(qsizetype lineNo, const LinePiece& piece, qsizetype at) {
    // The piece's text on past a row or two after `at`: the line's row from `at` ends where a row
    // of it starts next.
    const qsizetype lineLength = model_.lineEnd(lineNo) - model_.lineStart(lineNo);
    const qsizetype rowUnits = qsizetype(config_.wrapWidth / std::max(1.0, config_.charWidth));
    const qsizetype to = std::min(lineLength, piece.start + at + 4 * rowUnits + PieceBreaks::kReadAhead);
    const QString text = measurer_.text(lineNo, piece.start, to - piece.start).toString();
    const std::vector<qsizetype> line = PieceLayouts::rowStarts(text, config_, piece.firstRowAnywhere);
    const auto row = std::find(line.begin(), line.end(), at);
    if (row == line.end() || row + 1 == line.end()) return false;
    // The text from `at` alone, its first row broken where full, must break as the line does.
    const std::vector<qsizetype> alone = PieceLayouts::rowStarts(QStringView(text).mid(at), config_, true);
    for (size_t k = 1; k < alone.size() && row + qsizetype(k) < line.end(); ++k)
        if (alone[k] != row[qsizetype(k)] - at) return false;
    return alone.size() > 1;
}

LinePiece LineSplitter::cut(const LinePieces& line, qsizetype lineNo, qsizetype start, qsizetype meet,
                            qsizetype limit) {
    LinePiece piece;
    piece.start = start;
    // The piece before it ended at a row start from which its text alone breaks otherwise.
    piece.firstRowAnywhere = wraps() && lineNo == anywhereLine_ && start == anywhereAt_;
    anywhereLine_ = anywhereAt_ = -1;
    ++piecesSplit_;
    // The piece that would hold the last edit ends a little after it, or before it when it
    // starts far before it: the next keystroke there lays out a few rows, not a whole piece.
    constexpr qsizetype kPiece = kPieceUnits;
    qsizetype size = kPiece;
    const qsizetype near = wraps()
                               ? std::clamp<qsizetype>(qsizetype(3 * config_.wrapWidth / config_.charWidth),
                                                       PieceBreaks::kLookBack, kPiece / 4)
                               : PieceBreaks::kLookBack;
    if (line.edited >= start && line.edited < start + kPiece)
        size = line.edited - start > 2 * near ? line.edited - start - near : line.edited - start + near;
    else if (line.edited >= 0 && start > line.edited && start < line.edited + kPiece / 2)
        size = 2 * near; // the rows shown after the edit flow anew at each keystroke
    qsizetype end = breaks_.next(lineNo, start, limit >= 0 ? limit : line.length, size);
    // Wrapped, a piece is a paragraph of its own: it ends where a row of the whole line
    // starts, so that the next piece's first row is the row the whole line has there (no
    // piece ends in a row cut short).
    if (wraps() && end < line.length) {
        const bool small = size < kPiece;
        const qsizetype aligned = rowAlignedEnd(lineNo, piece, end, meet, !small);
        // A small piece within one row would end in the middle of it, and one whose row starts
        // are all refused cannot end: both are cut again at full size.
        if (small && (aligned < 0 || piece.rows < 0)) {
            piece.uniformKnown = false; // that of the small piece's text
            end = breaks_.next(lineNo, start, line.length, kPiece);
            if (end < line.length) end = rowAlignedEnd(lineNo, piece, end, meet, true);
        } else {
            end = aligned;
        }
    }
    piece.length = end - start;
    unitsSplit_ += piece.length;
    // (Text moved through the rows of uniform pieces would move where their first rows break.)
    if (wraps() && !piece.firstRowAnywhere && !piece.uniformKnown) {
        piece.uniform = measurer_.uniformKey(lineNo, piece.start, piece.length);
        piece.uniformKnown = true;
    }
    return piece;
}

void LineSplitter::split(LinePieces& line, qsizetype lineNo, bool all) {
    qsizetype start = line.splitEnd();
    while (start < line.length || line.pieces.empty()) {
        while (!line.after.empty() && line.firstAfter() < start)
            popAfter(line);
        if (!line.after.empty() && line.firstAfter() == start && start > 0) {
            // The pieces of before are taken as far as they follow each other: several edits
            // leave gaps between them, split again when reached.
            if (line.met < 0) line.met = start;
            while (!line.after.empty() && line.firstAfter() == start) {
                LinePiece kept = popAfter(line);
                start = kept.end();
                line.pieces.push_back(std::move(kept));
            }
            if (!all) break;
            continue;
        }
        LinePiece piece = cut(line, lineNo, start, line.after.empty() ? -1 : line.firstAfter());
        start = piece.end();
        line.pieces.push_back(std::move(piece));
        if (!all) break;
    }
    line.complete = start >= line.length;
    // What the pieces now cover is no longer counted among the pieces of before.
    while (!line.after.empty() && (line.complete || line.firstAfter() < start))
        popAfter(line);
}
