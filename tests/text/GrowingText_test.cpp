// Room at the end of large strings and lists: what they hold stays exact, and long work paints
// while they move.
#include "PaintCounter.h"

#include "text/GrowingText.h"
#include "text/LongWork.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Unit i is 0x20 + i % 40000, so neighbouring units differ and any shifted or dropped unit fails
// the comparisons; the largest unit, 0x9C5F, stays below the surrogate range.
QString patterned(qsizetype size) {
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = QChar(char16_t(0x20 + i % 40000));
    return text;
}

// One run: a string or list of `size` elements, `more` elements of room asked for, and the fewest
// paints the counter must see while it moves.
struct Case {
    const char* what;
    qsizetype size;
    qsizetype more;
    int leastPaints; // while it moves
};

// The last two cases exceed one slice, so they must paint at least once per slice moved.
const Case kCases[] = {
    {"small, grows as appends grow it", 100, 10, 0},
    {"large, moves in slices", GrowingText::kSlice * 3 + 7, 1, 3},
    {"large, asks for more than it holds", GrowingText::kSlice + 1, GrowingText::kSlice * 4, 2},
};

} // namespace

TEST(GrowingText, AStringKeepsItsTextAndTakesTheRoomAsked) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString original = patterned(c.size);
        QString text = original;
        // Gives `text` storage of its own, so `original` stays a separate buffer to compare
        // against.
        text.detach();
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false, [&] { GrowingText::makeRoom(text, c.more); });
        EXPECT_EQ(text, original);
        EXPECT_GE(counter.paints, c.leastPaints);
        // The small case is not asked to reserve; only the cases that move in slices are checked
        // for room.
        if (c.leastPaints > 0) {
            EXPECT_GE(Memory::roomOf(text), c.size + c.more);
            // The appends that follow fit without moving it again.
            const QChar* data = text.constData();
            text.append(QString(c.more, QChar(u'x')));
            // An unchanged data pointer means the append reused the reserved room instead of
            // reallocating.
            EXPECT_EQ(text.constData(), data);
        }
    }
}

TEST(GrowingText, AListKeepsItsElementsAndTakesTheRoomAsked) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> original(std::size_t(c.size));
        for (std::size_t i = 0; i < original.size(); ++i)
            original[i] = static_cast<unsigned char>(i * 7);
        std::vector<unsigned char> list = original;
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false,
                      [&] { GrowingText::makeRoom(list, std::size_t(c.more)); });
        EXPECT_EQ(list, original);
        EXPECT_GE(counter.paints, c.leastPaints);
        if (c.leastPaints > 0) {
            EXPECT_GE(list.capacity(), std::size_t(c.size + c.more));
        }
    }
}

TEST(GrowingText, AStringSharedElsewhereLeavesTheOtherCopyAlone) {
    const QString original = patterned(GrowingText::kSlice * 2);
    // No detach: `text` still shares `original`'s buffer when makeRoom runs.
    QString text = original;
    GrowingText::makeRoom(text, 5);
    text.append(QStringLiteral("added"));
    EXPECT_EQ(original, patterned(GrowingText::kSlice * 2));
    EXPECT_EQ(text, original + QStringLiteral("added"));
}

TEST(GrowingText, OutsideLongWorkItMovesAllTheSame) {
    const QString original = patterned(GrowingText::kSlice * 2 + 3);
    QString text = original;
    text.detach();
    // Called with no LongWork::run around it, so no scope or counter exists.
    GrowingText::makeRoom(text, GrowingText::kSlice);
    EXPECT_EQ(text, original);
    EXPECT_GE(Memory::roomOf(text), original.size() + GrowingText::kSlice);
}

TEST(GrowingText, ReleaseEmptiesTheString) {
    // One string below a slice and one of two slices.
    for (const qsizetype size : {qsizetype(10), GrowingText::kSlice * 2}) {
        QString text = patterned(size);
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false, [&] { GrowingText::release(text); });
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST(GrowingText, AppendInSlicesAppendsExactly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString head = patterned(c.size);
        // Dropping the first three units gives a part of exactly `more` units, starting at a
        // different unit than `head`.
        const QString part = patterned(c.more + 3).sliced(3);
        QString text = head;
        text.detach();
        tovtest::PaintCounter counter;
        LongWork::run(counter, QStringLiteral("Work"), false,
                      [&] { GrowingText::appendInSlices(text, part); });
        EXPECT_EQ(text, head + part);
    }
}
