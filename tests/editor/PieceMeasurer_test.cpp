// Rows and widths of pieces without their layouts: what QTextLayout gives, counted as it is
// measured, and left to the layout where the composition is shown.
#include "LinePartsSupport.h"
#include "editor/ui/PieceMeasurer.h"

#include <gtest/gtest.h>

#include <QTextLayout>

namespace {

double naturalWidth(const QString& text, const LayoutConfig& config) {
    QTextLayout layout(text, config.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(config.tabDistance);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(1e7);
    layout.endLayout();
    return row.naturalTextWidth();
}

const QString kTexts[] = {
    QStringLiteral("word ").repeated(90),
    QString(400, u'7'),
    QStringLiteral(u"かなカナ漢字、").repeated(40),
    QStringLiteral("tab\tstops\tin\ttext ").repeated(20),
    QStringLiteral(u"cafe\u0301 (x) a-b ").repeated(30),
};

} // namespace

// Each text wrapped at 300 pixels: its row starts are those of one layout, and its rows counted
// without a layout are those too where the measurer counts them; each piece counted is counted once.
TEST(PieceMeasurer, RowsAreThoseOfOneLayout) {
    QString text;
    for (const QString& line : kTexts)
        text += line + u'\n';
    tovtest::LineParts parts(text, tovtest::layoutAt(300.0));
    PieceMeasurer& measurer = parts.measurer;
    for (qsizetype line = 0; line < qsizetype(std::size(kTexts)); ++line) {
        SCOPED_TRACE(line);
        const QString& lineText = kTexts[line];
        const std::vector<qsizetype> whole = tovtest::rowStartsOfOneLayout(lineText, parts.config);
        EXPECT_EQ(measurer.rowStarts(measurer.text(line, 0, lineText.size())), whole);
        LinePiece piece;
        piece.length = lineText.size();
        const qsizetype counted = measurer.counted();
        const qsizetype declined = measurer.declined();
        const int rows = measurer.countRows(line, piece);
        EXPECT_EQ(measurer.counted(), counted + 1);
        if (rows < 0) {
            EXPECT_EQ(measurer.declined(), declined + 1);
        } else {
            EXPECT_EQ(size_t(rows), whole.size());
        }
    }
    // The composition's line is left to its layouts.
    parts.composition.line = 1;
    LinePiece piece;
    piece.length = 10;
    const qsizetype counted = measurer.counted();
    EXPECT_EQ(measurer.countRows(1, piece), -1);
    EXPECT_EQ(measurer.counted(), counted);
    measurer.resetCounts();
    EXPECT_EQ(measurer.counted(), 0);
    EXPECT_EQ(measurer.declined(), 0);
}

// Without wrapping, each text's width as one row is its layout's, measured one piece at a time or
// many together on every core (the characters learned on this thread first); what the measurer
// cannot promise (a fallback font) and a piece showing the composition are left to the layout.
TEST(PieceMeasurer, WidthsAreThoseOfOneLayout) {
    QString line;
    std::vector<LinePiece> pieces;
    std::vector<size_t> textOf;
    for (int round = 0; round < 10; ++round)
        for (size_t t = 0; t < std::size(kTexts); ++t) {
            if (kTexts[t].contains(u'\t')) continue; // a tab's stops depend on where the piece stands
            LinePiece piece;
            piece.start = line.size();
            piece.length = kTexts[t].size();
            pieces.push_back(std::move(piece));
            textOf.push_back(t);
            line += kTexts[t];
        }
    tovtest::LineParts parts(line, tovtest::layoutAt(0.0));
    PieceMeasurer& measurer = parts.measurer;
    std::vector<double> alone(std::size(kTexts), -1.0);
    for (size_t i = 0; i < pieces.size() / 10; ++i) { // the first piece of each text
        LinePiece probe;
        probe.start = pieces[i].start;
        probe.length = pieces[i].length;
        if (measurer.measureWidth(0, probe, 0.0)) alone[textOf[i]] = probe.width;
    }
    ASSERT_GT(alone[0], 0.0); // words in the font
    measurer.measureWidths(pieces, 0, 0, pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const LinePiece& piece = pieces[i];
        if (alone[textOf[i]] < 0) {
            EXPECT_LT(piece.width, 0.0);
            continue;
        }
        EXPECT_EQ(piece.width, alone[textOf[i]]);
        EXPECT_NEAR(piece.width, naturalWidth(line.mid(piece.start, piece.length), parts.config), 0.01);
        EXPECT_FALSE(piece.hasTab);
    }

    LinePiece composed;
    composed.start = pieces[0].start;
    composed.length = pieces[0].length;
    parts.composition.line = 0;
    parts.composition.offset = composed.start + 3;
    const qsizetype measured = measurer.widthsMeasured();
    EXPECT_FALSE(measurer.measureWidth(0, composed, 0.0));
    std::vector<LinePiece> again(1);
    again[0].start = composed.start;
    again[0].length = composed.length;
    measurer.measureWidths(again, 0, 0, 1);
    EXPECT_LT(again[0].width, 0.0);
    EXPECT_EQ(measurer.widthsMeasured(), measured);
}

// A new font or tab distance makes a new measurer; a new wrap width keeps it.
TEST(PieceMeasurer, ANewFontMakesANewMeasurer) {
    tovtest::LineParts parts(QStringLiteral("text"), tovtest::layoutAt(300.0));
    const QFont first = parts.measurer.rowMeasurer().font();
    LayoutConfig wider = parts.config;
    wider.wrapWidth = 500.0;
    parts.measurer.configChanging(wider);
    parts.config = wider;
    EXPECT_EQ(parts.measurer.rowMeasurer().font(), first);
    LayoutConfig larger = parts.config;
    larger.font.setPointSizeF(20.0);
    parts.measurer.configChanging(larger);
    parts.config = larger;
    EXPECT_EQ(parts.measurer.rowMeasurer().font(), larger.font);
    LayoutConfig tabs = parts.config;
    tabs.tabDistance = 50.0;
    parts.measurer.configChanging(tabs);
    parts.config = tabs;
    EXPECT_EQ(parts.measurer.rowMeasurer().tabDistance(), 50.0);
}
