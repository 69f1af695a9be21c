// The layout cache's parts over a text of their own, for the tests of a part without the cache;
// lines to split, and the rows one layout of a whole paragraph gives.
#pragma once

#include "editor/TextModel.h"
#include "editor/ui/LayoutParts.h"
#include "editor/ui/LinePieces.h"
#include "editor/ui/PieceLayouts.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextLayout>

#include <vector>

namespace tovtest {

// The view's font, without kerning as the view has it, wrapped at `wrapWidth` (0: not wrapped).
inline LayoutConfig layoutAt(double wrapWidth) {
    LayoutConfig config;
    config.font = NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0));
    config.wrapWidth = wrapWidth;
    return config;
}

// Where each row of `text` starts when it is one layout wrapped at `config`'s width (its controls
// in the view's font alone, as the view lays every piece out).
inline std::vector<qsizetype> rowStartsOfOneLayout(const QString& text, const LayoutConfig& config) {
    QTextLayout layout(text, config.font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(config.tabDistance);
    layout.setTextOption(option);
    layout.setFormats(PieceLayouts::controlFormats(text, config.font));
    layout.beginLayout();
    while (layout.createLine().isValid())
        layout.lineAt(layout.lineCount() - 1).setLineWidth(config.wrapWidth);
    layout.endLayout();
    std::vector<qsizetype> starts(size_t(layout.lineCount()));
    for (int row = 0; row < layout.lineCount(); ++row)
        starts[size_t(row)] = layout.lineAt(row).textStart();
    return starts;
}

// Words of a few letters and digits, each followed by a blank, up to `units` units at least.
inline QString wordsOf(qsizetype units, quint32 seed) {
    QRandomGenerator random(seed);
    QString words;
    while (words.size() < units)
        words += QStringLiteral("word%1 ").arg(random.bounded(1000));
    return words;
}

// Random digits: no break opportunity between them.
inline QString digitsOf(qsizetype units, quint32 seed) {
    QRandomGenerator random(seed);
    QString digits;
    while (digits.size() < units)
        digits += QChar(u'0' + char16_t(random.bounded(10)));
    return digits;
}

// Every piece from the first on follows the one before it, up to the line's end.
inline void expectContiguous(const LinePieces& line, qsizetype length) {
    qsizetype at = 0;
    for (const LinePiece& piece : line.pieces) {
        ASSERT_EQ(piece.start, at);
        at = piece.end();
    }
    EXPECT_EQ(at, length);
}

// The text, settings and composition the parts read.
struct PartsText {
    TextModel model;
    LayoutConfig config;
    PieceComposition composition;
    PartsText(const QString& text, const LayoutConfig& layout) : config(layout) { model.setText(text); }
};

// A text and the parts that split, measure and lay out its lines.
struct LineParts : PartsText, LayoutParts {
    LineParts(const QString& text, const LayoutConfig& layout)
        : PartsText(text, layout), LayoutParts(model, config, composition) {}

    // The line's entry before anything is split, as the cache makes it.
    LinePieces lineEntry(qsizetype line) const {
        LinePieces pieces;
        pieces.length = model.lineEnd(line) - model.lineStart(line);
        return pieces;
    }
    // Where each row of the split pieces starts in the line, from their row starts.
    std::vector<qsizetype> rowStartsOfPieces(const LinePieces& line, qsizetype lineNo) {
        std::vector<qsizetype> starts;
        for (const LinePiece& piece : line.pieces)
            for (const qsizetype start :
                 measurer.rowStarts(measurer.text(lineNo, piece.start, piece.length), piece.firstRowAnywhere))
                starts.push_back(piece.start + start);
        return starts;
    }
};

} // namespace tovtest
