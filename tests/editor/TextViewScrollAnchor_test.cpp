// The text view's scroll anchor without a widget: positions to rows and back, clamping at the ends,
// scrolling by pixels across rows and lines, and following line edits.
#include "editor/ui/TextViewScrollAnchor.h"

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

constexpr double kMargin = 13.0;
constexpr int kViewHeight = 160; // ten rows of 16 pixels

using Anchor = TextViewScrollAnchor::Anchor;

// `lines` lines of "line" without wrapping, or one wrapping line of words first when `wrapAt` > 0.
struct Scrolled {
    TextModel model;
    TextLayoutCache cache{model};
    TextViewScrollAnchor scroll{model, cache};

    explicit Scrolled(qsizetype lines, double wrapAt = 0.0) {
        QString text = wrapAt > 0 ? QStringLiteral("word ").repeated(60) + u'\n' : QString();
        for (qsizetype i = 0; i < lines; ++i)
            text += QStringLiteral("line\n");
        model.setText(text);
        LayoutConfig config;
        config.font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0);
        config.wrapWidth = wrapAt;
        cache.setConfig(config);
        scroll.setTopMargin(kMargin);
        scroll.toTop();
    }
    double rowHeight() const { return cache.config().rowHeight; }
};

void expectAnchor(const Anchor& got, const Anchor& want) {
    EXPECT_EQ(got.line, want.line);
    EXPECT_EQ(got.piece, want.piece);
    EXPECT_EQ(got.row, want.row);
    EXPECT_DOUBLE_EQ(got.pixel, want.pixel);
}

// Where a displayed row starts in its line.
qsizetype startOfRow(TextLayoutCache& cache, const LayoutRow& ref) {
    return cache.piece(ref.line, ref.piece).start +
           cache.layout(ref.line, ref.piece)->lineAt(ref.row).textStart();
}

} // namespace

TEST(TextViewScrollAnchor, APositionIsARowOfALineAndThePixelsIntoIt) {
    Scrolled s(99); // 100 lines: the last one empty
    const double rh = s.rowHeight();
    EXPECT_DOUBLE_EQ(s.scroll.documentHeight(), 2 * kMargin + 100 * rh);
    EXPECT_DOUBLE_EQ(s.scroll.maxY(kViewHeight), 2 * kMargin + 100 * rh - kViewHeight);
    struct Case {
        double y;
        Anchor want;
    };
    const Case cases[] = {
        {0.0, {0, 0, 0, -kMargin}},
        {kMargin, {0, 0, 0, 0.0}},
        {kMargin + 5 * rh + 3, {5, 0, 0, 3.0}},
        {-40.0, {0, 0, 0, -kMargin}},                                      // before the top
        {1e9, {90, 0, 0, s.scroll.maxY(kViewHeight) - kMargin - 90 * rh}}, // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        s.scroll.setY(c.y, kViewHeight);
        expectAnchor(s.scroll.anchor(), c.want);
        EXPECT_DOUBLE_EQ(s.scroll.y(), std::clamp(c.y, 0.0, s.scroll.maxY(kViewHeight)));
    }
}

TEST(TextViewScrollAnchor, ClampingKeepsTheAnchorInTheTextAndInItsRow) {
    Scrolled s(9); // 10 lines
    const double rh = s.rowHeight();
    struct Case {
        Anchor set, want;
    };
    const Case cases[] = {
        {{500, 3, 7, 40.0}, {9, 0, 0, rh - 0.001}}, // past the last line: its start, within its row
        {{-4, 0, 0, -50.0}, {0, 0, 0, -kMargin}},   // above the top margin
        {{4, 0, 0, -2.0}, {4, 0, 0, 0.0}},          // only the first row has a margin above it
        {{4, 2, 1, 5.0}, {4, 0, 0, 5.0}},           // without wrapping every line is one row
    };
    for (const Case& c : cases) {
        s.scroll.set(c.set);
        s.scroll.clamp();
        expectAnchor(s.scroll.anchor(), c.want);
    }
}

