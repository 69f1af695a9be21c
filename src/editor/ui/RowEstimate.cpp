// Rows of wrapped text guessed from its length, for lines and pieces not measured yet.
#include "editor/ui/RowEstimate.h"

#include "editor/TextModel.h"

#include <cmath>

int RowEstimate::rows(qsizetype units) const {
    if (config_.wrapWidth <= 0 || units <= 0) return 1;
    const double rows = std::ceil(double(units) * config_.charWidth / config_.wrapWidth);
    return int(std::clamp(rows, 1.0, 1e9));
}

int RowEstimate::gapRows(qsizetype units) const {
    return units <= 0 ? 0 : int(std::floor(double(units) * config_.charWidth / config_.wrapWidth));
}

std::function<int(qsizetype)> RowEstimate::from(qsizetype first) const {
    // The index asks for the lines in order: one walk through them.
    return [this, lines = model_.walkLines(first), walked = first](qsizetype line) mutable {
        if (line != walked) lines = model_.walkLines(line);
        walked = line + 1;
        qsizetype start = 0, end = 0;
        lines.next(start, end);
        return rows(end - start);
    };
}
