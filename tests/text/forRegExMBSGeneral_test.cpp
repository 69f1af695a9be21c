// The general PCRE operations: results, neutral values, the one error report, positions in UTF-16.
#include "text/forRegExMBSGeneral.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace forRegExMBSGeneral;

namespace {

QString u(const char16_t* text) {
    return QString::fromUtf16(text);
}
const QString kError = QStringLiteral("RegEx Error: \n");

// Every operation but the syntax check, run once with a subject and pattern; the results as text.
struct AllResults {
    bool match;
    QString replaced;
    QString matchStr;
    qint64 startPoint;
    qint64 strLen;
    QList<qint64> last;
};

AllResults runAll(const QString& subject, const QString& pattern, TextServices& failures) {
    return {RegExMBS_Match(subject, pattern, false, failures),
            RegExMBS_ReplaceAll(subject, pattern, QStringLiteral("R"), false, failures),
            RegExMBS_MatchStr(subject, pattern, 0, false, failures),
            RegExMBS_MatchStartPointB(subject, pattern, 0, false, failures),
            RegExMBS_MatchStrLen(subject, pattern, 0, false, failures),
            RegExMBS_LastMatchStartBLenB(subject, pattern, subject.size(), false, failures)};
}

void expectNeutralAfterFailure(const AllResults& r, const QString& subject) {
    EXPECT_FALSE(r.match);
    EXPECT_EQ(r.replaced, subject);
    EXPECT_EQ(r.matchStr, QString());
    EXPECT_EQ(r.startPoint, -2);
    EXPECT_EQ(r.strLen, -2);
    EXPECT_TRUE(r.last.isEmpty());
}

} // namespace

TEST(forRegExMBSGeneral, EmptySubjectOrPatternGivesNeutralValuesWithoutMessage) {
    tovtest::RecordingTextErrors failures;
    for (const auto& [subject, pattern] :
         {std::pair{QString(), QStringLiteral("(")}, std::pair{QStringLiteral("abc"), QString()}}) {
        const AllResults r = runAll(subject, pattern, failures);
        EXPECT_FALSE(r.match);
        EXPECT_EQ(r.replaced, subject);
        EXPECT_EQ(r.matchStr, QString());
        EXPECT_EQ(r.startPoint, -2);
        EXPECT_EQ(r.strLen, -1);
        EXPECT_TRUE(r.last.isEmpty());
    }
    EXPECT_TRUE(failures.messages.isEmpty());
    EXPECT_EQ(RegExMBS_CheckSyntax(QString(), false), QStringLiteral("syntax OK"));
}

TEST(forRegExMBSGeneral, PatternThatDoesNotCompileIsReportedOncePerCall) {
    tovtest::RecordingTextErrors failures;
    const QString subject = QStringLiteral("(abc");
    expectNeutralAfterFailure(runAll(subject, QStringLiteral("(a"), failures), subject);
    ASSERT_EQ(failures.messages.size(), 6);
    for (const QString& message : failures.messages) {
        EXPECT_EQ(message, kError + QStringLiteral("missing closing parenthesis"));
    }
}

TEST(forRegExMBSGeneral, CheckSyntaxReportsThroughItsResult) {
    tovtest::RecordingTextErrors failures;
    EXPECT_EQ(RegExMBS_CheckSyntax(QStringLiteral("(a)\\1"), false), QStringLiteral("syntax OK"));
    EXPECT_EQ(RegExMBS_CheckSyntax(QStringLiteral("(a"), true),
              QStringLiteral("syntax error\nmissing closing parenthesis"));
    EXPECT_EQ(RegExMBS_CheckSyntax(QStringLiteral("[a"), false),
              QStringLiteral("syntax error\nmissing terminating ] for character class"));
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, CatastrophicBacktrackingIsReportedAndGivesNeutralValues) {
    tovtest::RecordingTextErrors failures;
    const QString subject = QString(28, QLatin1Char('a')) + QLatin1Char('b');
    expectNeutralAfterFailure(runAll(subject, QStringLiteral("(a+)+$"), failures), subject);
    ASSERT_EQ(failures.messages.size(), 6);
    for (const QString& message : failures.messages)
        EXPECT_EQ(message, kError + QStringLiteral("match limit exceeded"));
}

