// PcreRegex under its budget: every way of cutting a search finds what one plain search finds,
// and a spent budget ends the search after its first run.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "text/PcreRegex.h"
#include "text/PerlProcess.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <random>
#include <set>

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

// One search by the interpreter alone, as plainSearch, with every group: "start-end" for each,
// "unset" for a group that took no part.
QString plainSearchGroups(const QString& pattern, const QString& subject, qsizetype start,
                          bool caseless = false) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                      PCRE2_UTF | PCRE2_MULTILINE | PCRE2_NEVER_BACKSLASH_C | (caseless ? PCRE2_CASELESS : 0),
                      &error, &offset, cc);
    pcre2_compile_context_free(cc);
    if (!code) return QStringLiteral("no compile");
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.utf16()), subject.size(), start,
                               PCRE2_NO_JIT, data, nullptr);
    QString result = QStringLiteral("none");
    if (rc > 0) {
        uint32_t groups = 0;
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        QStringList parts;
        for (uint32_t g = 0; g <= groups; ++g)
            parts << (g < uint32_t(rc) && ovector[2 * g] != PCRE2_UNSET
                          ? describe(qsizetype(ovector[2 * g]), qsizetype(ovector[2 * g + 1]))
                          : QStringLiteral("unset"));
        result = parts.join(u' ');
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return result;
}

QString execGroups(PcreRegex& re, const PcreSubject& subject, qsizetype start) {
    PcreBudget budget;
    const PcreRegex::Result result = re.exec(subject, start, budget);
    if (result == PcreRegex::Result::LimitReached) return QStringLiteral("limit");
    if (result == PcreRegex::Result::NoMatch) return QStringLiteral("none");
    QStringList parts;
    for (int g = 0; g <= re.captureCount(); ++g)
        parts << (re.groupStart(g) >= 0 ? describe(re.groupStart(g), re.groupEnd(g))
                                        : QStringLiteral("unset"));
    return parts.join(u' ');
}

// Patterns made of small items, groups with empty and unequal alternatives, atomic groups and
// every kind of quantifier, possessive ones on groups too; and \K, look-behind and classes that
// hold a LF without naming it, for the line-end rule.
class PatternMaker {
public:
    explicit PatternMaker(unsigned seed) : random_(seed) {}
    QString pattern() { return sequence(0); }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    QString quantifier() {
        static const char* const q[] = {"",   "",   "",   "*",   "+",     "?",     "*?",  "+?",
                                        "*+", "++", "?+", "{2}", "{1,3}", "{0,2}", "{2,}"};
        return QString::fromLatin1(q[pick(15)]);
    }
    QString sequence(int depth) {
        QString s;
        for (int n = 1 + pick(3); n > 0; --n)
            s += item(depth);
        return s;
    }
    QString item(int depth) {
        static const char* const atoms[] = {"a",      "b",        "x", ".", "[ab]", "\\d",
                                            "\\s",    "\\w",      "a", "b", "\\K",  "[\\x00-\\x0c]",
                                            "(?<=a)", "(?<=\\s)", "$", "^", "\\b",  "[^a]"};
        const int k = pick(depth > 2 ? 18 : 24);
        if (k < 18) {
            const QString atom = QString::fromLatin1(atoms[k]);
            // Assertions and \K take no quantifier.
            return k == 10 || k == 12 || k == 13 || k == 14 || k == 15 || k == 16 ? atom
                                                                                  : atom + quantifier();
        }
        static const char* const opens[] = {"(", "(?:", "(?>", "(", "(?:", "("};
        QString s = QString::fromLatin1(opens[k - 18]);
        for (int alternatives = 1 + pick(3), i = 0; i < alternatives; ++i) {
            if (i > 0) s += u'|';
            if (pick(3) > 0) s += sequence(depth + 1);
        }
        return s + u')' + quantifier();
    }
    std::mt19937 random_;
};

// From every start in each subject, with and without the JIT code, cut into stretches of every
// size, with each kind of match option: exec finds what one plain search finds.
void expectEveryCutFindsWhatOnePlainSearchFinds(const QString& pattern, const QStringList& subjects) {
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

class PcreBudgetTest : public ::testing::Test {
protected:
    void TearDown() override { PcreBudget::setAllowance(PcreAllowance{}); }
};

} // namespace

