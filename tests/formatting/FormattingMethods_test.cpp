// The built-in conversions: the listed cases, and the one-scan forms against the pattern-by-pattern
// oracle on random texts of the characters each conversion looks at, with several classes.
#include "formatting/FormattingMethods.h"

#include "ConversionOracle.h"
#include "TestSupport.h"
#include "formatting/CharacterClasses.h"
#include "text/PcreRegex.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

// gtest calls this overload to print QString values in failure messages; the text goes out as
// UTF-8 between quotes, so a mismatch shows readable characters.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace FM = FormattingMethods;
using Formatting::builtInCharClasses;

namespace {

// Each accessor returns one member of the built-in character classes by reference, as the listed
// cases' conversions take them.
const QString& wa() {
    return builtInCharClasses().whitespacesA;
}
const QString& wb() {
    return builtInCharClasses().whitespacesB;
}
const QString& lb() {
    return builtInCharClasses().fullWidthLeftBrackets;
}
const QString& rb() {
    return builtInCharClasses().fullWidthRightBrackets;
}
const QString& k() {
    return builtInCharClasses().fullWidthChars;
}

// One listed case: `run` takes the text and an error string it may fill, and `out` is the text it
// must return.
struct Case {
    const char* name;
    std::function<QString(const QString&, QString&)> run;
    QString in, out;
};

// --- Listed cases ---

TEST(FormattingMethods, ListedCases) {
    // Each lambda fits one conversion to the Case signature; the conversions that take no class
    // and report nothing ignore the error string.
    auto bolDel = [](const QString& t, QString& e) { return FM::BOL_DeleteWhitespaces(t, wa(), e); };
    auto bolRep = [](const QString& t, QString& e) { return FM::BOL_RepWhiteWithFullOne(t, wa(), e); };
    auto eol = [](const QString& t, QString& e) { return FM::EOL_DelWhite(t, wa(), e); };
    auto brackets = [](const QString& t, QString& e) {
        return FM::Bracket_DelWhiteFrontAndBack(t, wb(), lb(), rb(), e);
    };
    auto spaces = [](const QString& t, QString& e) { return FM::Waoukan_DelSpace(t, k(), e); };
    auto merge = [](const QString& t, QString&) { return FM::MergeDuplicateRows(t); };
    auto kana = [](const QString& t, QString&) { return FM::Katakana_RepAllWithFull(t); };
    auto bracketFull = [](const QString& t, QString&) { return FM::Bracket_RepAllWithFull(t); };
    auto bracketProp = [](const QString& t, QString&) { return FM::Bracket_RepAllWithProp(t); };
    // With a limit of 2, a run of up to two letters becomes full width and a longer run becomes
    // proportional: in "ab\nabc\nＡＢＣ" the "ab" widens and "ＡＢＣ" narrows. A run followed by a space
    // is left alone, as "あab い" shows.
    auto two = [](const QString& t, QString& e) { return FM::Alphabet_RepAllWithPropPlus(t, 2, k(), e); };
    // A lone digit becomes full width and a longer run becomes proportional: "第1回 第12回 第１２回" gives
    // "第１回 第12回 第12回". The "x 7" on the last line stays as it is.
    auto one = [](const QString& t, QString& e) { return FM::Digit_RepOnlyOneWithFull(t, k(), e); };
    // Exactly two digits become proportional and every other run becomes full width: "第123回" gives
    // "第１２３回", "第１２回" gives "第12回", and "2024年" gives "２０２４年".
    auto notTwo = [](const QString& t, QString& e) { return FM::Digit_RepOnlyTwoWithProp(t, k(), e); };
    const Case cases[] = {
        {"bol del", bolDel, "\t \u3000a\n\u3000\u3000b\n\nc d", "a\nb\n\nc d"},
        {"bol rep", bolRep, "\t \u3000a\r\n\u3000\u3000b\r\rc", "\u3000a\r\n\u3000b\r\rc"},
        {"bol rep blank line", bolRep, "  \nx", "\u3000\nx"},
        {"eol", eol, "a \t\rb \r\nc\t\nd e  ", "a\rb\r\nc\nd e"},
        {"brackets", brackets, "「 abc 」 x （y） z", "「abc」x（y）z"},
        {"brackets keep tab", brackets, "a\t「b」\tc", "a\t「b」\tc"},
        {"spaces", spaces, "abc 漢字 abc", "abc漢字abc"},
        {"spaces between full", spaces, "漢 字 漢  字", "漢 字 漢 字"},
        {"spaces at line ends", spaces, "  漢\n漢  \na  b", "漢\n漢\na  b"},
        {"spaces not tab", spaces, "a\t漢\u3000b", "a\t漢\u3000b"},
        {"merge", merge, "a\na\nb\na\nA\na", "a\nb\na\nA\na"},
        {"merge crlf", merge, "a\r\na\r\nb", "a\nb"},
        {"merge empty lines", merge, "x\n\n\n\ny", "x\n\ny"},
        {"merge one line", merge, "a\r", "a\n"},
        {"merge no break", merge, "abc", "abc"},
        {"kana", kana, "ｶﾞｷﾞﾊﾟカﾞﾜﾞﾟｰ･ｱﾞあアガ゛", "ガギパガワ゛゜ー・ア゛あアガ゛"},
        {"bracket full", bracketFull, "(a)[b]{c}<d>", "（a）［b］｛c｝<d>"},
        {"bracket prop", bracketProp, "（a）［b］｛c｝〈d〉", "(a)[b]{c}〈d〉"},
        {"letters line", two, "ab\nabc\nＡＢＣ\nX線", "ａｂ\nabc\nABC\nＸ線"},
        {"letters between", two, "あabい あab い", "あａｂい あab い"},
        {"one digit", one, "第1回 第12回 第１２回\n7\nx 7", "第１回 第12回 第12回\n７\nx 7"},
        {"not two digits", notTwo, "第1回 第12回 第123回 第１２回\n2024年",
         "第１回 第12回 第１２３回 第12回\n２０２４年"},
        {"line breaks alike", one, "あ1\rあ1\r\nあ1\n", "あ１\rあ１\r\nあ１\n"},
    };
    // Every case also requires an empty error string, and requires an empty result for an empty
    // text.
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(c.run(c.in, error), c.out) << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name;
        EXPECT_EQ(c.run(QString(), error), QString()) << c.name;
    }
}