TEST(forRegExMBSGeneral, LongLinesMatchBeyondTheDefaultJitStack) {
    tovtest::RecordingTextErrors failures;
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    const QString line = QString(1'000'000, QLatin1Char('a')) + QLatin1Char('b');
    EXPECT_TRUE(RegExMBS_Match(line, QStringLiteral("^(?:a|b)*$"), false, failures));
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, DepthBeyondEveryStackIsReportedAndGivesTheNeutralValue) {
    tovtest::RecordingTextErrors failures;
    // The interpreter's walk to its depth limit can outlast the default ten seconds on a busy
    // machine; the limit, not the clock, must end it.
    PcreBudget::setAllowance(tovtest::kPatientSearch);
    // Too deep for the JIT stack, then for the interpreter's depth limit.
    const QString line(4'000'000, QLatin1Char('a'));
    EXPECT_EQ(RegExMBS_MatchStartPointB(line, QStringLiteral("^(?:a|b)*$"), 0, false, failures), -2);
    ASSERT_EQ(failures.messages.size(), 1);
    EXPECT_EQ(failures.messages[0], kError + QStringLiteral("matching depth limit exceeded"));
}

TEST(forRegExMBSGeneral, MatchesWithTheStandardOptions) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern;
        bool caseless, expected;
    };
    const Case cases[] = {
        {"ABC", "abc", false, false},
        {"ABC", "abc", true, true},
        {u(u"ÉCOLE"), u(u"école"), true, true},
        {"a\nb", "^b", false, true}, // multiline: anchors at every line
        {"a\rb", "^b", false, true},
        {"a\r\nb", "^b", false, true},
        {"a\rb", "a$", false, true},
        {"a\r\nb", "a.b", false, false}, // no dot-all; CR is a line end
        {"a\rb", "a.b", false, false},
        {"a\nb", "a.b", false, false},
        {"a b", "a b", false, true},    // no extended syntax
        {u(u"é"), "\\w", false, false}, // no Unicode properties
        {u(u"１"), "\\d", false, false},
        {u(u"あいう"), "\\x{3044}", false, true},
        {"xyz", "a", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegExMBS_Match(c.subject, c.pattern, c.caseless, failures), c.expected)
            << qPrintable(c.pattern);
    EXPECT_EQ(RegExMBS_MatchStrLen(QStringLiteral("aaa"), QStringLiteral("a+"), 0, false, failures),
              3); // greedy
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, ReplaceAllExpandsTheTemplate) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern, replacement, expected;
    };
    const Case cases[] = {
        {"ab", "(a)(b)", "\\2\\1", "ba"},
        {"ab", "(a)(b)", "<\\0>", "<ab>"},
        {"ab", "(a)(b)", "\\\\1", "\\1"},     // "\\" is one backslash
        {"ab", "(a)(b)", "\\n\\t", "\\n\\t"}, // a backslash before a non-digit stays
        {"ab", "(a)(b)", "\\10", "a0"},       // one digit only
        {"ab", "(a)(b)", "[\\3]", "[]"},      // no such group
        {"ab", "(a)|(b)", "[\\2]", "[][b]"},  // a group that took no part
        {"ab", "a", "x\\", "x\\b"},           // a backslash at the end stays
        {"aXbXc", "x", "-", "aXbXc"},
        {"a1b22c", "\\d+", "#", "a#b#c"},
        {"abc", "", "-", "abc"},
        {"", "a", "-", ""},
        {u(u"a\u0001b\u007Fc\u2028d\u009F"), u(u"[\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}\\x{2028}\\x{2029}]"),
         "", "abcd"},
        {u(u"カタカナ テスト Test"), u(u"([\\x{3040}-\\x{30FF}]) +([A-Za-z])"), "\\1\\2",
         u(u"カタカナ テストTest")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegExMBS_ReplaceAll(c.subject, c.pattern, c.replacement, false, failures), c.expected)
            << qPrintable(c.pattern) << " " << qPrintable(c.replacement);
    EXPECT_EQ(
        RegExMBS_ReplaceAll(QStringLiteral("aBc"), QStringLiteral("b"), QStringLiteral("x"), true, failures),
        QStringLiteral("axc"));
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, ReplaceAllStepsPastEmptyMatchesAsPerlDoes) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern, expected;
    };
    const Case cases[] = {
        {"abc", "x*", "-a-b-c-"},
        {"axc", "x*", "-a--c-"},
        {"a\r\nb", "x*", "-a-\r\n-b-"}, // CR LF is one step
        {"a\rb", "x*", "-a-\r-b-"},
        {u(u"\U0001F600"), "x*", u(u"-\U0001F600-")}, // a surrogate pair is one step
        {"ab\ncd", "^", "-ab\n-cd"},
        {"ab\ncd", "$", "ab-\ncd-"},
        {"aaa", "a*?", "-------"}, // as perl: empty, "a", empty, "a", …
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegExMBS_ReplaceAll(c.subject, c.pattern, QStringLiteral("-"), false, failures), c.expected)
            << qPrintable(c.subject) << " " << qPrintable(c.pattern);
}

