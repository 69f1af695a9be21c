// PcreRegex under its budget: every way of cutting a search finds what one plain search finds,
// and a spent budget ends the search after its first run.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/PcreRegex.h"

#include <gtest/gtest.h>

#include <chrono>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;

QString u(const char16_t* text) {
    return QString::fromUtf16(text);
}

QString describe(qsizetype start, qsizetype end) {
    return QStringLiteral("%1-%2").arg(start).arg(end);
}

// One search by the engine's interpreter alone with the standard options: what a search finds
// without a budget, cut or JIT code.
QString plainSearch(const QString& pattern, const QString& subject, qsizetype start, quint32 options) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                                     PCRE2_UTF | PCRE2_MULTILINE, &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!code) return QStringLiteral("no compile");
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto run = [&](quint32 extra) {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()), subject.size(), start,
                           options | extra, data, nullptr);
    };
    const int rc = run(PCRE2_NO_JIT);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const QString result = rc > 0 ? describe(qsizetype(ovector[0]), qsizetype(ovector[1]))
                                  : QStringLiteral("none %1").arg(rc == PCRE2_ERROR_NOMATCH ? 0 : rc);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return result;
}

QString budgetedSearch(PcreRegex& re, const QString& subject, qsizetype start, quint32 options) {
    const PcreSubject s(subject);
    PcreBudget budget;
    switch (re.exec(s, start, budget, options)) {
    case PcreRegex::Result::Match:
        return describe(re.groupStart(0), re.groupEnd(0));
    case PcreRegex::Result::NoMatch:
        return QStringLiteral("none 0");
    case PcreRegex::Result::LimitReached:
        break;
    }
    return QStringLiteral("limit: ") + re.errorMessage();
}

class PcreBudgetTest : public ::testing::Test {
protected:
    void TearDown() override { PcreBudget::setAllowance(PcreAllowance{}); }
};

} // namespace

TEST_F(PcreBudgetTest, EveryStretchSizeFindsWhatOnePlainSearchFinds) {
    // Stretch ends fall on every position: next to CR LF, inside surrogate pairs, at line starts.
    const QString subjects[] = {
        QStringLiteral("ab\r\nba\r\n\r\nbc a"),
        u(u"\U0001F600a\rb\n\U0001F600\r\nc\u3042 b"),
        QStringLiteral("xaxbx\n\nab\r\r\nba"),
        QStringLiteral("x\r\nb \r\n\r\nb\rb\nb"),
    };
    const QString patterns[] = {
        "b",
        "x*",
        "ba|ab",
        "(?<=a)b",
        "(?<=\\r)\\n?",
        "a\\Kb|c",
        "(?i)B",
        "(*CRLF)x*",
        "(*CRLF)\\N+",
        "(*LF).$",
        "\\R",
        "\\s\\S",
        ".",
        "$",
        "\\b",
        "(a|b)*c",
        "\\x{1F600}",
        "[^a]",
        "\\Gb",
        "b|\\Ga",
        "a(*COMMIT)b|b",
        "a(*SKIP)x|b",
        "(*MARK:m)b",
        "(?<!\\n)^a",
        "^b",
        ".*b",
        "(?s).*c",
        "\\Aa|b",
        "(*NO_START_OPT)b",
        "(*UTF)(*CR)$",
        // The verb holds at the search's start only, not at the start of every cut.
        "(*NOTEMPTY_ATSTART)(?=b)",
        "(*NOTEMPTY_ATSTART)x*",
        "(*CRLF)(*NOTEMPTY_ATSTART)$",
        "(*NOTEMPTY)x*",
        // A line end's LF starts no match past the search's start unless the pattern names it.
        "\\sb",
        "\\s",
        "\\vb",
        "[[:space:]]b",
        "\\s*b",
        "\\Rb",
        "\\nb",
        "\\x0ab",
        "(*LF)\\sb",
        "(*CR)\\sb",
        "(*CRLF)\\sb",
        "(?<=\\s)b",
    };
    for (const QString& pattern : patterns) {
        for (const bool jit : {true, false}) {
            PcreRegex re(pattern, PcreOptions{}, jit);
            ASSERT_TRUE(re.isValid()) << qPrintable(pattern);
            for (const QString& subject : subjects)
                for (qsizetype start = 0; start <= subject.size(); ++start) {
                    if (start > 0 && subject[start - 1].isHighSurrogate()) continue; // inside a pair
                    for (quint32 options : {0u, quint32(PCRE2_NOTEMPTY_ATSTART), quint32(PCRE2_ANCHORED)}) {
                        const QString expected = plainSearch(pattern, subject, start, options);
                        for (qsizetype slice : {1, 2, 3, 1024}) {
                            PcreBudget::setAllowance({10s, slice});
                            EXPECT_EQ(budgetedSearch(re, subject, start, options), expected)
                                << qPrintable(pattern) << " start " << start << " options " << options
                                << " slice " << slice << " jit " << jit << " in "
                                << qPrintable(subject.toUtf8().toPercentEncoding());
                        }
                    }
                }
        }
    }
}

