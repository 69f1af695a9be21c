// Where the pieces of a long line end: at a line-break opportunity near the size asked for, else at
// a grapheme boundary.
#pragma once

#include "editor/ui/LinePieces.h"

class TextModel;

// A piece end looks back at most kLookBack units from where it would fall, reading only that
// window of the line; a window of ASCII letters and digits is decided from its units alone.
class PieceBreaks {
public:
    static constexpr qsizetype kLookBack = 256;

    explicit PieceBreaks(const TextModel& model) : model_(model) {}

    // Where a piece from `start` ends: about `size` units on, at a line-break opportunity.
    qsizetype next(qsizetype lineNo, qsizetype start, qsizetype length, qsizetype size = kPieceUnits) const;
    // A break opportunity at or a little before `target` of the line.
    qsizetype at(qsizetype lineNo, qsizetype target) const;
    // Where a jump to `offset` starts splitting: `back` units before it, at a break opportunity.
    qsizetype jumpStart(qsizetype lineNo, qsizetype offset, qsizetype back) const;

private:
    // at()'s answer for the window of kLookBack + 1 units of the text from `from` where its
    // units alone decide it (its offset in the window), else -1.
    qsizetype asciiBoundary(qsizetype from) const;

    const TextModel& model_;
};
