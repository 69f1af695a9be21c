// The text view's hit-testing without a widget: the caret's point of each position leads back to
// the position, and rows start and end where their lines do.
#include "editor/ui/TextViewHitTest.h"

#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"
#include "editor/ui/TextViewComposition.h"
#include "editor/ui/TextViewScrollAnchor.h"
#include "text/NSFont.h"

#include <gtest/gtest.h>

namespace {

// Composition needs a host; these tests check only positions, so repaints and cursor moves are
// ignored.
class NoRepaints final : public TextViewComposition::Host {
public:
    void repaint() override {}
    void compositionCursorMoved() override {}
};

// Members are built in declaration order, each from the ones above it: model, layout cache, scroll
// anchor, composition, then the hit test over all four.
struct HitTested {
    TextModel model;
    TextLayoutCache cache{model};
    TextViewScrollAnchor scroll{model, cache};
    NoRepaints host;
    TextViewComposition composition{model, cache, host};
    TextViewHitTest hit{model, cache, scroll, composition};

    // The top margin of 13 and left margin of 4 put every caret point off the origin, so
    // positionAt must take both margins back out.
    HitTested(const QString& text, double wrapAt) {
        model.setText(text);
        LayoutConfig config;
        config.font = NSFont::getNSFont(QStringLiteral("DejaVu Sans"), 12.0);
        config.wrapWidth = wrapAt;
        cache.setConfig(config);
        scroll.setTopMargin(13.0);
        scroll.toTop();
        hit.setLeftMargin(4.0);
    }
};

} // namespace

// Every position, including the one after the last unit, is checked unwrapped and wrapped at 60
// pixels, each scrolled by 0 and by 30.
TEST(TextViewHitTest, EachPositionsCaretPointLeadsBackToIt) {
    const QString text = QStringLiteral("first line\nsecond\n\nwords that wrap in a narrow view");
    for (const double wrapAt : {0.0, 60.0}) {
        for (const double scrolled : {0.0, 30.0}) {
            SCOPED_TRACE(testing::Message() << "wrap at " << wrapAt << ", scrolled " << scrolled);
            HitTested h(text, wrapAt);
            // Every line laid out, as painting them would: rows not laid out yet are estimates.
            for (qsizetype line = 0; line < h.model.lineCount(); ++line)
                h.cache.layout(line, 0);
            // The horizontal offset is set only in the unwrapped runs; wrapped runs scroll
            // vertically only.
            if (wrapAt == 0.0) h.hit.setHorizontalOffset(scrolled);
            h.scroll.setY(scrolled, 20);
            for (qsizetype pos = 0; pos <= text.size(); ++pos) {
                // The rect's centre lies in the middle of the caret's row, away from its edges.
                const QRectF caret = h.hit.caretRect(pos, 10.0);
                EXPECT_DOUBLE_EQ(caret.height(), 10.0);
                EXPECT_EQ(h.hit.positionAt(caret.center()), pos) << "at " << pos;
            }
        }
    }
}

TEST(TextViewHitTest, RowsWithoutWrappingAreWholeLines) {
    HitTested h(QStringLiteral("one\ntwo three\n"), 0.0);
    struct Case {
        qsizetype pos, start, end;
    };
    // In "one\ntwo three\n", 3 is the end of "one" before its break, 4 to 13 span "two three", and
    // 14 is the empty line after the final break.
    const Case cases[] = {{0, 0, 3}, {2, 0, 3}, {3, 0, 3}, {4, 4, 13}, {9, 4, 13}, {14, 14, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(h.hit.startOfRow(c.pos), c.start) << c.pos;
        EXPECT_EQ(h.hit.endOfRow(c.pos), c.end) << c.pos;
        // Without wrapping, a position's row belongs to the same line the model gives for it.
        EXPECT_EQ(h.hit.rowOf(c.pos).line, h.model.lineOf(c.pos)) << c.pos;
    }
}