// An empty match far past the first cut, found by fuzzing: 256 units of "a" fill the first cut.
TEST_F(PcreBudgetTest, NotEmptyAtStartVerbHoldsOnlyAtTheSearchStart) {
    PcreRegex re(QStringLiteral("(*NOTEMPTY_ATSTART)(?=b)"), PcreOptions{});
    const QString subject = QString(256, u'a') + QStringLiteral("b");
    EXPECT_EQ(budgetedSearch(re, subject, 0, 0), QStringLiteral("256-256"));
    EXPECT_EQ(budgetedSearch(re, subject, 256, 0), QStringLiteral("none 0"));
}

TEST_F(PcreBudgetTest, LineStartSearchNeverStartsBetweenCrAndLf) {
    // CR LF is one line end: no line starts between the two, so a blank line is the whole
    // CR LF that follows another one.
    const QString subject = QStringLiteral("a\r\n\r\nb\r\n\n");
    PcreRegex blank(QStringLiteral("^\\r?\\n"), PcreOptions{});
    EXPECT_EQ(budgetedSearch(blank, subject, 0, 0), QStringLiteral("3-5"));
    PcreRegex lineFeed(QStringLiteral("^\\n"), PcreOptions{});
    EXPECT_EQ(budgetedSearch(lineFeed, subject, 0, 0), QStringLiteral("8-9"));
}

TEST_F(PcreBudgetTest, SpentBudgetEndsTheSearchAfterItsFirstRun) {
    PcreBudget::setAllowance({0ms, 1024});
    // Each start position tries the whole run of a: the square of the text, unless cut short.
    struct Case {
        QString pattern, subject;
    };
    const Case cases[] = {
        {"(a|b)*(c|d)", QString(4000, QLatin1Char('a'))},      // cut into stretches
        {"(a|b)*(c|d)|\\G#", QString(4000, QLatin1Char('a'))}, // a callout at each start
        {"^[\\s\\S]*(c|d)", QStringLiteral("a\n").repeated(2000)},  // a callout at each line start
    };
    for (const Case& c : cases) {
        PcreRegex re(c.pattern, PcreOptions{});
        EXPECT_EQ(budgetedSearch(re, c.subject, 0, 0), QStringLiteral("limit: the search took too long"))
            << qPrintable(c.pattern);
    }
    // The first run is always made: a short search still finds its match.
    PcreRegex re(QStringLiteral("(a|b)*(c|d)"), PcreOptions{});
    EXPECT_EQ(budgetedSearch(re, QStringLiteral("aaabc"), 0, 0), QStringLiteral("0-5"));
}

TEST_F(PcreBudgetTest, OneBudgetCoversEverySearchOfAnOperation) {
    PcreBudget::setAllowance({0ms, 1024});
    PcreRegex re(QStringLiteral("b"), PcreOptions{});
    const PcreSubject s(QStringLiteral("abab"));
    PcreBudget budget;
    EXPECT_EQ(re.exec(s, 0, budget), PcreRegex::Result::Match);
    EXPECT_EQ(re.exec(s, 2, budget), PcreRegex::Result::LimitReached);
    EXPECT_EQ(re.errorMessage(), QStringLiteral("the search took too long"));
    PcreBudget next; // a new operation has its own first run
    EXPECT_EQ(re.exec(s, 2, next), PcreRegex::Result::Match);
    EXPECT_EQ(re.groupStart(0), 3);
}

TEST_F(PcreBudgetTest, DefaultAllowanceIsGenerous) {
    EXPECT_EQ(PcreBudget::allowance().time, 10s);
}