TEST(forRegExMBSGeneral, MatchStrTakesTheMatchFromAUtf16Position) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern;
        qint64 position;
        bool caseless;
        QString expected;
    };
    const Case cases[] = {
        {u(u"あいう"), ".", 1, false, u(u"い")},
        {u(u"あいう"), ".", 3, false, ""},
        {u(u"あいう"), ".", 99, false, ""},
        {u(u"あいう"), ".", -4, false, u(u"あ")},
        {u(u"あいう"), "$", 99, false, ""}, // an empty match at the end is an empty text
        {"report.TXT", "(?<=\\.)[^\\.]+?$", 0, true, "TXT"},
        {"archive.tar.gz", "(?<=\\.)[^\\.]+?$", 0, true, "gz"},
        {"noextension", "(?<=\\.)[^\\.]+?$", 0, true, ""},
        {"ends.", "(?<=\\.)[^\\.]+?$", 0, true, ""},
        {u(u"\U0001F600x"), ".", 1, false, "x"}, // inside a pair: search from the pair's end
        {u(u"\U0001F600x"), ".", 0, false, u(u"\U0001F600")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegExMBS_MatchStr(c.subject, c.pattern, c.position, c.caseless, failures), c.expected)
            << qPrintable(c.subject) << " " << c.position;
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, StartPointAndLengthCountUtf16Units) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern;
        qint64 start, expectedStart, expectedLength;
    };
    const Case cases[] = {
        {u(u"あいう"), u(u"う"), 1, 2, 1},
        {"ab", "(?<=a)b", 1, 1, 1}, // look-behind sees the text before the start
        {"ab", "^b", 1, -1, -1},    // "^" too: no line starts at the offset
        {"abc", "x*", 0, 0, 0},
        {"abc", "x", 0, -1, -1},
        {"abc", "c", 3, -1, -1},
        {"abc", "$", 3, 3, 0},
        {"abc", "a", 4, -1, -1}, // outside the subject: no match
        {"abc", "a", -1, -1, -1},
        {u(u"a\U0001F600"), ".$", 0, 1, 2},
        {u(u"\U0001F600\U0001F600"), ".", 1, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegExMBS_MatchStartPointB(c.subject, c.pattern, c.start, false, failures), c.expectedStart)
            << qPrintable(c.pattern) << " " << c.start;
        EXPECT_EQ(RegExMBS_MatchStrLen(c.subject, c.pattern, c.start, false, failures), c.expectedLength)
            << qPrintable(c.pattern) << " " << c.start;
    }
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, BackwardScanTakesTheLastSuccessiveMatchBeforeTheLimit) {
    tovtest::RecordingTextErrors failures;
    struct Case {
        QString subject, pattern;
        qint64 limit;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"a a a", "a", 5, {4, 1}},
        {"a a a", "a", 4, {2, 1}},
        {"a a a", "a", 0, {}},
        {"a a a", "a", 99, {4, 1}},
        {"a a a", "a", -1, {}},
        {"ab\ncd", "^", 3, {0, 0}}, // the empty match at the limit is skipped
        {"ab\ncd", "^", 4, {3, 0}},
        {u(u"あx"), "x*", 2, {1, 1}},         // empty at 0, resume after the whole character
        {u(u"\U0001F600x"), "x*", 3, {2, 1}}, // resume after the whole surrogate pair
        {"aaa", "aa", 3, {0, 2}},             // successive matches, not every possible one
        {"abcabc", "abc", 5, {0, 3}},         // a match across the limit ends the scan
        {"abc", "x", 3, {}},
        {"abc", "x*", 3, {2, 0}},
        {"ABA", "a", 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegExMBS_LastMatchStartBLenB(c.subject, c.pattern, c.limit, false, failures), c.expected)
            << qPrintable(c.subject) << " " << qPrintable(c.pattern) << " " << c.limit;
    EXPECT_EQ(RegExMBS_LastMatchStartBLenB(QStringLiteral("ABA"), QStringLiteral("a"), 3, true, failures),
              (QList<qint64>{2, 1}));
    EXPECT_TRUE(failures.messages.isEmpty());
}

