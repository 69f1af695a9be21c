// The five built-in character classes, byte for byte, and the classes in force.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "formatting/CharacterClasses.h"

#include "formatting/CharClassSet.h"
#include "shared/forPlefs.h"
#include "text/PcreRegex.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Where PCRE2 itself ends the first item of a pattern: the length its automatic callout before
// the first item gives (a quantifier counts with its item). -1 when the pattern does not compile.
qsizetype firstItemLength(const QString& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                      PCRE2_UTF | PCRE2_AUTO_CALLOUT | PCRE2_NO_START_OPTIMIZE, &error, &offset, nullptr);
    if (!code) return -1;
    qsizetype length = -1;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_callout(
        context,
        [](pcre2_callout_block* block, void* data) {
            auto* first = static_cast<qsizetype*>(data);
            if (block->pattern_position == 0 && *first < 0) *first = qsizetype(block->next_item_length);
            return 0;
        },
        &length);
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(u""), 0, 0, 0, data, context);
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
    return length;
}

// FullWidthChars from its list of items: "\x{" and four uppercase hex digits (five past U+FFFF)
// per code point, ranges joined by "-".
QString fullWidthCharsFromItems() {
    const QString items = QStringLiteral(
        "00A7-00A8, 00B0-00B1, 00B4, 00B6, 00D7, 00F7, 0386, 0388-038A, 038C, 038E-03A1, 03A3-03CE, "
        "03D0-03D1, "
        "03D5, 03DB, 0401-040C, 040E-044F, 0451-045C, 045E-045F, 2003, 2010, 2015-2016, 2018-2019, "
        "201C-201D, "
        "2020-2021, 2025-2026, 2030, 2032-2033, 203B-203C, 2042, 2047-2049, 2051, 205A, 205D, 20DD-20DE, "
        "2100, "
        "2103, 2105, 2109-210A, 210F, 2113, 2116, 2121, 212B, 2135, 213B, 2150-2152, 2156-215A, 2160-216B, "
        "2170-217B, 217F, 2189, 2190-2194, 2196-2199, 21C4-21C6, 21CB-21CC, 21D0, 21D2, 21D4, 21E6-21E9, "
        "21F5, "
        "2200, 2202-2203, 2205, 2207-2208, 220A-220B, 2211-2213, 221A, 221D-2220, 2227-222E, 2234-2235, "
        "223D, "
        "2243, 2252, 2260-2261, 2266-2267, 226A-226B, 2272-2273, 2282-2283, 2286-2287, 2295-2298, 22A0, "
        "22A5, "
        "22BF, 2307, 2312, 2329-232A, 239B-23AD, 23B0-23B1, 23BE-23CC, 23CE, 2423, 2460-2492, 249C-254B, "
        "2550, "
        "255E, 2561, 256A, 256D-2573, 2581-258F, 2594-2595, 25A0-25A2, 25AA-25AB, 25B1-25B3, 25B6-25B7, "
        "25BC-25BD, 25C0-25C1, 25C6-25C7, 25C9, 25CB-25CC, 25CE-25D3, 25E2-25E6, 25EF, 2600-2603, 2605-2606, "
        "260E, 2616-2617, 261C-261F, 2640, 2642, 2660-266F, 2672-267D, 26A0, 26BD-26BE, 2702, 2713, 271A, "
        "273F-2740, 2756, 2776-277F, 27A1, 2934-2935, 29BF, 29FA-29FB, 2B05-2B07, 2B1A, 2B95, 2E80-2FDF, "
        "3000-3019, 301C-301D, 301F-3020, 3030, 3033-3036, 303B-303D, 3041-3096, 3099-30FF, 3190-319F, "
        "31F0-31FF, 3220-3244, 3251-325F, 3280-32BF, 32D0-32FE, 3300-332B, 332D-3357, 3371, 337B-337F, "
        "3385-3389, 338D-3390, 3396-3398, 339B-33A6, 33B0-33B3, 33C2, 33C4, 33C8, 33CB-33CD, 33D4, "
        "33D7-33D8, "
        "33DA, 3400-4DBF, 4E00-9FFF, F860-F862, F87A, F87F, F900-FAFF, FE10-FE12, FE19, FE30-FE33, "
        "FE35-FE48, "
        "FF01-FF60, FFE0-FFE5, 1F100, 1F110-1F129, 1F130-1F149, 1F150-1F169, 1F170-1F189, 1F202, 1F237, "
        "20000-2FFFF");
    QString out = QStringLiteral("[");
    const QStringList list = items.split(QStringLiteral(", "));
    EXPECT_EQ(list.size(), 187);
    for (const QString& item : list) {
        QStringList ends = item.split(QLatin1Char('-'));
        for (QString& end : ends)
            end = QStringLiteral("\\x{") + end + QStringLiteral("}");
        out += ends.join(QLatin1Char('-'));
    }
    return out + QStringLiteral("]");
}

