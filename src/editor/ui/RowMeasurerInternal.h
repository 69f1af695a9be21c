// Qt's line-break opportunities, shared by the files of RowMeasurer that ask for them.
#pragma once

#include "editor/ui/RowMeasurer.h"

#include <QTextBoundaryFinder>

template <class Found> bool RowMeasurer::forEachLineBreak(QStringView text, Found&& found) {
    // Computed by the same code QTextLayout uses.
    const qsizetype length = text.size();
    breakBuffer_.resize(size_t(length + 1) * 4);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), length, breakBuffer_.data(),
                               qsizetype(breakBuffer_.size()));
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary())
        if (!found(at)) return false;
    return true;
}