// CR LF is one line end: a match that does not name CR or LF never starts at its LF, so Replace
// All cannot leave a lone CR behind, forward and backward searches agree, and a pattern that names
// the LF still finds it.
TEST(forRegExMBSGeneral, NoMatchStartsBetweenCrAndLfUnlessThePatternNamesThem) {
    tovtest::RecordingTextErrors failures;
    const QString subject = QStringLiteral("x\r\nb");
    const struct {
        const char* pattern;
        QList<qint64> first; // forward from 0, and backward from the end
        const char* replaced;
    } cases[] = {
        {"\\sb", {}, "x\r\nb"},  {"[\\s]b", {}, "x\r\nb"}, {"\\vb", {}, "x\r\nb"},
        {"\\s+b", {1, 3}, "xY"}, {"\\nb", {2, 2}, "x\rY"}, {"(*LF)\\sb", {2, 2}, "x\rY"},
    };
    for (const auto& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        const PcreSubject s(subject);
        EXPECT_EQ(RegExMBS_FirstMatch(s, pattern, 0, false, failures, nullptr), c.first) << c.pattern;
        EXPECT_EQ(RegExMBS_LastMatchStartBLenB(s, pattern, subject.size(), false, failures), c.first)
            << c.pattern;
        EXPECT_EQ(RegExMBS_ReplaceAll(subject, pattern, QStringLiteral("Y"), false, failures),
                  QString::fromLatin1(c.replaced))
            << c.pattern;
    }
    // A search that starts at the LF itself may match there.
    EXPECT_EQ(RegExMBS_MatchStartPointB(subject, QStringLiteral("\\sb"), 2, false, failures), 2);
    EXPECT_TRUE(failures.messages.isEmpty());
}