TEST(CharacterClasses, BuiltInsByteForByte) {
    const Formatting::CharClasses& b = Formatting::builtInCharClasses();
    EXPECT_EQ(b.whitespacesA,
              QStringLiteral(
                  R"([\x{0009}\x{0020}\x{00A0}\x{00AD}\x{2000}-\x{200D}\x{202F}\x{2060}\x{3000}\x{FEFF}])"));
    EXPECT_EQ(
        b.whitespacesB,
        QStringLiteral(R"([\x{0020}\x{00A0}\x{00AD}\x{2000}-\x{200D}\x{202F}\x{2060}\x{3000}\x{FEFF}])"));
    EXPECT_EQ(b.fullWidthLeftBrackets, QStringLiteral("[〈《「『【〔〖〘﹝（［｛｟]"));
    EXPECT_EQ(b.fullWidthRightBrackets, QStringLiteral("[〉》」』】〕〗〙﹞）］｝｠]"));
    EXPECT_EQ(b.fullWidthChars, fullWidthCharsFromItems());
    const qsizetype sizes[] = {b.whitespacesA.size(), b.whitespacesB.size(), b.fullWidthLeftBrackets.size(),
                               b.fullWidthRightBrackets.size(), b.fullWidthChars.size()};
    EXPECT_EQ(std::vector<qsizetype>(std::begin(sizes), std::end(sizes)),
              (std::vector<qsizetype>{83, 75, 15, 15, 2519}));
}

// The member tables behind the one-scan conversions: counts of the built-ins, and which texts count
// as one bracket expression.
TEST(CharacterClasses, MembersOfPlainClasses) {
    const Formatting::CharClasses& b = Formatting::builtInCharClasses();
    const auto count = [](const QString& charClass) {
        const Formatting::CharClassSet set(charClass);
        EXPECT_TRUE(set.isPlain()) << charClass.toStdString();
        int members = 0;
        for (char32_t c = 0; c < 0x110000; ++c)
            members += set.contains(c);
        return members;
    };
    EXPECT_EQ(count(b.whitespacesA), 22);
    EXPECT_EQ(count(b.whitespacesB), 21);
    EXPECT_EQ(count(b.fullWidthLeftBrackets), 13);
    EXPECT_EQ(count(b.fullWidthRightBrackets), 13);
    EXPECT_EQ(count(b.fullWidthChars), 95495);
    EXPECT_FALSE(Formatting::CharClassSet(b.fullWidthChars).contains(0xFF61));

    using Formatting::CharClassSet;
    for (const char* plain : {"[a]", "[]a]", "[^]]", "[[:alpha:]]", "[\\]]", "[a[]", "[\\Q]\\E]"})
        EXPECT_TRUE(CharClassSet::isOneBracketExpression(QString::fromUtf8(plain))) << plain;
    for (const char* other : {"[a][b]", "[a]|[b]", "a", "[a", "[[:alpha:]", "[[:alpha:]]]", "[a]+"})
        EXPECT_FALSE(CharClassSet::isOneBracketExpression(QString::fromUtf8(other))) << other;
}

