// Cuts a line into pieces from where it is split so far, taking the pieces of before an edit again
// where the pieces cut anew meet them, and sums their rows.
#pragma once

#include "editor/ui/LinePieces.h"

class PieceBreaks;
class PieceMeasurer;
class RowEstimate;
class TextModel;

// Each piece ends at a break opportunity about kPieceUnits on, nearer around the last edit so that
// a keystroke lays out a few rows; wrapped, it ends where a row of the whole line starts, so that
// the rows of the pieces are those the whole line would wrap into.
class LineSplitter {
public:
    LineSplitter(const TextModel& model, const LayoutConfig& config, const PieceBreaks& breaks,
                 PieceMeasurer& measurer, const RowEstimate& estimate)
        : model_(model), config_(config), breaks_(breaks), measurer_(measurer), estimate_(estimate) {}

    // A piece cut from `start` on (not yet added to the line): it ends at a break opportunity, wrapped
    // at a row start, at `meet` when a row starts there; at `limit` at the latest when given.
    LinePiece cut(const LinePieces& line, qsizetype lineNo, qsizetype start, qsizetype meet,
                  qsizetype limit = -1);
    // One more piece, or (`all`) the rest of the line.
    void split(LinePieces& line, qsizetype lineNo, bool all);
    // Splits until the line has `pieces` pieces and one that holds `offset` (or is whole).
    void splitUpTo(LinePieces& line, qsizetype lineNo, size_t pieces, qsizetype offset = -1);

    // The rows of the first `pieces` pieces.
    int rowsBefore(LinePieces& line, size_t pieces) const;
    // Rows of what is not split yet: the pieces of before the edit where they still lie, else an
    // estimate.
    int unsplitRows(const LinePieces& line) const;
    // `after` taken from and added to (the start where the piece lies now), keeping its sums.
    LinePiece popAfter(LinePieces& line) const;
    void pushAfter(LinePieces& line, LinePiece piece) const;

    // Pieces cut from lines so far, and the units they held.
    qsizetype piecesSplit() const { return piecesSplit_; }
    qsizetype unitsSplit() const { return unitsSplit_; }

private:
    bool wraps() const { return config_.wrapWidth > 0; }
    // Wrapped: the end of a piece that runs to `end` at most, at the start of its last row (or of a
    // row before, where the rows would not join there as the line's do), or at `meet` when a row
    // starts there; sets the piece's rows. -1 when no row start may end it, unless `lastResort`:
    // then the start of its last row, the next piece's first row broken where it is full where the
    // line's row there is.
    qsizetype rowAlignedEnd(qsizetype lineNo, LinePiece& piece, qsizetype end, qsizetype meet,
                            bool lastResort);
    // Whether the line's row from `at` (the last row start of `piece`, a row start from which the
    // text alone breaks otherwise) is the first row of the text from there broken where it is full.
    bool rowBrokenWhereFull(qsizetype lineNo, const LinePiece& piece, qsizetype at);

    const TextModel& model_;
    const LayoutConfig& config_;
    const PieceBreaks& breaks_;
    PieceMeasurer& measurer_;
    const RowEstimate& estimate_;
    // Where the next piece cut is to break its first row where it is full (-1: nowhere).
    qsizetype anywhereLine_ = -1;
    qsizetype anywhereAt_ = -1;
    qsizetype piecesSplit_ = 0;
    qsizetype unitsSplit_ = 0;
};
