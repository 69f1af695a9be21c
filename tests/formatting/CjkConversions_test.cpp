// The CJK table conversions: the tables' shape, the listed cases, and the one scan against the
// tables applied row by row.
#include "formatting/CjkTables.h"
#include "formatting/FormattingMethods.h"

#include "text/forText.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>

#include <random>

// Lets googletest print a QString in failure messages as quoted UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace FM = FormattingMethods;
namespace T = Formatting::CjkTables;

namespace {

// Builds a QString from UTF-32 code points, so any code point past U+FFFF becomes a surrogate
// pair.
QString cps(std::u32string_view codePoints) {
    return QString::fromUcs4(codePoints.data(), qsizetype(codePoints.size()));
}

using Rows = QList<QPair<QString, QString>>;

// Pairs the code point at each position of `from` with the one at the same position of `to`, one
// row per pair. The two strings are taken to be of equal length, as the table sizes checked below
// are.
Rows zip(std::u32string_view from, std::u32string_view to) {
    Rows rows;
    for (std::size_t i = 0; i < from.size(); ++i)
        rows.append({cps(from.substr(i, 1)), cps(to.substr(i, 1))});
    return rows;
}

// "first TAB second LF" rows as (find, replacement) when forward, else the other way round.
Rows tabRows(std::u32string_view text, bool firstIsFind) {
    Rows rows;
    // Empty parts are skipped, so a trailing line feed adds no row; each line that remains must
    // hold a tab.
    for (const QString& line : cps(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        rows.append(firstIsFind ? qMakePair(fields.at(0), fields.at(1))
                                : qMakePair(fields.at(1), fields.at(0)));
    }
    return rows;
}

// Each row one replace-all on the result of the row before.
QString rowByRow(QString text, const Rows& rows) {
    // An empty text comes back at once, without running any row.
    if (text.isEmpty()) return text;
    // Rows run in table order, each on the previous row's output, so a later row can rewrite what
    // an earlier one produced. The one-scan conversion has to reach the same end.
    for (const auto& row : rows)
        text = forText::ReplaceFastAllB(text, row.first, row.second);
    return text;
}

TEST(CjkConversions, TablesHoldTheirRows) {
    EXPECT_EQ(T::radicalFrom.size(), 273u);
    EXPECT_EQ(T::radicalTo.size(), 273u);
    EXPECT_EQ(T::verticalFrom.size(), 33u);
    EXPECT_EQ(T::verticalTo.size(), 33u);
    const Rows svs = tabRows(T::variationSequences, true);
    ASSERT_EQ(svs.size(), 1002);
    // Counts rows per selector, indexed by the selector minus U+FE00. The range checks come first
    // so that the index stays within 0 to 2.
    int selectors[3] = {0, 0, 0};
    for (const auto& row : svs) {
        // The find is converted to code points so that a supplementary ideograph counts as one;
        // each find is one base followed by one selector.
        const QList<uint> sequence = row.first.toUcs4();
        ASSERT_EQ(sequence.size(), 2);
        ASSERT_GE(sequence[1], 0xFE00u);
        ASSERT_LE(sequence[1], 0xFE02u);
        ++selectors[sequence[1] - 0xFE00];
    }
    EXPECT_EQ(selectors[0], 902);
    EXPECT_EQ(selectors[1], 88);
    EXPECT_EQ(selectors[2], 12);
    EXPECT_EQ(svs.first(), qMakePair(cps(U"\U0000349E\U0000FE00"), cps(U"\U0002F80C")));
    EXPECT_EQ(svs.at(1), qMakePair(cps(U"\U000034B9\U0000FE00"), cps(U"\U0002F813")));
    EXPECT_EQ(svs.at(2), qMakePair(cps(U"\U000034BB\U0000FE00"), cps(U"\U0002F9CA")));
    EXPECT_EQ(svs.last(), qMakePair(cps(U"\U0002A600\U0000FE00"), cps(U"\U0002FA1D")));
    const Rows ivs = tabRows(T::adobeSequences, true);
    ASSERT_EQ(ivs.size(), 146);
    EXPECT_EQ(ivs.first(), qMakePair(cps(U"\uF9A2"), cps(U"\u5EC9\U000E0100")));
    EXPECT_EQ(ivs.last(), qMakePair(cps(U"\U0002F995"), cps(U"\u82BD\U000E0100")));
}

TEST(CjkConversions, ListedCases) {
    struct Case {
        const char* name;
        // Capture-free lambdas convert to this plain function pointer, which is how the direction
        // flag is bound.
        QString (*run)(const QString&);
        std::u32string_view in, out;
    };
    // Worked cases: to svs turns U+FA5D into U+8279 U+FE00 and keeps a selector that already
    // follows it. From svs leaves U+8279 U+FE02 alone, since no row holds it. To ivs leaves U+F900
    // unchanged, and from ivs leaves U+8279 U+E0100. The vertical forms U+FE45 and U+FE46 pass
    // through.
    const Case cases[] = {
        {"radicals", FM::CJK_RadicalToIdeograph, U"⻩⼾⿊⻌⺠\u2E80\U0002F82C\U0002F8DB",
         U"黄\u6238\u9ED2\uFA66民\u2E80\U00020984\U000233CC"},
        {"to svs", [](const QString& t) { return FM::CJK_SVS(t, true); }, U"\uFA5D\uFA5E\u8279\uFA5D\uFE01x",
         U"\u8279\uFE00\u8279\uFE01\u8279\u8279\uFE00\uFE01x"},
        {"from svs", [](const QString& t) { return FM::CJK_SVS(t, false); },
         U"\u8279\uFE00\u8279\uFE01\u8279\u8279\uFE02\u4FAE\uFE01",
         U"\uFA5D\uFA5E\u8279\u8279\uFE02\U0002F805"},
        {"to ivs", [](const QString& t) { return FM::CJK_IVS(t, true); }, U"\uFA5D\uFA5E\U0002F82C\uF900",
         U"\u8279\U000E0101\u8279\U000E0102\U00020984\U000E0100\uF900"},
        {"from ivs", [](const QString& t) { return FM::CJK_IVS(t, false); },
         U"\u8279\U000E0101\u8279\U000E0102\U00020984\U000E0100\u8279\U000E0100",
         U"\uFA5D\uFA5E\U0002F82C\u8279\U000E0100"},
        {"vertical", FM::PunctuationVerticalToNormal, U"︵﹁︱︴\uFE45\uFE46︐",
         U"（「\u2015﹏\uFE45\uFE46，"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(cps(c.in)), cps(c.out)) << c.name;
        // Every conversion gives an empty result for empty input.
        EXPECT_EQ(c.run(QString()), QString()) << c.name;
    }
}

QString randomText(std::mt19937& rng) {
    // The pieces mix table characters, their bases and selectors, text that no table names, and
    // lone UTF-16 halves. Those halves can join a neighbour or each other into one code point, so
    // both paths meet pairs split and pairs formed across pieces.
    static const QList<QString> pieces = {cps(U"\uFA5D"),
                                          cps(U"\uFA5E"),
                                          cps(U"\uF900"),
                                          cps(U"\uFA30"),
                                          cps(U"\U0002F805"),
                                          cps(U"\U0002F82C"),
                                          cps(U"\U0002F8DB"),
                                          cps(U"\U0002FA1D"),
                                          cps(U"\u8279"),
                                          cps(U"\u4FAE"),
                                          cps(U"\U00020984"),
                                          cps(U"\u675E"),
                                          cps(U"\U0002A600"),
                                          cps(U"\uFE00"),
                                          cps(U"\uFE01"),
                                          cps(U"\uFE02"),
                                          cps(U"\U000E0100"),
                                          cps(U"\U000E0101"),
                                          cps(U"\U000E0102"),
                                          cps(U"\u2EE9"),
                                          cps(U"\u2F3E"),
                                          cps(U"\u2FCA"),
                                          cps(U"\u2E80"),
                                          cps(U"\u2ECC"),
                                          cps(U"\uFE10"),
                                          cps(U"\uFE31"),
                                          cps(U"\uFE45"),
                                          cps(U"\uFE48"),
                                          QString(QChar(0xD87E)),
                                          QString(QChar(0xDB40)),
                                          QString(QChar(0xDD00)),
                                          cps(U"あ"),
                                          cps(U"\n"),
                                          cps(U"\u3099")};
    // Lengths run from 0 to 16 pieces, so empty text is among the inputs.
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    QString text;
    for (int i = length(rng); i > 0; --i)
        text += pieces.at(pick(rng));
    return text;
}

TEST(CjkConversions, OneScanEqualsRowByRow) {
    struct Table {
        const char* name;
        std::function<QString(const QString&)> fast;
        Rows rows;
    };
    // Each tab table stores one direction. The variation-sequence table has the sequence first, so
    // turning text into sequences swaps its columns. The Adobe table lists the single character
    // first, so it is the way back that swaps.
    const Table tables[] = {
        {"radicals", FM::CJK_RadicalToIdeograph, zip(T::radicalFrom, T::radicalTo)},
        {"to svs", [](const QString& t) { return FM::CJK_SVS(t, true); },
         tabRows(T::variationSequences, false)},
        {"from svs", [](const QString& t) { return FM::CJK_SVS(t, false); },
         tabRows(T::variationSequences, true)},
        {"to ivs", [](const QString& t) { return FM::CJK_IVS(t, true); }, tabRows(T::adobeSequences, true)},
        {"from ivs", [](const QString& t) { return FM::CJK_IVS(t, false); },
         tabRows(T::adobeSequences, false)},
        {"vertical", FM::PunctuationVerticalToNormal, zip(T::verticalFrom, T::verticalTo)},
    };
    // A fixed seed makes the 1800 texts (six tables, 300 each) the same on every run, so a failure
    // repeats. The generator runs on across tables, so each table sees different texts.
    std::mt19937 rng(15);
    for (const Table& table : tables)
        for (int round = 0; round < 300; ++round) {
            const QString text = randomText(rng);
            // ASSERT stops at the first mismatch, naming the table and the text.
            ASSERT_EQ(table.fast(text), rowByRow(text, table.rows))
                << table.name << " on " << text.toStdString();
        }
}

} // namespace
