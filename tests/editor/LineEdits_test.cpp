// An edit in a split line keeps the pieces before it; wrapped, those after it wait as pieces of
// before until the rows split again meet them (at once where the row starts stay, in a run of one
// advance), and without wrapping they stay in place, moved with it. Either way the line's pieces
// then wrap as one layout of the new text and cover it without a gap.
#include "LinePartsSupport.h"
#include "editor/ui/LineEdits.h"

#include <gtest/gtest.h>

namespace {

// A line split to its end, then edited in the model and in its pieces.
struct Edited {
    tovtest::LineParts parts;
    LinePieces line;
    bool gone = false;

    Edited(const QString& text, double wrapWidth) : parts(text, tovtest::layoutAt(wrapWidth)) {
        line = parts.lineEntry(0);
        parts.splitter.split(line, 0, true);
    }
    void edit(qsizetype offset, qsizetype removed, const QString& added) {
        parts.model.replace(offset, removed, added);
        gone = parts.edits.edited(line, 0, offset, removed, added.size());
    }
};

} // namespace

// Edits of every kind in a long line, wrapped and not: the pieces before it stay, and once split
// again the pieces cover the new line, wrapped as one layout of it; without wrapping those after
// the edit are the same pieces, moved.
TEST(LineEdits, PiecesAroundAnEditAreKeptOrSplitAgain) {
    struct Case {
        const char* what;
        double where; // of the line's length
        qsizetype removed;
        QString added;
    };
    const Case cases[] = {
        {"a key at the start", 0.0, 0, QStringLiteral("7")},
        {"a word in the middle", 0.5, 0, QStringLiteral("inserted ")},
        {"a deletion in the middle", 0.5, 40, {}},
        {"a piece replaced near the end", 0.8, kPieceUnits, QStringLiteral("short")},
    };
    const QString text = tovtest::wordsOf(12 * kPieceUnits, 3);
    for (const double wrapWidth : {0.0, 300.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << wrapWidth);
            Edited e(text, wrapWidth);
            const std::vector<LinePiece>& pieces = e.line.pieces;
            std::vector<std::pair<qsizetype, qsizetype>> before;
            for (const LinePiece& piece : pieces)
                before.emplace_back(piece.start, piece.length);
            const qsizetype offset = qsizetype(c.where * double(text.size()));
            e.edit(offset, c.removed, c.added);
            ASSERT_FALSE(e.gone);
            EXPECT_EQ(e.line.edited, offset + c.added.size());
            const qsizetype delta = c.added.size() - c.removed;
            EXPECT_EQ(e.line.length, text.size() + delta);
            // The pieces that end well before the edit stay as they were.
            for (size_t i = 0;
                 i < before.size() && before[i].first + before[i].second + LineEdits::kMargin <= offset;
                 ++i) {
                ASSERT_LT(i, pieces.size());
                EXPECT_EQ(pieces[i].start, before[i].first) << i;
                EXPECT_EQ(pieces[i].length, before[i].second) << i;
            }
            if (wrapWidth > 0) {
                EXPECT_FALSE(e.line.complete);
                EXPECT_FALSE(e.line.after.empty());
            } else {
                // The pieces wholly after the edit are those of before, moved.
                ASSERT_TRUE(e.line.complete);
                const LinePiece& last = pieces.back();
                EXPECT_EQ(last.start - delta, before.back().first);
                EXPECT_EQ(last.length, before.back().second);
            }
            e.parts.splitter.split(e.line, 0, true);
            const QString edited = e.parts.model.lineText(0);
            tovtest::expectContiguous(e.line, edited.size());
            if (wrapWidth > 0) {
                EXPECT_EQ(e.parts.rowStartsOfPieces(e.line, 0),
                          tovtest::rowStartsOfOneLayout(edited, e.parts.config));
            }
        }
}

// Wrapped, in a run of digits (rows of one number of units from any start) an edit that moves the
// text after it keeps the row starts there: the pieces after it go back where they were, so that
// the rows split again meet them at once. A wider letter keeps the run's key after it but not its
// rows, so the rest is split again; a digit replaced moves nothing. A line of one piece edited at
// its start keeps nothing.
TEST(LineEdits, ARunOfOneAdvanceKeepsItsRowStarts) {
    const QString digits = tovtest::digitsOf(10 * kPieceUnits, 13);
    struct Case {
        const char* what;
        qsizetype removed;
        QString added;
        bool rowStartsKept;
        bool met; // the rows split again meet the pieces after the edit
    };
    const Case cases[] = {
        {"a digit", 0, QStringLiteral("7"), true, true},
        {"digits", 0, QStringLiteral("1234"), true, true},
        {"a digit deleted", 1, {}, true, true},
        {"a digit replaced", 1, QStringLiteral("5"), false, true},
        {"a wider letter", 0, QStringLiteral("W"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Edited e(digits, 300.0);
        e.edit(10, c.removed, c.added);
        ASSERT_FALSE(e.gone);
        EXPECT_EQ(e.line.rowStartsKept, c.rowStartsKept);
        const qsizetype split = e.parts.splitter.unitsSplit();
        e.parts.splitter.split(e.line, 0, true);
        if (c.met) {
            EXPECT_LE(e.parts.splitter.unitsSplit() - split, 2 * kPieceUnits);
        } else {
            EXPECT_GT(e.parts.splitter.unitsSplit() - split, digits.size() / 2);
        }
        const QString edited = e.parts.model.lineText(0);
        tovtest::expectContiguous(e.line, edited.size());
        EXPECT_EQ(e.parts.rowStartsOfPieces(e.line, 0),
                  tovtest::rowStartsOfOneLayout(edited, e.parts.config));
    }
    for (const double wrapWidth : {0.0, 300.0}) {
        SCOPED_TRACE(wrapWidth);
        Edited e(QStringLiteral("short line\nnext"), wrapWidth);
        e.edit(0, 0, QStringLiteral("x"));
        EXPECT_TRUE(e.gone);
    }
}