// --- Against the oracle ---

// Classes in several shapes: plain ones of the fast path and ones that take the patterns.
struct Classes {
    // The name only labels failures; the five strings stand in for the built-in classes and are
    // passed to both sides of the comparison.
    const char* name;
    QString wa, wb, lb, rb, k;
};

// The sets run from the built-in classes through plain bracket classes, classes holding letters or
// line breaks, alternations, and negated or POSIX forms. The last two sets have classes that do
// not compile, all of them in one set and only the bracket classes in the other. Both sides must
// then keep the same text and report the same error.
std::vector<Classes> classSets() {
    const auto& b = builtInCharClasses();
    return {
        {"built-in", b.whitespacesA, b.whitespacesB, b.fullWidthLeftBrackets, b.fullWidthRightBrackets,
         b.fullWidthChars},
        {"small plain", "[ \\t]", "[ ]", "[「（]", "[」）]", "[^\\x00-\\x7F]"},
        {"letters in classes", "[ a\\r\\n]", "[ 「]", "[「a]", "[」 ]", "[a-z漢あ\\x{20000}\\x{FFFD}1 ]"},
        {"not one bracket", "(?: |\\t)", "[ ]|\\x{3000}", "[「]|（", "」|[）]", "漢|[あ-ん]|\\x{20000}"},
        {"negated and posix", "[[:blank:]\\x{3000}]", "[^\\S\\t\\r\\n]",
         "[^\\x00-\\x{300B}\\x{300D}-\\x{10FFFF}]", "[]」]", "[^[:ascii:]]"},
        {"invalid", "[ \\t", "[ ", "[「", "(」", "[漢"},
        {"invalid brackets only", "[ ]", "[ ]", "[「", "[」]", "[漢]"},
    };
}

