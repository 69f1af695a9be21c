// Rows guessed from the length of wrapped text: whole rows of the average advance, at least one, and
// the lines of a text walked in order or at random.
#include "editor/TextModel.h"
#include "editor/ui/RowEstimate.h"

#include <gtest/gtest.h>

#include <functional>

TEST(RowEstimate, RowsAreTheUnitsOfTheAverageAdvanceInRowsOfTheWrapWidth) {
    struct Case {
        qsizetype units;
        double charWidth;
        double wrapWidth;
        int rows;
        int gapRows;
    };
    const Case cases[] = {
        {0, 8.0, 100.0, 1, 0},  {-3, 8.0, 100.0, 1, 0}, {1, 8.0, 100.0, 1, 0},  {12, 8.0, 100.0, 1, 0},
        {13, 8.0, 100.0, 2, 1}, {25, 8.0, 100.0, 2, 2}, {26, 8.0, 100.0, 3, 2}, {1000, 10.0, 100.0, 100, 100},
        {40, 8.0, 0.0, 1, 0}, // without wrapping every line is one row
    };
    TextModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units at " << c.wrapWidth);
        LayoutConfig config;
        config.charWidth = c.charWidth;
        config.wrapWidth = c.wrapWidth;
        const RowEstimate estimate(model, config);
        EXPECT_EQ(estimate.rows(c.units), c.rows);
        if (c.wrapWidth > 0) {
            EXPECT_EQ(estimate.gapRows(c.units), c.gapRows);
        }
        LinePiece piece;
        piece.length = c.units;
        EXPECT_EQ(estimate.of(piece), c.rows);
        piece.rows = 7; // measured: the estimate gives way
        EXPECT_EQ(estimate.of(piece), 7);
    }
}

// The estimates of a text's lines, asked for in order from a line on, then out of order.
TEST(RowEstimate, LinesAreEstimatedInAnyOrder) {
    TextModel model;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QString(i % 37, u'x') + u'\n';
    model.setText(text);
    LayoutConfig config;
    config.charWidth = 8.0;
    config.wrapWidth = 40.0;
    const RowEstimate estimate(model, config);
    const auto expected = [&](qsizetype line) {
        return estimate.rows(model.lineEnd(line) - model.lineStart(line));
    };
    for (const qsizetype first : {qsizetype(0), qsizetype(120)}) {
        std::function<int(qsizetype)> rows = estimate.from(first);
        for (qsizetype line = first; line < model.lineCount(); ++line)
            ASSERT_EQ(rows(line), expected(line)) << line;
    }
    std::function<int(qsizetype)> rows = estimate.from(0);
    for (const qsizetype line : {qsizetype(250), qsizetype(3), qsizetype(4), qsizetype(299), qsizetype(100)})
        EXPECT_EQ(rows(line), expected(line)) << line;
}