// Classes with and without line ends, in ranges, negated, by escapes and in look-behinds: a LF
// after a CR is matched only where no match can begin with the CR, or the pattern names LF.
TEST(forRegExMBSGeneral, ClassesWithLineEndsReplaceWhatTheyMatch) {
    tovtest::RecordingTextErrors failures;
    const QString subject = u(u"\tb\r\nb\nb\fb\rb\vb a\r\n\r\nb");
    const struct {
        const char* pattern;
        const char16_t* replaced;
    } cases[] = {
        {"[\\x00-\\x0c]b", u"<\tb>\r<\nb><\nb><\fb>\rb<\vb> a\r\n\r<\nb>"},
        {"[\\t-\\f]+", u"<\t>b\r<\n>b<\n>b<\f>b\rb<\v>b a\r<\n>\r<\n>b"},
        {"[\\x0a-\\x0c]", u"\tb\r<\n>b<\n>b<\f>b\rb<\v>b a\r<\n>\r<\n>b"},
        {"[\\x00-\\x0d]b", u"<\tb>\r<\nb><\nb><\fb><\rb><\vb> a\r\n\r<\nb>"},
        {"[\\t-\\r]+", u"<\t>b<\r\n>b<\n>b<\f>b<\r>b<\v>b a<\r\n\r\n>b"},
        {"[\\x0e-\\x1f]b", u"\tb\r\nb\nb\fb\rb\vb a\r\n\r\nb"},
        {"[\\t\\f]b", u"<\tb>\r\nb\nb<\fb>\rb\vb a\r\n\r\nb"},
        {"[^\\r]b", u"<\tb>\r\nb<\nb><\fb>\rb<\vb> a\r\n\r\nb"},
        {"[^\\n]b", u"<\tb>\r\nb\nb<\fb><\rb><\vb> a\r\n\r\nb"},
        {"[^\\r\\n]b", u"<\tb>\r\nb\nb<\fb>\rb<\vb> a\r\n\r\nb"},
        {"[^\\x0d-\\x7f]b", u"<\tb>\r<\nb><\nb><\fb>\rb<\vb> a\r\n\r<\nb>"},
        {"[^a]b", u"<\tb>\r\nb<\nb><\fb><\rb><\vb> a\r\n\r\nb"},
        {"[^\\x0b-\\x7f]b", u"<\tb>\r<\nb><\nb>\fb\rb\vb a\r\n\r<\nb>"},
        {"[\\t-\\n]b", u"<\tb>\r<\nb><\nb>\fb\rb\vb a\r\n\r<\nb>"},
        {"[\\x0a]b", u"\tb\r<\nb><\nb>\fb\rb\vb a\r\n\r<\nb>"},
        {"\\x0ab", u"\tb\r<\nb><\nb>\fb\rb\vb a\r\n\r<\nb>"},
        {"[\\f\\n]b", u"\tb\r<\nb><\nb><\fb>\rb\vb a\r\n\r<\nb>"},
        {"[\\t\\x0a]", u"<\t>b\r<\n>b<\n>b\fb\rb\vb a\r<\n>\r<\n>b"},
        {"(?<=[\\x00-\\x0c])b", u"\t<b>\r\n<b>\n<b>\f<b>\rb\v<b> a\r\n\r\n<b>"},
        {"(?<![\\t-\\f])b", u"\tb\r\nb\nb\fb\r<b>\vb a\r\n\r\nb"},
        {"[^\\r]", u"<\t><b>\r\n<b><\n><b><\f><b>\r<b><\v><b>< ><a>\r\n\r\n<b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegExMBS_ReplaceAll(subject, QString::fromLatin1(c.pattern), QStringLiteral("<\\0>"), false,
                                      failures),
                  u(c.replaced))
            << c.pattern;
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, LoneSurrogatesMatchAsReplacementCharactersAndSurvive) {
    tovtest::RecordingTextErrors failures;
    QString subject = QStringLiteral("a?b?");
    subject[1] = QChar(0xD800); // a high surrogate without its low half
    subject[3] = QChar(0xDC00); // a low surrogate alone
    EXPECT_EQ(RegExMBS_MatchStartPointB(subject, QStringLiteral("b"), 0, false, failures), 2);
    EXPECT_EQ(RegExMBS_MatchStartPointB(subject, QStringLiteral("\\x{FFFD}"), 2, false, failures), 3);
    EXPECT_EQ(RegExMBS_MatchStr(subject, QStringLiteral("a."), 0, false, failures), subject.left(2));
    QString expected = subject;
    expected[2] = QLatin1Char('c');
    EXPECT_EQ(RegExMBS_ReplaceAll(subject, QStringLiteral("b"), QStringLiteral("c"), false, failures),
              expected);
    EXPECT_EQ(RegExMBS_ReplaceAll(subject, QStringLiteral("x*"), QStringLiteral("-"), false, failures).size(),
              9);
    EXPECT_TRUE(failures.messages.isEmpty());

    QString pattern = QStringLiteral("a?");
    pattern[1] = QChar(0xDC00);
    EXPECT_FALSE(RegExMBS_Match(subject, pattern, false, failures));
    ASSERT_EQ(failures.messages.size(), 1);
    EXPECT_TRUE(failures.messages[0].startsWith(kError + QStringLiteral("UTF-16 error")))
        << qPrintable(failures.messages[0]);
}

