// The text buffer handed from one whole-text step to the next.
#include "text/SpareText.h"

#include <gtest/gtest.h>

// A first take gives an empty text with at least the asked capacity. After it is filled and handed
// back, a smaller take returns the same storage, emptied.
TEST(SpareText, TakesTheBufferGivenBackWhenItHasRoom) {
    SpareText::clear();
    QString made = SpareText::take(1000);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_GE(made.capacity(), 1000);
    made.append(QString(1000, QLatin1Char('x')));
    const QChar* storage = made.constData();
    // The move hands over the storage, so the later constData comparisons can tell whether it was
    // reused.
    SpareText::giveBack(std::move(made));
    QString again = SpareText::take(500);
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(again.constData(), storage);
    // Given back once only: the next take makes a new one.
    EXPECT_NE(SpareText::take(500).constData(), storage);
    SpareText::clear();
}

// Storage still shared with another QString is not kept, and the other holder's content stays
// intact. A kept buffer too small for a request is not handed out, so a 100000-unit take still
// gets that capacity.
TEST(SpareText, KeepsNoSharedBufferAndNoneTooSmall) {
    SpareText::clear();
    QString shared = QString(2000, QLatin1Char('y'));
    const QString holder = shared;
    const QChar* storage = shared.constData();
    SpareText::giveBack(std::move(shared));
    EXPECT_NE(SpareText::take(10).constData(), storage);
    EXPECT_EQ(holder, QString(2000, QLatin1Char('y')));

    QString small = SpareText::take(10);
    small.append(QStringLiteral("abc"));
    SpareText::giveBack(std::move(small));
    EXPECT_GE(SpareText::take(100000).capacity(), 100000);
    SpareText::clear();
}
