// An edit within a split line: which pieces it keeps, moved with it, and which are split again.
#pragma once

#include "editor/ui/LinePieces.h"

class LineJump;
class LineSplitter;
class PieceLayouts;
class PieceMeasurer;
class RowEstimate;
class TextModel;

// The pieces ending well before the edit stay. Wrapped, those wholly after it become pieces of
// before, taken again as they were once the rows split again meet them; without wrapping they stay
// in place with their widths, their x moved by what the edit changed before them.
class LineEdits {
public:
    // Pieces ending this close to an edit are laid out again.
    static constexpr qsizetype kMargin = 16;

    LineEdits(const TextModel& model, const LayoutConfig& config, const PieceComposition& composition,
              LineSplitter& splitter, LineJump& jump, PieceMeasurer& measurer, const RowEstimate& estimate,
              PieceLayouts& layouts)
        : model_(model), config_(config), composition_(composition), splitter_(splitter), jump_(jump),
          measurer_(measurer), estimate_(estimate), layouts_(layouts) {}

    // The line was edited at `offset`, `removed` units replaced by `added`; true when nothing of its
    // pieces is left to keep (the line's entry may go).
    bool edited(LinePieces& line, qsizetype lineNo, qsizetype offset, qsizetype removed, qsizetype added);

private:
    bool wraps() const { return config_.wrapWidth > 0; }
    // Wrapped, the pieces wholly after the edit become pieces of before, moved with it.
    void keepAfter(LinePieces& line, size_t keep, qsizetype offset, qsizetype removed, qsizetype added);
    // Wrapped, after an edit of the line that moved `after` with it: where the text from those
    // pieces to the line's end is of one uniformKey, its rows start where they did whatever the edit
    // moved into them, so the pieces go back where they were, the last taking the change, and the
    // rows split again from the edit meet them there instead of never.
    void keepRowStartsAfter(LinePieces& line, qsizetype lineNo, qsizetype removed, qsizetype added);
    // Without wrapping: the pieces from `keep` on that lie wholly after the edit are kept, moved with
    // it, and those between cut anew; false when there are none to keep (the pieces from `keep` on
    // are then dropped).
    bool keepPiecesAfter(LinePieces& line, qsizetype lineNo, size_t keep, qsizetype offset, qsizetype removed,
                         qsizetype added);

    const TextModel& model_;
    const LayoutConfig& config_;
    const PieceComposition& composition_;
    LineSplitter& splitter_;
    LineJump& jump_;
    PieceMeasurer& measurer_;
    const RowEstimate& estimate_;
    PieceLayouts& layouts_;
};
