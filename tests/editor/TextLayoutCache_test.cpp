// The text view's laid-out lines: wrapped, the pieces of a long line give the rows one layout of the
// whole line gives.
#include "LayoutCacheSupport.h"
#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"

#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <vector>

namespace {

LayoutConfig wrappedAt(double width) {
    LayoutConfig config;
    config.font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0);
    config.wrapWidth = width;
    return config;
}

// Where each row of line 0 starts, over all its pieces.
std::vector<qsizetype> rowsOfPieces(TextLayoutCache& cache) {
    std::vector<qsizetype> starts;
    const int pieces = cache.pieceCount(0);
    for (int i = 0; i < pieces; ++i) {
        const qsizetype pieceStart = cache.piece(0, i).start;
        QTextLayout* layout = cache.layout(0, i);
        for (int row = 0; row < layout->lineCount(); ++row)
            starts.push_back(pieceStart + layout->lineAt(row).textStart());
    }
    return starts;
}

// Where each row starts when the whole line is one layout.
std::vector<qsizetype> rowsOfOneLayout(const QString& line, const LayoutConfig& config) {
    QTextLayout layout(line, config.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(config.tabDistance);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(config.wrapWidth);
        starts.push_back(row.textStart());
    }
    layout.endLayout();
    return starts;
}

} // namespace

// A line several pieces long, of letters without a break opportunity (a multiple of the piece
// size, then one more letter typed at its end) and of words: its rows are those of the whole line,
// so no row is cut short where one piece ends, and the letter typed last shares the last row.
TEST(TextLayoutCache, WrappedPiecesOfALongLineJoinWithoutABreak) {
    const QString letters = QString(3 * TextLayoutCache::kPiece, u'a');
    QString words;
    while (words.size() < 3 * TextLayoutCache::kPiece)
        words += QStringLiteral("word%1 ").arg(words.size() % 97);
    for (const QString& line : {letters, words}) {
        for (const double width : {300.0, 517.0}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(line.left(8)).arg(width).toStdString());
            TextModel model;
            model.setText(line + QStringLiteral("\nnext"));
            TextLayoutCache cache(model);
            tovtest::passChangesOn(model, cache);
            const LayoutConfig config = wrappedAt(width);
            cache.setConfig(config);
            ASSERT_GT(cache.pieceCount(0), 2);
            EXPECT_EQ(rowsOfPieces(cache), rowsOfOneLayout(line, config));

            // Typing at the end of the line lays out its last pieces again.
            model.replace(line.size(), 0, QStringLiteral("Z"));
            EXPECT_EQ(rowsOfPieces(cache), rowsOfOneLayout(line + QStringLiteral("Z"), config));
            // And in its middle.
            model.replace(TextLayoutCache::kPiece + 5, 0, QStringLiteral("Q"));
            EXPECT_EQ(rowsOfPieces(cache), rowsOfOneLayout(model.lineText(0), config));
            int rows = 0;
            for (int i = 0; i < cache.pieceCount(0); ++i)
                rows += cache.pieceRows(0, i);
            EXPECT_EQ(size_t(rows), rowsOfOneLayout(model.lineText(0), config).size());
        }
    }
}
