// A jump far into a long line splits only around the place shown, the rows before it estimated; the
// lead split from the line's start joins that part where a row starts at one of its pieces, after
// which the rows are those of one layout of the whole line.
#include "LinePartsSupport.h"
#include "editor/ui/LineJump.h"

#include <gtest/gtest.h>

// Far is before the split part, or farther after it than a jump splits; never without wrapping.
TEST(LineJump, FarIsBeforeTheSplitPartOrWellAfterIt) {
    struct Case {
        double wrapWidth;
        qsizetype base;
        bool complete;
        qsizetype offset; // from the split part's end
        bool far;
    };
    const Case cases[] = {
        {300.0, 0, false, LineJump::kFar, false},    {300.0, 0, false, LineJump::kFar + 1, true},
        {300.0, 0, true, LineJump::kFar + 1, false}, {0.0, 0, false, LineJump::kFar + 1, false},
        {300.0, 9000, false, -100, false},           {300.0, 9000, false, -kPieceUnits - 1, true},
        {0.0, 9000, false, -kPieceUnits - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wrapWidth << " " << c.base << " " << c.offset);
        tovtest::LineParts parts(QStringLiteral("x"), tovtest::layoutAt(c.wrapWidth));
        LinePieces l;
        l.base = c.base;
        l.complete = c.complete;
        LinePiece piece;
        piece.start = c.base;
        piece.length = kPieceUnits;
        l.pieces.push_back(std::move(piece));
        EXPECT_EQ(parts.jump.isFar(l, l.splitEnd() + c.offset), c.far);
    }
}

// Jumps into the middle of a long line of words: split there from a little before, the rows before
// estimated; the lead then grows from the line's start, piece by piece, until it joins the split
// part, counted as the pieces' indices change; then the line's rows are those of one layout.
TEST(LineJump, TheLeadJoinsThePartAJumpSplit) {
    const QString line = tovtest::wordsOf(30 * kPieceUnits, 5);
    tovtest::LineParts parts(line + QStringLiteral("\nnext"), tovtest::layoutAt(300.0));
    LineJump& jump = parts.jump;
    LinePieces l = parts.lineEntry(0);
    parts.splitter.split(l, 0, false);
    const qsizetype target = line.size() / 2;
    ASSERT_TRUE(jump.isFar(l, target));
    const qsizetype base = parts.breaks.jumpStart(0, target, LineJump::kBack);
    jump.rebase(l, 0, base);
    EXPECT_EQ(jump.renumberings(), 1);
    EXPECT_EQ(l.base, base);
    ASSERT_EQ(l.pieces.size(), 1u);
    EXPECT_EQ(l.pieces[0].start, base);
    // The first piece split before the jump is kept as the lead, its rows counted.
    ASSERT_EQ(l.lead.size(), 1u);
    EXPECT_EQ(l.prefix[0], l.leadRows + parts.estimate.rows(base - l.leadEnd()));
    EXPECT_FALSE(jump.isFar(l, target));
    EXPECT_TRUE(jump.isFar(l, base - 1));
    parts.splitter.splitUpTo(l, 0, 3);

    const qsizetype split = parts.splitter.unitsSplit();
    const qsizetype splitEnd = l.splitEnd();
    int extended = 0;
    while (l.base > 0 && extended < 100) {
        jump.extendLead(l, 0);
        ++extended;
    }
    EXPECT_EQ(l.base, 0);
    EXPECT_TRUE(l.lead.empty());
    EXPECT_EQ(jump.renumberings(), 2);
    EXPECT_LE(parts.splitter.unitsSplit() - split, splitEnd); // no further than the split part
    parts.splitter.split(l, 0, true);
    tovtest::expectContiguous(l, line.size());
    EXPECT_EQ(parts.rowStartsOfPieces(l, 0), tovtest::rowStartsOfOneLayout(line, parts.config));
}

// A jump back to the start (an edit before the split part) takes the lead as the pieces and keeps
// the split part as pieces of before, taken again when the split reaches them.
TEST(LineJump, AJumpBackKeepsTheSplitPartAsPiecesOfBefore) {
    const QString line = tovtest::wordsOf(30 * kPieceUnits, 7);
    tovtest::LineParts parts(line, tovtest::layoutAt(300.0));
    LineJump& jump = parts.jump;
    LinePieces l = parts.lineEntry(0);
    parts.splitter.split(l, 0, false);
    const qsizetype base = parts.breaks.jumpStart(0, line.size() / 2, LineJump::kBack);
    jump.rebase(l, 0, base);
    parts.splitter.splitUpTo(l, 0, 4);
    const size_t splitPart = l.pieces.size();
    jump.rebase(l, 0, 0, false);
    EXPECT_EQ(jump.renumberings(), 2);
    EXPECT_EQ(l.base, 0);
    EXPECT_EQ(l.pieces.size(), 1u); // the lead
    EXPECT_EQ(l.after.size(), splitPart);
    EXPECT_EQ(l.prefix[0], 0);
    parts.splitter.split(l, 0, true);
    tovtest::expectContiguous(l, line.size());
    EXPECT_TRUE(l.after.empty());
    EXPECT_EQ(parts.rowStartsOfPieces(l, 0), tovtest::rowStartsOfOneLayout(line, parts.config));
}