// Builds a text of 0 to 24 pieces, each drawn uniformly from the list with repeats. The list mixes
// line breaks, blanks, half- and full-width letters, digits, kana and brackets with combining
// marks, a variation selector, characters beyond the BMP, lone surrogates and U+FFFD. Each
// conversion thus meets its characters next to broken or unusual text.
QString randomText(std::mt19937& rng) {
    static const QList<QString> pieces = {" ",
                                          " ",
                                          "  ",
                                          "\t",
                                          "\u3000",
                                          "\u00A0",
                                          "\uFEFF",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "a",
                                          "b",
                                          "Z",
                                          "x",
                                          "ａ",
                                          "Ｂ",
                                          "1",
                                          "2",
                                          "0",
                                          "３",
                                          "１",
                                          "あ",
                                          "ア",
                                          "漢",
                                          "ｶ",
                                          "ﾊ",
                                          "ﾜ",
                                          "ｱ",
                                          "ｰ",
                                          "ﾞ",
                                          "ﾟ",
                                          "カ",
                                          "ハ",
                                          "ウ",
                                          "「",
                                          "」",
                                          "（",
                                          "）",
                                          "(",
                                          ")",
                                          "[",
                                          "]",
                                          "{",
                                          "｝",
                                          "-",
                                          "\u3099",
                                          "\uFE00",
                                          QString::fromUcs4(U"\U00020000", 1),
                                          QString::fromUcs4(U"\U0001F600", 1),
                                          QString(QChar(0xD800)),
                                          QString(QChar(0xDC00)),
                                          "\uFFFD",
                                          "é"};
    // The length range includes 0, so empty texts are tried too.
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    QString text;
    for (int i = length(rng); i > 0; --i)
        text += pieces.at(pick(rng));
    return text;
}

// `fast` is the conversion under test, which writes an error string. `slow` is the oracle's
// pattern-by-pattern form, which reports through oracle::failures() instead.
struct Differential {
    const char* name;
    std::function<QString(const QString&, const Classes&, QString&)> fast;
    std::function<QString(const QString&, const Classes&)> slow;
};

