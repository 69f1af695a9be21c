// The edit list: a large one grows while long work paints, and reads back exactly.
#include "PaintCounter.h"

#include "text/GrowingText.h"
#include "text/LongWork.h"
#include "text/TextEdits.h"

#include <gtest/gtest.h>

TEST(TextEdits, ALargeListGrowsWhileLongWorkPaints) {
    // Replacements of a slice each: every add past the first outgrows the texts.
    const qsizetype piece = GrowingText::kSlice;
    TextEdits edits;
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Work"), false, [&] {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(edits.add(i * 10, 1, QString(piece, QChar(char16_t(u'a' + i)))));
    });
    EXPECT_GT(counter.paints, 0);
    int i = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next(), ++i) {
        EXPECT_EQ(r.edit().start, i * 10);
        EXPECT_EQ(r.edit().length, 1);
        EXPECT_EQ(r.replacement(), QString(piece, QChar(char16_t(u'a' + i))));
    }
    EXPECT_EQ(i, 4);
    EXPECT_EQ(edits.delta(), 4 * (piece - 1));
}

TEST(TextEdits, ManyEditsKeepTheirPositionsWhenTheListMoves) {
    // Enough edits that their positions take several slices of bytes and move in slices.
    const qsizetype count = GrowingText::kSlice * 2;
    TextEdits edits;
    tovtest::PaintCounter counter;
    LongWork::run(counter, QStringLiteral("Work"), false, [&] {
        for (qsizetype i = 0; i < count; ++i)
            ASSERT_TRUE(edits.add(i * 3, 1 + i % 2, QStringLiteral("xy").left(i % 3)));
    });
    EXPECT_GT(counter.paints, 0);
    qsizetype i = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next(), ++i) {
        ASSERT_EQ(r.edit().start, i * 3);
        ASSERT_EQ(r.edit().length, 1 + i % 2);
        ASSERT_EQ(r.replacement(), QStringLiteral("xy").left(i % 3));
    }
    EXPECT_EQ(i, count);
}