TEST_F(PcreBudgetTest, EveryStretchSizeFindsWhatOnePlainSearchFinds) {
    // Stretch ends fall on every position: next to CR LF, inside surrogate pairs, at line starts.
    const QStringList subjects = {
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
    for (const QString& pattern : patterns)
        expectEveryCutFindsWhatOnePlainSearchFinds(pattern, subjects);
}

// A class that holds a LF but no CR lets a match begin at the LF of a CR LF, which the JIT code
// steps over: such a pattern is interpreted, unless it names CR or LF. Whichever engine runs it,
// every cut of the search finds what one plain search finds.
TEST_F(PcreBudgetTest, ClassesWithLineEndsRunOnTheirEngineAndFindWhatOnePlainSearchFinds) {
    const struct {
        const char* pattern;
        bool jit;
    } cases[] = {
        // Ranges that hold LF but not CR, both, neither.
        {"[\\x00-\\x0c]b", false},
        {"[\\t-\\f]+", false},
        {"[\\x00-\\x0c]", false},
        {"[\\x00-\\x0d]b", true},
        {"[\\t-\\r]+", true},
        {"[\\x0e-\\x1f]b", true},
        {"[\\t\\f]b", true},
        // Negated classes.
        {"[^\\r]b", true},
        {"[^\\r]", true},
        {"[^\\n]b", true},
        {"[^\\r\\n]b", true},
        {"[^\\x0b-\\x7f]b", false},
        {"[^a]b", true},
        // Escapes that name LF or CR, in classes, ranges and alone.
        {"[\\x0a-\\x0c]", true},
        {"[^\\x0d-\\x7f]b", true},
        {"[\\t-\\n]b", true},
        {"[\\x0a]b", true},
        {"[\\n]b", true},
        {"\\nb", true},
        {"\\x0ab", true},
        {"[\\f\\n]b", true},
        {"[\\t\\x0a]", true},
        {"\\t[\\x00-\\x0c]", true},
        // Classes in look-behinds.
        {"(?<=[\\x00-\\x0c])b", true},
        {"(?<=[\\t-\\f])\\w", true},
        {"(?<![\\t-\\f])b", true},
    };
    const QStringList subjects = {
        u(u"\tb\r\nb\nb\fb\rb\vb a\r\n\r\nb"),
        QStringLiteral("x\r\n\r\nb\n\r\tb"),
        u(u"\U0001F600\r\n\f\U0001F600b\r"),
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        EXPECT_EQ(PcreRegex(pattern, PcreOptions{}).usesJit(), c.jit) << c.pattern;
        expectEveryCutFindsWhatOnePlainSearchFinds(pattern, subjects);
    }
}

// The interpreter looks for its next start position up to the end of the text, past any offset
// limit: a search that finds nothing in one stretch goes on where the engine came to, instead of
// reading the same text again for every stretch (which took the whole budget on a long text).
TEST_F(PcreBudgetTest, InterpretedSearchReadsTheTextPastAStretchOnce) {
    PcreBudget::setAllowance({10s, 16});
    const QString subject = QString(20'000, u'a') + QStringLiteral("\r\n\tb\fb");
    const struct {
        const char* pattern;
        qsizetype runs;
    } cases[] = {
        {"[\\x00-\\x0c]b", 2},  {"[\\t-\\f]+", 2}, {"[\\x00-\\x0d]b", 2}, {"\\fb", 2},
        {"(?<=[\\t-\\f])b", 2}, {"(?i)B", 2},      {"(?:c|\\t)x*b", 2},   {"z", 1},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        PcreRegex re(pattern, PcreOptions{}, false);
        EXPECT_EQ(budgetedSearch(re, subject, 0, 0), plainSearch(pattern, subject, 0, 0)) << c.pattern;
        // A run that the machine slows past the budget's slow-run mark makes the next stretch a
        // single start position, so a busy machine may take a few more runs over the short rest;
        // reading the text again for every stretch would take more than a thousand.
        EXPECT_GE(re.lastSearchRuns(), c.runs) << c.pattern;
        EXPECT_LE(re.lastSearchRuns(), c.runs + 8) << c.pattern;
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

// The JIT code of some PCRE2 releases misses matches the interpreter finds, or sets other groups:
// whatever the pattern, exec with the JIT finds what one plain search of the interpreter finds,
// groups included, from every start. The cases seen in use first, then generated patterns.
TEST_F(PcreBudgetTest, WithOrWithoutJitEveryGroupIsWhatTheInterpreterFinds) {
    const QString subjects[] = {
        QStringLiteral("a"),      QStringLiteral("1 a 2"),        QStringLiteral("ab"),
        QStringLiteral("x"),      QStringLiteral("x\r\nb"),       QStringLiteral("\r\n\r\n"),
        QStringLiteral("bxab a"), QStringLiteral("a\r\nb\n\rba"), QStringLiteral("aab\r\n x"),
    };
    std::vector<QString> patterns = {
        "(a|)x*a",      "(a|)b*a",  "(?:a|)x*a",     "(?:ab|a)x*b",
        "(a||b)x*a",    "(a|)*+b|", "(?>\\w*|)b",    "(?>\\w+?)a++",
        "(\\w{2,})*+b", "\\s\\K",   "[^a]\\K",       "[\\x00-\\x0c]b",
        "[\\t-\\f]+",   "\\s\\Kb?", "(?i)(A|)B*A",   "(?x) ( a | ) b * a",
        "(a|\\|)b*",    "[|(]b*a",  "\\Q(a|)\\Eb*a",
    };
    PatternMaker maker(20261214);
    std::set<QString> seen(patterns.begin(), patterns.end());
    while (patterns.size() < 1500) {
        const QString pattern = maker.pattern();
        if (seen.insert(pattern).second) patterns.push_back(pattern);
    }
    int compared = 0;
    for (std::size_t index = 0; index < patterns.size(); ++index) {
        const QString& pattern = patterns[index];
        // Every other one ignoring case.
        const bool caseless = index % 2 == 1;
        const PcreOptions options{caseless, true};
        PcreRegex withJit(pattern, options, true), without(pattern, options, false);
        if (!withJit.isValid()) continue;
        for (const QString& text : subjects) {
            const PcreSubject subject(text);
            for (qsizetype start = 0; start <= text.size(); ++start) {
                const QString expected = plainSearchGroups(pattern, text, start, caseless);
                // A search that reached a limit (the engines count theirs differently) says so.
                const QString found = execGroups(withJit, subject, start);
                if (found == QStringLiteral("limit")) continue;
                ASSERT_EQ(found, expected) << qPrintable(pattern) << " start " << start << " in "
                                           << qPrintable(text.toUtf8().toPercentEncoding());
                // The interpreter also in stretches of two start positions, each taken up where
                // the engine's look for a start position passed the one before.
                for (const qsizetype slice : {1024, 2}) {
                    PcreBudget::setAllowance({10s, slice});
                    const QString interpreted = execGroups(without, subject, start);
                    if (interpreted != QStringLiteral("limit")) {
                        ASSERT_EQ(interpreted, expected)
                            << qPrintable(pattern) << " (interpreter) start " << start << " slice " << slice
                            << " in " << qPrintable(text.toUtf8().toPercentEncoding());
                    }
                }
                PcreBudget::setAllowance(PcreAllowance{});
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50000);
}

// The line-end rule as PCRE2 states it: after a failed attempt at the CR of a CR LF no attempt
// starts at its LF, but an attempt at the CR may match from the LF on (\K), and where no match
// can begin with a CR the LF is tried.
TEST_F(PcreBudgetTest, LineEndsFollowTheInterpretersRule) {
    const struct {
        const char* pattern;
        QString subject;
        qsizetype start;
        const char* found;
    } cases[] = {
        {"\\s\\K", QStringLiteral("x\r\nb"), 0, "2-2"},
        {"\\s\\K", QStringLiteral("x\r\nb"), 2, "3-3"},
        {"[^a]\\K", QStringLiteral("\r\n\r\n"), 0, "1-1"},
        {"[^a]\\K", QStringLiteral("\r\n\r\n"), 1, "2-2"},
        {"[\\x00-\\x0c]b", QStringLiteral("\r\nb"), 0, "1-3"},
        {"[\\t-\\f]+", QStringLiteral("a\r\n\tb"), 0, "2-4"},
        {"\\sb", QStringLiteral("\r\nb"), 0, "none"},
        {"\\sb", QStringLiteral("\r\nb"), 1, "1-3"},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        EXPECT_EQ(plainSearchGroups(pattern, c.subject, c.start).section(u' ', 0, 0),
                  QString::fromLatin1(c.found))
            << c.pattern;
        for (const bool jit : {true, false}) {
            PcreRegex re(pattern, PcreOptions{}, jit);
            EXPECT_EQ(execGroups(re, PcreSubject(c.subject), c.start).section(u' ', 0, 0),
                      QString::fromLatin1(c.found))
                << c.pattern << " jit " << jit << " start " << c.start;
        }
    }
}

// The patterns the JIT code got wrong, against perl as a second judge: the same first match.
TEST_F(PcreBudgetTest, JitFaultCasesMatchAsPerlDoes) {
    const struct {
        const char* pattern;
        const char* subject;
    } cases[] = {
        {"(a|)x*a", "a"},        {"(a|)b*a", "1 a 2"},   {"(?:a|)x*a", "a"},
        {"(?:ab|a)x*b", "ab"},   {"(a||b)x*a", "a"},     {"(?>\\w*|)b", "ab"},
        {"(?>\\w+?)a++", "axa"}, {"(\\w{2,})*+b", "ab"}, {"(?:ab|a)x*b", "xx aab"},
    };
    for (const auto& c : cases) {
        PerlProcess::Request request;
        request.arguments = {
            QStringLiteral("-e"),
            QStringLiteral("my ($p, $s) = @ARGV; print $s =~ /$p/ ? \"$-[0]-$+[0]\" : 'none 0'"),
            QString::fromLatin1(c.pattern), QString::fromLatin1(c.subject)};
        const PerlProcess::Result perl = PerlProcess::run(request);
        ASSERT_TRUE(perl.succeeded()) << c.pattern;
        PcreRegex re(QString::fromLatin1(c.pattern), PcreOptions{});
        EXPECT_EQ(budgetedSearch(re, QString::fromLatin1(c.subject), 0, 0), QString::fromUtf8(perl.output))
            << c.pattern << " on " << c.subject;
    }
}