// A class whose scan over every code point the search budget stopped is taken as not plain (its
// patterns do the work) for that time only: the same class under a budget that lets the scan end is
// plain, whatever came before.
TEST(CharacterClasses, AMemberScanTheBudgetStoppedCountsOnlyThatTime) {
    const QString charClass = QStringLiteral("[q\\x{2603}\\x{1F600}]"); // no other test's class
    const PcreAllowance before = PcreBudget::allowance();
    // Every look at the clock after the first finds the budget spent.
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1, std::nullopt, std::chrono::milliseconds(0)});
    const bool plainWithoutTime = Formatting::CharClassSet(charClass).isPlain();
    PcreBudget::setAllowance(before);
    EXPECT_FALSE(plainWithoutTime);
    const Formatting::CharClassSet set(charClass);
    EXPECT_TRUE(set.isPlain());
    EXPECT_TRUE(set.contains(U'q') && set.contains(0x2603) && set.contains(0x1F600) && !set.contains(U'r'));
}

// A text is one bracket expression exactly when PCRE2 reads it as one class: its first item runs
// to the text's last "]" (with a literal after it, so that no quantifier can join), except the two
// word-boundary assertions written as classes.
TEST(CharacterClasses, OneBracketExpressionAsPcreReadsIt) {
    const char16_t* const texts[] = {
        u"[a]",
        u"[]a]",
        u"[^]]",
        u"[[:alpha:]]",
        u"[\\]]",
        u"[a[]",
        u"[a][b]",
        u"[a]|[b]",
        u"a",
        u"[a]+",
        u"[\\x{3000}[:x]a:]]",
        u"[[:x]a:]]",
        u"[[:alpha:][:digit:]]",
        u"[[:alpha:]x]",
        u"[^[:space:]]",
        u"[[:al\\]pha:]]",
        u"[[:alpha\\\\:]]",
        u"[[:a[:b:]]",
        u"[[.a.]]",
        u"[[=a=]]",
        u"[[.a]b.]]",
        u"[[=a]x]",
        u"[[:<:]]",
        u"[[:>:]]",
        u"[\\Q]\\E]",
        u"[\\Qa]b\\E]",
        u"[\\Q]",
        u"[\\E]a]",
        u"[^\\E]a]",
        u"[\\Q\\E]a]",
        u"[^^]",
        u"[\\\\]]",
        u"[a\\]b]",
        u"[:alpha:]",
        u"[a-z]",
        u"[[]",
        u"[[:]",
        u"[[:]]",
        u"[[:]]]",
        u"[\\x{3000}\\x{FEFF}]",
        u"[a]{2}",
        u"[a]x]",
        u"[[a]",
        u"[a[:]",
        u"[a[:]:]]",
        u"[[:a:]b:]]",
    };
    for (const char16_t* t : texts) {
        const QString text = QString::fromUtf16(t);
        const qsizetype first = firstItemLength(text + u'x');
        if (first < 0) continue; // does not compile: the compile check refuses it first
        const bool pcreOneClass = text.front() == u'[' && text.back() == u']' && first == text.size() &&
                                  !text.startsWith(QLatin1String("[[:<:]]")) &&
                                  !text.startsWith(QLatin1String("[[:>:]]"));
        EXPECT_EQ(Formatting::CharClassSet::isOneBracketExpression(text), pcreOneClass) << text.toStdString();
    }
    // The text the fast conversions took for a class is a class and three literals.
    EXPECT_FALSE(Formatting::CharClassSet::isOneBracketExpression(QStringLiteral("[\\x{3000}[:x]a:]]")));
}

TEST(CharacterClasses, CurrentClassesAreThePreferenceGlobals) {
    Formatting::CharClasses c{"[a]", "[b]", "[c]", "[d]", "[e]"};
    Formatting::setCurrentCharClasses(c);
    EXPECT_EQ(forPlefs::pCharClassFullWidthChars, QStringLiteral("[e]"));
    EXPECT_EQ(Formatting::currentCharClasses(), c);
    Formatting::setCurrentCharClasses(Formatting::builtInCharClasses());
    EXPECT_EQ(Formatting::currentCharClasses(), Formatting::builtInCharClasses());
}

} // namespace
