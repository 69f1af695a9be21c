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

// Numbers joined by colons and full stops (`12:3.456:7`) have no break opportunity between them:
// rows start where a row is full, and a piece that starts at a digit followed by a colon or a full
// stop breaks after them where the line does not (Qt's rules at a text's start). A piece ends only
// at a row start from which the rest breaks as the line does; the small pieces around an edit
// often have none, and are then cut at full size. Their rows are those of one layout of the line.
TEST(LineSplitter, NumbersJoinedByColonsAndFullStopsWrapAsOneLayout) {
    QRandomGenerator random(70);
    for (int trial = 0; trial < 80; ++trial) {
        QString line;
        const int longest = trial % 3 == 0 ? 2 : 5; // numbers of one or two digits, or up to five
        while (line.size() < 2 * kPieceUnits) {
            for (int digits = 1 + random.bounded(longest); digits > 0; --digits)
                line += QChar(u'0' + char16_t(random.bounded(10)));
            line += QChar(random.bounded(2) ? u':' : u'.');
        }
        const double wrapWidth = 20.0 + random.bounded(500) + 0.5 * random.bounded(2);
        const qsizetype edited = random.bounded(int(line.size()));
        SCOPED_TRACE(testing::Message() << "trial " << trial << " at " << wrapWidth << ", edited " << edited);
        tovtest::LineParts parts(line, tovtest::layoutAt(wrapWidth));
        LinePieces l = parts.lineEntry(0);
        l.edited = edited;
        parts.splitter.split(l, 0, true);
        tovtest::expectContiguous(l, line.size());
        ASSERT_EQ(parts.rowStartsOfPieces(l, 0), tovtest::rowStartsOfOneLayout(line, parts.config));
    }
}

// Counting from 0 joined by colons or full stops: where the rows come to start at the last digit of
// a number all through the line, no row start of a full-size piece is one from which the rest breaks
// alone as the line does. Its rows are still those of one layout of the line, each piece no longer
// than a piece.
TEST(LineSplitter, CountingWhoseRowsAllStartAtTheLastDigitWrapsAsOneLayout) {
    struct Case {
        const char* font;
        QChar separator;
        double wrapWidth;
    };
    for (const Case& c : {Case{"DejaVu Sans", u':', 211.5}, Case{"DejaVu Sans", u':', 138.5},
                          Case{"HiraKakuProN-W3", u':', 120.0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.font << ' ' << char(c.separator.unicode()) << " at " << c.wrapWidth);
        QString line;
        for (int n = 0; n <= 9999; ++n)
            line += QString::number(n) + c.separator;
        LayoutConfig config = tovtest::layoutAt(c.wrapWidth);
        config.font =
            NSFont::withoutKerningAndLigatures(NSFont::getNSFont(QString::fromLatin1(c.font), 12.0));
        tovtest::LineParts parts(line, config);
        LinePieces l = parts.lineEntry(0);
        parts.splitter.split(l, 0, true);
        tovtest::expectContiguous(l, line.size());
        for (const LinePiece& piece : l.pieces)
            EXPECT_LE(piece.length, kPieceUnits);
        EXPECT_EQ(parts.rowStartsOfPieces(l, 0), tovtest::rowStartsOfOneLayout(line, parts.config));
    }
}