// The table holds 15 entries, one per conversion; the lambdas of those conversions that take no
// class ignore the Classes argument.
std::vector<Differential> differentials() {
    std::vector<Differential> all = {
        {"BOL_DeleteWhitespaces",
         [](auto& t, auto& c, auto& e) { return FM::BOL_DeleteWhitespaces(t, c.wa, e); },
         [](auto& t, auto& c) { return oracle::BOL_DeleteWhitespaces(t, c.wa); }},
        {"BOL_RepWhiteWithFullOne",
         [](auto& t, auto& c, auto& e) { return FM::BOL_RepWhiteWithFullOne(t, c.wa, e); },
         [](auto& t, auto& c) { return oracle::BOL_RepWhiteWithFullOne(t, c.wa); }},
        {"EOL_DelWhite", [](auto& t, auto& c, auto& e) { return FM::EOL_DelWhite(t, c.wa, e); },
         [](auto& t, auto& c) { return oracle::EOL_DelWhite(t, c.wa); }},
        {"Bracket_DelWhiteFrontAndBack",
         [](auto& t, auto& c, auto& e) { return FM::Bracket_DelWhiteFrontAndBack(t, c.wb, c.lb, c.rb, e); },
         [](auto& t, auto& c) { return oracle::Bracket_DelWhiteFrontAndBack(t, c.wb, c.lb, c.rb); }},
        {"Waoukan_DelSpace", [](auto& t, auto& c, auto& e) { return FM::Waoukan_DelSpace(t, c.k, e); },
         [](auto& t, auto& c) { return oracle::Waoukan_DelSpace(t, c.k); }},
        {"MergeDuplicateRows", [](auto& t, auto&, auto&) { return FM::MergeDuplicateRows(t); },
         [](auto& t, auto&) { return oracle::MergeDuplicateRows(t); }},
        {"Katakana_RepAllWithFull", [](auto& t, auto&, auto&) { return FM::Katakana_RepAllWithFull(t); },
         [](auto& t, auto&) { return oracle::Katakana_RepAllWithFull(t); }},
        {"Bracket_RepAllWithFull", [](auto& t, auto&, auto&) { return FM::Bracket_RepAllWithFull(t); },
         [](auto& t, auto&) { return oracle::Bracket_RepAllWithFull(t); }},
        {"Bracket_RepAllWithProp", [](auto& t, auto&, auto&) { return FM::Bracket_RepAllWithProp(t); },
         [](auto& t, auto&) { return oracle::Bracket_RepAllWithProp(t); }},
        {"Alphabet_RepAllWithProp", [](auto& t, auto&, auto&) { return FM::Alphabet_RepAllWithProp(t); },
         [](auto& t, auto&) { return oracle::Alphabet_RepAllWithProp(t); }},
        {"Alphabet_RepAllWithFull", [](auto& t, auto&, auto&) { return FM::Alphabet_RepAllWithFull(t); },
         [](auto& t, auto&) { return oracle::Alphabet_RepAllWithFull(t); }},
        {"Digit_RepAllWithProp", [](auto& t, auto&, auto&) { return FM::Digit_RepAllWithProp(t); },
         [](auto& t, auto&) { return oracle::Digit_RepAllWithProp(t); }},
        {"Digit_RepAllWithFull", [](auto& t, auto&, auto&) { return FM::Digit_RepAllWithFull(t); },
         [](auto& t, auto&) { return oracle::Digit_RepAllWithFull(t); }},
        {"Digit_RepOnlyOneWithFull",
         [](auto& t, auto& c, auto& e) { return FM::Digit_RepOnlyOneWithFull(t, c.k, e); },
         [](auto& t, auto& c) { return oracle::Digit_RepOnlyOneWithFull(t, c.k); }},
        {"Digit_RepOnlyTwoWithProp",
         [](auto& t, auto& c, auto& e) { return FM::Digit_RepOnlyTwoWithProp(t, c.k, e); },
         [](auto& t, auto& c) { return oracle::Digit_RepOnlyTwoWithProp(t, c.k); }},
    };
    // The Plus form is added once for each of the limits 1, 2 and 6, under the same name, which
    // gives 18 entries in all.
    for (int limit : {1, 2, 6})
        all.push_back(
            {"Alphabet_RepAllWithPropPlus",
             [limit](auto& t, auto& c, auto& e) { return FM::Alphabet_RepAllWithPropPlus(t, limit, c.k, e); },
             [limit](auto& t, auto& c) { return oracle::Alphabet_RepAllWithPropPlus(t, limit, c.k); }});
    return all;
}

// Same text as the oracle, and the oracle's first failure (none when it reports none) as the one report.
TEST(FormattingMethods, OneScanEqualsThePatterns) {
    // A fixed seed makes the random texts the same on every run, so a failure repeats. The loops
    // make 7 class sets × 18 conversions × 150 rounds = 18,900 comparisons.
    std::mt19937 rng(20261213);
    for (const Classes& classes : classSets()) {
        for (const Differential& d : differentials()) {
            for (int round = 0; round < 150; ++round) {
                const QString text = randomText(rng);
                // The error string is declared in the loop, so each round starts with none.
                QString error;
                const QString fast = d.fast(text, classes, error);
                // The oracle's report list is cleared before it runs, so only this call's reports
                // are compared.
                oracle::failures().messages.clear();
                const QString slow = d.slow(text, classes);
                ASSERT_EQ(fast, slow) << d.name << " / " << classes.name << " on " << text.toStdString();
                const QStringList& reported = oracle::failures().messages;
                // The fast side's one error must equal the oracle's first report, or be empty when
                // the oracle reported nothing.
                ASSERT_EQ(error, reported.isEmpty() ? QString() : reported.first())
                    << d.name << " / " << classes.name;
            }
        }
    }
}