TEST(forRegExMBSGeneral, MultilineCanBeTurnedOff) {
    tovtest::RecordingTextErrors failures;
    const PcreOptions wholeText{false, false};
    EXPECT_EQ(ReplaceAllWithOptions(QStringLiteral(" a\n b "), QStringLiteral("^ +"), QString(), wholeText,
                                    failures),
              QStringLiteral("a\n b "));
    EXPECT_EQ(ReplaceAllWithOptions(QStringLiteral(" a \nb "), QStringLiteral(" +$"), QString(), wholeText,
                                    failures),
              QStringLiteral(" a \nb"));
}

TEST(forRegExMBSGeneral, VersionTextNamesTheLibrary) {
    const QString version = PCREVersion();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(version.at(0).isDigit()) << qPrintable(version);
    EXPECT_TRUE(version.contains(QLatin1Char('.')));
}

namespace {

// Restores the default regex budget when a test that changed it ends.
struct AllowanceScope {
    explicit AllowanceScope(const PcreAllowance& allowance) { PcreBudget::setAllowance(allowance); }
    ~AllowanceScope() { PcreBudget::setAllowance(PcreAllowance{}); }
};

} // namespace

TEST(forRegExMBSGeneral, SearchThatOutrunsItsBudgetIsReportedOnceAndGivesNeutralValues) {
    tovtest::RecordingTextErrors failures;
    const AllowanceScope spent({std::chrono::milliseconds(0), 1024});
    // Every start position tries the whole run of a: without a budget, the square of the text.
    const QString subject(40'000, QLatin1Char('a'));
    expectNeutralAfterFailure(runAll(subject, QStringLiteral("(a|b)*(c|d)"), failures), subject);
    ASSERT_EQ(failures.messages.size(), 6);
    for (const QString& message : failures.messages)
        EXPECT_EQ(message, kError + QStringLiteral("the search took too long"));
}

// The budget grows with the text a search covers: with no base time at all, linear searches over
// megabytes, however they are cut (stretches, a callout at every start, at every line start, a
// look-behind), finish and find the one match at the end, where a budget of the base time alone
// stops them. A runaway pattern over a short text still ends (the test above).
TEST(forRegExMBSGeneral, LinearSearchesOfALongTextFinishPastTheBaseTime) {
    tovtest::RecordingTextErrors failures;
    const AllowanceScope noBase({std::chrono::milliseconds(0), 1024, std::chrono::minutes(10)});
    const QString body = QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789\n").repeated(110'000);
    const QString subject = body + QStringLiteral("Z9");
    const qint64 at = body.size();
    for (const char* pattern : {"[A-Z]\\d", "^Z\\d", "(?<=\\n)Z\\d", "Z\\d$", "(?:[A-Z]|\\x{FEFF})\\d"}) {
        SCOPED_TRACE(pattern);
        const QString p = QString::fromLatin1(pattern);
        {
            // The premise: the base time alone does not cover the search.
            PcreRegex re(p, PcreOptions{});
            const PcreSubject s(subject);
            PcreBudget baseOnly;
            EXPECT_EQ(re.exec(s, 0, baseOnly), PcreRegex::Result::LimitReached);
        }
        const AllResults r = runAll(subject, p, failures);
        EXPECT_TRUE(r.match);
        EXPECT_TRUE(r.replaced == body + QStringLiteral("R"));
        EXPECT_EQ(r.matchStr, QStringLiteral("Z9"));
        EXPECT_EQ(r.startPoint, at);
        EXPECT_EQ(r.strLen, 2);
        EXPECT_EQ(r.last, (QList<qint64>{at, 2}));
        EXPECT_EQ(RegExMBS_FirstMatch(PcreSubject(subject), p, 0, false, failures), (QList<qint64>{at, 2}));
    }
    EXPECT_TRUE(failures.messages.isEmpty()) << qPrintable(failures.messages.join(QLatin1Char('|')));
}

TEST(forRegExMBSGeneral, ShortSearchesFinishWithinAnySpentBudget) {
    tovtest::RecordingTextErrors failures;
    const AllowanceScope spent({std::chrono::milliseconds(0), 1024});
    // One run of the engine is always made: a search over a short text still finds its match.
    const QString subject = QStringLiteral("xaabd");
    EXPECT_TRUE(RegExMBS_Match(subject, QStringLiteral("(a|b)*(c|d)"), false, failures));
    EXPECT_EQ(RegExMBS_MatchStr(subject, QStringLiteral("(a|b)*(c|d)"), 0, false, failures),
              QStringLiteral("aabd"));
    EXPECT_EQ(RegExMBS_MatchStartPointB(subject, QStringLiteral("(?<=x)a"), 0, false, failures), 1);
    EXPECT_EQ(RegExMBS_MatchStrLen(subject, QStringLiteral("\\Ga"), 1, false, failures), 1);
    EXPECT_TRUE(failures.messages.isEmpty());
}

TEST(forRegExMBSGeneral, SearchesCutIntoSingleStartPositionsGiveTheSameResults) {
    tovtest::RecordingTextErrors failures;
    const QString subjects[] = {
        QStringLiteral("ab\r\nab\r\n\r\nba b"),
        u(u"\U0001F600a\rb\n\U0001F600\r\nab\u3042 "),
    };
    const QString patterns[] = {
        "(a|b)*(c|d)", "ab", "x*",   "(*CRLF)x*", "(?i)B",       "\\Gab", "a\\Kb",
        "ab|\\s",      "^",  "^b|a", "(?<=a)b",   "(?<=\\n)\\S", "\\R",   "a(*SKIP)b|.",
    };
    for (const QString& pattern : patterns)
        for (const QString& subject : subjects) {
            PcreBudget::setAllowance(PcreAllowance{});
            const AllResults whole = runAll(subject, pattern, failures);
            const AllowanceScope single({std::chrono::seconds(10), 1});
            const AllResults cut = runAll(subject, pattern, failures);
            const auto where = [&] {
                return pattern + QLatin1Char(' ') + subject.toUtf8().toPercentEncoding();
            };
            EXPECT_EQ(cut.match, whole.match) << qPrintable(where());
            EXPECT_EQ(cut.replaced, whole.replaced) << qPrintable(where());
            EXPECT_EQ(cut.matchStr, whole.matchStr) << qPrintable(where());
            EXPECT_EQ(cut.startPoint, whole.startPoint) << qPrintable(where());
            EXPECT_EQ(cut.strLen, whole.strLen) << qPrintable(where());
            EXPECT_EQ(cut.last, whole.last) << qPrintable(where());
        }
    EXPECT_TRUE(failures.messages.isEmpty());
}

// The reporting forms put the first failure into the caller's text and show nothing; a later
// failure keeps the first text; a good pattern works as the plain forms do.
TEST(forRegExMBSGeneral, ReportingFormsKeepTheFirstFailureInsteadOfShowingIt) {
    tovtest::RecordingTextErrors failures;
    QString error;
    EXPECT_EQ(ReplaceAllReporting(u(u"a(b"), u(u"("), u(u"x"), error), u(u"a(b"));
    EXPECT_TRUE(error.startsWith(kError)) << error.toStdString();
    const QString first = error;
    EXPECT_EQ(MatchStrReporting(u(u"abc"), u(u"[b"), error), QString());
    EXPECT_EQ(error, first);
    EXPECT_EQ(ReplaceAllReporting(u(u"aXbX"), u(u"(X)"), u(u"<\\1>"), error), u(u"a<X>b<X>"));
    EXPECT_EQ(MatchStrReporting(u(u"abc"), u(u"b."), error), u(u"bc"));
    EXPECT_EQ(error, first);
    EXPECT_TRUE(failures.messages.isEmpty());
    EXPECT_EQ(RegExMBS_ReplaceAll(u(u"a"), u(u"("), u(u"x"), false, failures), u(u"a"));
    EXPECT_EQ(failures.messages.size(), 1);
}
