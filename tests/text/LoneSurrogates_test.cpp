// Finding lone surrogates, in short texts and in long ones searched in parts on all cores.
#include "text/LoneSurrogates.h"

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

namespace {

constexpr qsizetype kPart = 1024 * 1024; // the searcher's part size: edges fall on its multiples
constexpr char16_t kHigh = 0xD840, kLow = 0xDC0B;

struct Case {
    const char* name;
    qsizetype size;
    // Units written over a text of 'a's: (position, unit).
    std::vector<std::pair<qsizetype, char16_t>> units;
    qsizetype expected;
};

TEST(LoneSurrogates, FindsTheFirstInShortAndLongTexts) {
    const qsizetype big = 5 * kPart + 17;
    const Case cases[] = {
        {"empty", 0, {}, -1},
        {"pair", 4, {{1, kHigh}, {2, kLow}}, -1},
        {"lone high at the end", 3, {{2, kHigh}}, 2},
        {"lone low first", 3, {{0, kLow}}, 0},
        {"reversed pair", 4, {{1, kLow}, {2, kHigh}}, 1},
        {"high high low", 5, {{1, kHigh}, {2, kHigh}, {3, kLow}}, 1},
        {"long and well formed", big, {{10, kHigh}, {11, kLow}, {big - 2, kHigh}, {big - 1, kLow}}, -1},
        {"pair across a part edge", big, {{2 * kPart - 1, kHigh}, {2 * kPart, kLow}}, -1},
        {"lone low right after an edge", big, {{3 * kPart, kLow}}, 3 * kPart},
        {"lone high right before an edge", big, {{3 * kPart - 1, kHigh}}, 3 * kPart - 1},
        {"two high before an edge, low after", big,
         {{kPart - 2, kHigh}, {kPart - 1, kHigh}, {kPart, kLow}}, kPart - 2},
        {"the earliest of several parts", big, {{4 * kPart + 5, kLow}, {kPart + 9, kHigh}, {5 * kPart, kHigh}},
         kPart + 9},
        {"lone high at the very end", big, {{big - 1, kHigh}}, big - 1},
    };
    for (const Case& c : cases) {
        QString text(c.size, u'a');
        for (const auto& [at, unit] : c.units)
            text[at] = QChar(unit);
        EXPECT_EQ(Utf16::firstLoneSurrogate(text), c.expected) << c.name;
    }
}

} // namespace
