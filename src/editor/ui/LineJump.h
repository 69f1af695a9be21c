// A jump far into a long line: the line split from a little before the place shown, and the lead
// that idle measuring splits from the line's start until it joins that part.
#pragma once

#include "editor/ui/LinePieces.h"

class LineSplitter;
class PieceLayouts;
class PieceMeasurer;
class RowEstimate;

// A jump (the line's end, a row of the scroll bar, a place found) does not split all that lies
// before it: the line's split part then starts at a break opportunity a little before it, the rows
// before it estimated, and idle measuring splits the line from its start apart from it (the lead,
// rows counted, never laid out) until a row starts where a piece of it does, taking it from there
// on as it is. As that changes what a piece's index means, renumberings() counts it, and a holder
// of a row finds it again by its offset.
class LineJump {
public:
    // An offset this far after what is split of a long line is jumped to rather than split up to; a
    // jump splits from kBack before the offset on, so that what a view shows above it is split too.
    static constexpr qsizetype kFar = 4 * kPieceUnits;
    static constexpr qsizetype kBack = 2 * kPieceUnits;

    LineJump(const LayoutConfig& config, LineSplitter& splitter, PieceMeasurer& measurer,
             const RowEstimate& estimate, PieceLayouts& layouts)
        : config_(config), splitter_(splitter), measurer_(measurer), estimate_(estimate), layouts_(layouts) {}

    // An offset of a long line that a jump splits from a little before it rather than up to it.
    bool isFar(const LinePieces& line, qsizetype offset) const;
    // Splits the line from `newBase` (a break opportunity) on: pieces before it go into `lead` (from
    // the start) or are dropped, those after it are kept as pieces of before.
    void rebase(LinePieces& line, qsizetype lineNo, qsizetype newBase, bool splitFirst = true);
    // Idle measuring: one more piece of `lead`, joining the pieces once it meets them.
    void extendLead(LinePieces& line, qsizetype lineNo);
    // How many times pieces changed their indices.
    qint64 renumberings() const { return renumberings_; }

private:
    // The lead becomes the line's pieces from its start, followed by those from `from` on.
    void joinLead(LinePieces& line, qsizetype lineNo, size_t from);
    void setBaseRows(LinePieces& line) const;

    const LayoutConfig& config_;
    LineSplitter& splitter_;
    PieceMeasurer& measurer_;
    const RowEstimate& estimate_;
    PieceLayouts& layouts_;
    qint64 renumberings_ = 0;
};
