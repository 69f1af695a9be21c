// Finding lone surrogates and NULs, in short texts and in long ones searched in parts on all cores.
#include "text/LoneSurrogates.h"

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

namespace {

constexpr qsizetype kPart = 1024 * 1024; // the searcher's part size: edges fall on its multiples
constexpr qsizetype kBlock = 64;         // the units it looks at together
constexpr char16_t kHigh = 0xD840, kLow = 0xDC0B;

struct Case {
    const char* name;
    qsizetype size;
    // Units written over a text of 'a's: (position, unit).
    std::vector<std::pair<qsizetype, char16_t>> units;
    qsizetype expected;
    bool hasNul = false;
};

TEST(LoneSurrogates, FindsTheFirstLoneSurrogateAndAnyNul) {
    const qsizetype big = 5 * kPart + 17;
    const qsizetype small = 3 * kBlock + 5;
    // clang-format off
    const Case cases[] = {
        {"empty", 0, {}, -1},
        {"pair", 4, {{1, kHigh}, {2, kLow}}, -1},
        {"lone high at the end", 3, {{2, kHigh}}, 2},
        {"lone low first", 3, {{0, kLow}}, 0},
        {"reversed pair", 4, {{1, kLow}, {2, kHigh}}, 1},
        {"high high low", 5, {{1, kHigh}, {2, kHigh}, {3, kLow}}, 1},
        {"low low", 5, {{1, kLow}, {2, kLow}}, 1},
        {"NUL alone", 1, {{0, 0}}, -1, true},
        {"NUL before a lone low", 5, {{1, 0}, {3, kLow}}, 3, true},
        {"NUL after a lone high", 5, {{1, kHigh}, {4, 0}}, 1, true},
        // Edges of the blocks looked at together.
        {"pair across a block edge", small, {{kBlock - 1, kHigh}, {kBlock, kLow}}, -1},
        {"lone high before a block edge", small, {{kBlock - 1, kHigh}, {kBlock, u'b'}}, kBlock - 1},
        {"lone low after a block edge", small, {{2 * kBlock, kLow}}, 2 * kBlock},
        {"lone low after a pair ending a block", small,
         {{kBlock - 2, kHigh}, {kBlock - 1, kLow}, {kBlock, kLow}}, kBlock},
        {"NUL last in a block", small, {{kBlock - 1, 0}}, -1, true},
        {"NUL first in a block", small, {{2 * kBlock, 0}}, -1, true},
        {"NUL in the short last block", small, {{small - 1, 0}}, -1, true},
        {"lone high in the short last block", small, {{small - 1, kHigh}}, small - 1},
        // Long texts, searched in parts.
        {"long and well formed", big, {{10, kHigh}, {11, kLow}, {big - 2, kHigh}, {big - 1, kLow}}, -1},
        {"pair across a part edge", big, {{2 * kPart - 1, kHigh}, {2 * kPart, kLow}}, -1},
        {"lone low right after an edge", big, {{3 * kPart, kLow}}, 3 * kPart},
        {"lone high right before an edge", big, {{3 * kPart - 1, kHigh}}, 3 * kPart - 1},
        {"two high before an edge, low after", big,
         {{kPart - 2, kHigh}, {kPart - 1, kHigh}, {kPart, kLow}}, kPart - 2},
        {"the earliest of several parts", big, {{4 * kPart + 5, kLow}, {kPart + 9, kHigh}, {5 * kPart, kHigh}},
         kPart + 9},
        {"lone high at the very end", big, {{big - 1, kHigh}}, big - 1},
        {"NUL last before a part edge", big, {{2 * kPart - 1, 0}}, -1, true},
        {"NUL first after a part edge", big, {{4 * kPart, 0}}, -1, true},
        {"NUL at the very end", big, {{big - 1, 0}}, -1, true},
        {"NUL in a part after a lone surrogate", big, {{kPart + 3, kLow}, {4 * kPart + 7, 0}}, kPart + 3, true},
        {"NUL in a part before a lone surrogate", big, {{7, 0}, {3 * kPart + 1, kHigh}}, 3 * kPart + 1, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        QString text(c.size, u'a');
        for (const auto& [at, unit] : c.units)
            text[at] = QChar(unit);
        EXPECT_EQ(Utf16::firstLoneSurrogate(text), c.expected) << c.name;
        const Utf16::Scan scan = Utf16::scan(text);
        EXPECT_EQ(scan.firstLoneSurrogate, c.expected) << c.name;
        EXPECT_EQ(scan.hasNul, c.hasNul) << c.name;
    }
}

// Every place of a lone unit and of a NUL in a text of a few blocks, beside a plain search.
TEST(LoneSurrogates, AgreesWithAPlainSearchAtEveryPlace) {
    const qsizetype n = 2 * kBlock + 3;
    for (const char16_t unit : {kHigh, kLow, char16_t(0)}) {
        for (qsizetype at = 0; at < n; ++at) {
            QString text(n, u'x');
            text[at] = QChar(unit);
            const Utf16::Scan scan = Utf16::scan(text);
            EXPECT_EQ(scan.firstLoneSurrogate, unit ? at : -1) << at;
            EXPECT_EQ(scan.hasNul, unit == 0) << at;
        }
    }
}

} // namespace
