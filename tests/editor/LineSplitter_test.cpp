// A long line cut into pieces: bounded, one after the other, at break opportunities; wrapped, their
// rows those of one layout of the whole line; small around the last edit; the pieces of before an
// edit taken again where the pieces cut anew meet them.
#include "LinePartsSupport.h"
#include "editor/ui/LineSplitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Split to its end, wrapped and not: the pieces cover the line without gaps, none longer than a
// piece; wrapped, their rows are those of one layout, summed before each piece; split one at a
// time, the rest is estimated.
TEST(LineSplitter, PiecesCoverTheLineAndWrapAsItDoes) {
    const QString line = tovtest::wordsOf(6 * kPieceUnits, 3);
    for (const double wrapWidth : {0.0, 300.0}) {
        SCOPED_TRACE(wrapWidth);
        tovtest::LineParts parts(line + QStringLiteral("\nnext"), tovtest::layoutAt(wrapWidth));
        LineSplitter& splitter = parts.splitter;
        LinePieces l = parts.lineEntry(0);
        splitter.split(l, 0, false);
        EXPECT_EQ(l.pieces.size(), 1u);
        EXPECT_FALSE(l.complete);
        EXPECT_EQ(splitter.piecesSplit(), 1);
        if (wrapWidth > 0) {
            EXPECT_EQ(splitter.unsplitRows(l), parts.estimate.rows(line.size() - l.splitEnd()));
        }
        splitter.splitUpTo(l, 0, 1, 3 * kPieceUnits);
        EXPECT_GT(l.splitEnd(), 3 * kPieceUnits);
        splitter.split(l, 0, true);
        EXPECT_TRUE(l.complete);
        EXPECT_EQ(splitter.unsplitRows(l), 0);
        qsizetype at = 0;
        for (const LinePiece& piece : l.pieces) {
            EXPECT_EQ(piece.start, at);
            EXPECT_LE(piece.length, kPieceUnits);
            at = piece.end();
        }
        EXPECT_EQ(at, line.size());
        EXPECT_EQ(splitter.piecesSplit(), qsizetype(l.pieces.size()));
        EXPECT_EQ(splitter.unitsSplit(), line.size());
        if (wrapWidth > 0) {
            const std::vector<qsizetype> whole = tovtest::rowStartsOfOneLayout(line, parts.config);
            EXPECT_EQ(parts.rowStartsOfPieces(l, 0), whole);
            for (size_t i = 0; i < l.pieces.size(); ++i) {
                const qsizetype rowsBefore =
                    std::lower_bound(whole.begin(), whole.end(), l.pieces[i].start) - whole.begin();
                EXPECT_EQ(splitter.rowsBefore(l, i), rowsBefore) << i;
            }
        } else {
            for (size_t i = 0; i + 1 < l.pieces.size(); ++i)
                EXPECT_EQ(line.at(l.pieces[i].end() - 1), u' ') << i;
        }
    }
}

// The piece that holds the last edit ends a little after it (or before it, when it starts far
// before it), and the one after it is as small: a keystroke lays out a few rows.
TEST(LineSplitter, PiecesAroundTheLastEditAreSmall) {
    const QString line = tovtest::wordsOf(4 * kPieceUnits, 5);
    struct Case {
        qsizetype edited;
        qsizetype start;
    };
    const Case cases[] = {{100, 0}, {3000, 0}, {kPieceUnits + 10, kPieceUnits}};
    for (const double wrapWidth : {0.0, 300.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << wrapWidth << " at " << c.edited);
            tovtest::LineParts parts(line, tovtest::layoutAt(wrapWidth));
            LinePieces l = parts.lineEntry(0);
            l.edited = c.edited;
            const LinePiece piece = parts.splitter.cut(l, 0, c.start, -1);
            EXPECT_GT(piece.end(), c.start);
            EXPECT_LE(std::abs(piece.end() - c.edited), 2 * PieceBreaks::kLookBack);
            const LinePiece next = parts.splitter.cut(l, 0, piece.end(), -1);
            EXPECT_LE(next.length, 3 * PieceBreaks::kLookBack);
        }
}

// The pieces of before an edit, kept after it and moved with it, are taken again where the pieces
// cut anew reach them, as they were; pushed and popped they keep their sums.
TEST(LineSplitter, PiecesOfBeforeAreTakenWhereTheyAreMet) {
    const QString line = tovtest::wordsOf(8 * kPieceUnits, 7);
    tovtest::LineParts parts(line, tovtest::layoutAt(300.0));
    LineSplitter& splitter = parts.splitter;
    LinePieces l = parts.lineEntry(0);
    splitter.split(l, 0, true);
    const std::vector<qsizetype> whole = parts.rowStartsOfPieces(l, 0);
    const size_t count = l.pieces.size();
    // Every piece but the first three becomes a piece of before, as an edit leaves them.
    for (size_t i = count; i-- > 3;) {
        splitter.pushAfter(l, std::move(l.pieces[i]));
        l.pieces.pop_back();
    }
    EXPECT_EQ(l.after.size(), count - 3);
    EXPECT_EQ(l.afterUnits, line.size() - l.pieces.back().end());
    int afterRows = 0;
    for (const LinePiece& piece : l.after)
        afterRows += parts.estimate.of(piece);
    EXPECT_EQ(l.afterRows, afterRows);
    l.complete = false;
    l.forgetRows(0);
    EXPECT_EQ(splitter.unsplitRows(l), afterRows);
    const qsizetype split = splitter.piecesSplit();
    splitter.split(l, 0, true);
    EXPECT_EQ(splitter.piecesSplit(), split); // none cut anew
    EXPECT_EQ(l.met, l.pieces[3].start);
    EXPECT_TRUE(l.after.empty());
    EXPECT_EQ(l.afterRows, 0);
    EXPECT_EQ(parts.rowStartsOfPieces(l, 0), whole);
    // Moved by an edit before them, they come out where they lie now.
    LinePiece moved;
    moved.start = 500;
    moved.length = 10;
    moved.rows = 1;
    l.afterShift = 7;
    splitter.pushAfter(l, std::move(moved));
    EXPECT_EQ(l.after.back().start, 493);
    EXPECT_EQ(splitter.popAfter(l).start, 500);
    EXPECT_EQ(l.afterUnits, 0);
}
