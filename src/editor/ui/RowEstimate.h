// Rows of wrapped text guessed from its length, for lines and pieces not measured yet.
#pragma once

#include "editor/ui/LinePieces.h"

#include <functional>

class TextModel;

// A line is taken to hold units of the average advance (`charWidth`), filling rows of the wrap
// width; without wrapping every line is one row.
class RowEstimate {
public:
    RowEstimate(const TextModel& model, const LayoutConfig& config) : model_(model), config_(config) {}

    // Rows of `units` units: at least one.
    int rows(qsizetype units) const;
    // Rows of a gap of `units` units between pieces of known rows: shorter than a row it adds none,
    // as the rows on either side each end with a short row already.
    int gapRows(qsizetype units) const;
    // Rows of a piece: measured, else estimated.
    int of(const LinePiece& piece) const { return piece.rows >= 0 ? piece.rows : rows(piece.length); }
    // Estimated rows of the lines asked for, cheapest when asked in order from `first` on.
    std::function<int(qsizetype)> from(qsizetype first) const;

private:
    const TextModel& model_;
    const LayoutConfig& config_;
};
