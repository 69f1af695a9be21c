// Where the pieces of a long line end: at a line-break opportunity near the size asked for, else at
// a grapheme boundary.
#pragma once

#include "editor/ui/LinePieces.h"

#include <QStringView>

class TextModel;

// A piece end looks back at most kLookBack units from where it would fall, reading only that
// window of the line; a window of ASCII letters and digits is decided from its units alone.
class PieceBreaks {
public:
    static constexpr qsizetype kLookBack = 256;
    // breaksAsAlone() reads this many units from its place on.
    static constexpr qsizetype kReadAhead = 16;

    explicit PieceBreaks(const TextModel& model) : model_(model) {}

    // Where a piece from `start` ends: about `size` units on, at a line-break opportunity.
    qsizetype next(qsizetype lineNo, qsizetype start, qsizetype length, qsizetype size = kPieceUnits) const;
    // A break opportunity at or a little before `target` of the line.
    qsizetype at(qsizetype lineNo, qsizetype target) const;
    // Where a jump to `offset` starts splitting: `back` units before it, at a break opportunity.
    qsizetype jumpStart(qsizetype lineNo, qsizetype offset, qsizetype back) const;
    // Whether a layout of `text` may end a row at `at` between words: a line-break opportunity or
    // the end of a run of breakable blanks. A row that starts elsewhere starts inside a word too wide
    // for a row, broken where the row is full. Reads at most kLookBack units before `at`.
    static bool betweenWords(QStringView text, qsizetype at);
    // Whether the text from `at` on, read alone as a piece reads it, has the line-break
    // opportunities it has after the text before it. Not always so: a number at the start of a
    // text (a digit, then a colon or a full stop and a digit) breaks where it does not after a letter.
    static bool breaksAsAlone(QStringView text, qsizetype at);

private:
    // at()'s answer for the window of kLookBack + 1 units of the text from `from` where its
    // units alone decide it (its offset in the window), else -1.
    qsizetype asciiBoundary(qsizetype from) const;

    const TextModel& model_;
};