// Long blank runs that end in a letter: the patterns would try every start position of the run to
// its end and run out of their time budget; the conversions scan once and report nothing. One scan
// of a mebibyte takes a small part of a second even on a loaded machine; the budget leaves it a
// minute, which the patterns' half a million million steps still would not do with.
TEST(FormattingMethods, LongBlankRunsTakeOneScan) {
    // The budget gives the searches a minute. Each blank run below is 1 << 20 = 1,048,576 spaces.
    PcreBudget::setAllowance(PcreAllowance{std::chrono::minutes(1), 1024});
    const QString blanks(1 << 20, QLatin1Char(' '));
    const QString a = QStringLiteral("a");
    const QString han = QStringLiteral("漢");
    QString error;
    // Blanks that end in a letter are not at a line end and stay; the same blanks after the letter
    // are removed.
    EXPECT_EQ(FM::EOL_DelWhite(blanks + a, wa(), error), blanks + a);
    EXPECT_EQ(FM::EOL_DelWhite(a + blanks, wa(), error), a);
    EXPECT_EQ(FM::BOL_DeleteWhitespaces(blanks + a, wa(), error), a);
    // Only the blanks in front of 」 go. The leading blanks are next to no bracket, so they remain.
    EXPECT_EQ(
        FM::Bracket_DelWhiteFrontAndBack(blanks + a + blanks + QStringLiteral("」"), wb(), lb(), rb(), error),
        blanks + a + QStringLiteral("」"));
    // Blanks between a full-width character and a letter are removed; blanks between two ASCII
    // letters are kept.
    EXPECT_EQ(FM::Waoukan_DelSpace(han + blanks + a, k(), error), han + a);
    EXPECT_EQ(FM::Waoukan_DelSpace(a + blanks + a, k(), error), a + blanks + a);
    // The same error string went to every call, so any report from any of them would show here.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Restores the default allowance so that the minute budget does not carry over into later
    // tests.
    PcreBudget::setAllowance(PcreAllowance{});
}

// The line-start rows on blanks that end in a letter: the result is a unit or two, and so is the room
// it takes, at 1 MiB as at 4. Room taken in proportion to the text costs in proportion to the text
// (a page fault a page, and a large one is written through ahead of use), whatever the result holds.
TEST(FormattingMethods, ResultRoomFollowsTheResultNotTheText) {
    // The texts are 1 << 20 and 4 << 20 spaces followed by one "a".
    for (const qsizetype mib : {1, 4}) {
        SCOPED_TRACE(mib);
        const QString text = QString(mib << 20, QLatin1Char(' ')) + QLatin1Char('a');
        QString error;
        const QString deleted = FM::BOL_DeleteWhitespaces(text, wa(), error);
        const QString replaced = FM::BOL_RepWhiteWithFullOne(text, wa(), error);
        EXPECT_EQ(deleted, QStringLiteral("a"));
        EXPECT_EQ(replaced, QStringLiteral("\u3000a"));
        // A capacity under 1024 units, at both sizes, shows that the result was not allocated at
        // the size of the text.
        EXPECT_LT(deleted.capacity(), 1024);
        EXPECT_LT(replaced.capacity(), 1024);
    }
}

// A class that does not compile: the row's steps without it still run, one report for the row.
TEST(FormattingMethods, InvalidClassReportsOnceAndKeepsWhatItCan) {
    // "[漢" does not compile, so the step that needs the class leaves "漢7漢" as it is. The other
    // lines are already in their target width, so the text comes back unchanged, with one report
    // for the row.
    QString error;
    EXPECT_EQ(FM::Digit_RepOnlyTwoWithProp(QStringLiteral("７\n漢7漢\n１２３"), QStringLiteral("[漢"), error),
              QStringLiteral("７\n漢7漢\n１２３"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("RegEx Error: \n"))) << error.toStdString();
    error.clear();
    // With the whitespace class uncompilable, the line-start blanks stay and an error is reported.
    EXPECT_EQ(FM::BOL_DeleteWhitespaces(QStringLiteral("  a"), QStringLiteral("[ "), error),
              QStringLiteral("  a"));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // Only the left-bracket class fails. The blank after 「 stays, while the blanks on both sides
    // of 」 go through the right-bracket class.
    EXPECT_EQ(FM::Bracket_DelWhiteFrontAndBack(QStringLiteral("「 a 」 b"), wb(), QStringLiteral("[「"), rb(),
                                               error),
              QStringLiteral("「 a」b"));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