TEST(TextViewScrollAnchor, ScrollingByPixelsCrossesLinesAndStopsAtTheEnds) {
    Scrolled s(99);
    const double rh = s.rowHeight();
    struct Case {
        double dy;
        Anchor want;
    };
    const Case cases[] = {
        {kMargin + 3 * rh + 5, {3, 0, 0, 5.0}},
        {-2 * rh, {1, 0, 0, 5.0}},
        {-rh - 5, {0, 0, 0, 0.0}},
        {-100.0, {0, 0, 0, -kMargin}},                                          // no further than the top
        {1e6, {90, 0, 0, s.scroll.maxY(kViewHeight) - kMargin - 90 * rh}},      // a long jump, to the end
        {-10 * rh, {80, 0, 0, s.scroll.maxY(kViewHeight) - kMargin - 90 * rh}}, // row by row again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        s.scroll.scrollByPixels(c.dy, kViewHeight);
        expectAnchor(s.scroll.anchor(), c.want);
    }
    // Small steps down never pass the bottom either.
    for (int i = 0; i < 40; ++i)
        s.scroll.scrollByPixels(rh, kViewHeight);
    EXPECT_DOUBLE_EQ(s.scroll.y(), s.scroll.maxY(kViewHeight));
}

TEST(TextViewScrollAnchor, WrappedScrollingStepsThroughTheRowsOfALine) {
    Scrolled s(20, 200.0);
    const double rh = s.rowHeight();
    s.cache.layout(0, 0); // measured, as painting it would
    const int rows = s.cache.pieceRows(0, 0);
    ASSERT_GT(rows, 3);
    s.scroll.scrollByPixels(kMargin + 2 * rh + 1, kViewHeight);
    expectAnchor(s.scroll.anchor(), {0, 0, 2, 1.0});
    EXPECT_EQ(s.scroll.globalRow(s.scroll.row()), 2);
    s.scroll.scrollByPixels((rows - 2) * rh, kViewHeight); // past the wrapped line to the next
    expectAnchor(s.scroll.anchor(), {1, 0, 0, 1.0});
    EXPECT_EQ(s.scroll.globalRow(s.scroll.row()), rows);
    s.scroll.setY(kMargin + (rows - 1) * rh, kViewHeight); // the wrapped line's last row
    expectAnchor(s.scroll.anchor(), {0, 0, rows - 1, 0.0});
}

TEST(TextViewScrollAnchor, AnAnchorFollowsItsLineAcrossLineEdits) {
    struct Case {
        qsizetype anchorLine, first, removed, added;
        Anchor want;
    };
    const Case cases[] = {
        {50, 10, 2, 0, {48, 0, 0, 4.0}}, // lines removed above: moves up with its line
        {50, 10, 0, 3, {53, 0, 0, 4.0}}, // lines added above
        {11, 10, 2, 0, {10, 0, 0, 4.0}}, // its line removed: the first line's start
        {10, 10, 2, 0, {10, 0, 0, 4.0}}, // the first line itself stays
        {5, 10, 2, 5, {5, 0, 0, 4.0}},   // below the view: nothing moves
    };
    for (const Case& c : cases) {
        Scrolled s(99);
        s.scroll.set({c.anchorLine, 0, 0, 4.0});
        s.scroll.linesChanged(c.first, c.removed, c.added);
        expectAnchor(s.scroll.anchor(), c.want);
    }
}

// The scroll bar put into the middle of a long line not split yet: only the rows around it are
// split, and once idle measuring has split the line the view still starts with the row it showed.
TEST(TextViewScrollAnchor, APlaceInALongLineSplitsOnlyAroundItAndStaysWhileMeasuring) {
    constexpr qsizetype kPiece = TextLayoutCache::kPiece;
    QString words;
    QRandomGenerator random(5);
    while (words.size() < 40 * kPiece)
        words += QStringLiteral("word%1 ").arg(random.bounded(1000));
    TextModel model;
    model.setText(words + QStringLiteral("\nline\n"));
    TextLayoutCache cache(model);
    LayoutConfig config;
    config.font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0);
    config.wrapWidth = 300.0;
    config.measureAll = true;
    cache.setConfig(config);
    TextViewScrollAnchor scroll(model, cache);
    scroll.setTopMargin(kMargin);
    scroll.toTop();

    const qsizetype splitBefore = cache.unitsSplit();
    scroll.setY(scroll.maxY(kViewHeight) / 2, kViewHeight);
    const Anchor at = scroll.anchor();
    EXPECT_EQ(at.line, 0);
    EXPECT_LE(cache.unitsSplit() - splitBefore, 8 * kPiece);
    const qsizetype shown = startOfRow(cache, scroll.row());
    EXPECT_GT(shown, 10 * kPiece);
    EXPECT_LT(shown, 30 * kPiece);

    while (cache.measureSome(5)) {
    }
    ASSERT_FALSE(cache.hasUnfinishedLines());
    EXPECT_EQ(startOfRow(cache, scroll.row()), shown);
    EXPECT_DOUBLE_EQ(scroll.anchor().pixel, at.pixel);
}
