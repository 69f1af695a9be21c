// The set runner: rows in order over a text, literal and PCRE rows, Perl rows through the real
// perl, nested sets that end, the checkup row's calls and composition.
#include "RowBuilders.h"
#include "TestSupport.h"
#include "fileio/TextFileRead.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "text/Installed.h"
#include "text/PcreRegex.h"

#include "fileio/TextFileRead.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>

using namespace Formatting;

namespace {

using rowbuild::addSet;

RowClass row(const QString& kind, const QString& find = {}, const QString& replace = {},
             const QString& caseless = QStringLiteral("1"), const QString& use = QStringLiteral("1")) {
    RowClass r;
    r.kind = kind;
    r.find = find;
    r.replace = replace;
    r.caseless = caseless;
    r.use = use;
    return r;
}

RowClass literal(const QString& find, const QString& replace, const QString& caseless = QStringLiteral("1")) {
    return row(QStringLiteral("non-RegEx"), find, replace, caseless);
}
RowClass pcre(const QString& find, const QString& replace, const QString& caseless = QStringLiteral("1")) {
    return row(QStringLiteral("RegEx: PCRE"), find, replace, caseless);
}
RowClass perl(const QString& program) {
    return row(QStringLiteral("RegEx: Perl"), program);
}
RowClass userSet(const QString& id) {
    RowClass r = row(QStringLiteral("UserSet"));
    r.note = id;
    return r;
}

const QString kError = QStringLiteral("RegEx Error: \n");

// The checkup row's calls answered by the test, given to the runs that should reach it.
struct CheckupStandIn : FormattingServices {
    std::function<bool(const QString&)> common;
    int shown = 0;
    bool CheckupCommon(const QString& text) override { return common(text); }
    void ShowCheckupPanel() override { ++shown; }
    Other::AlertSink& alertSink() override { return Installed<Other::AlertSink>::get(); }
};

class FormattingRun : public ::testing::Test {
protected:
    void TearDown() override {
        ALL.clear();
        setPerlRowTimeoutMs(30000);
    }
    tovtest::RecordingAlertSink alerts;
    // What the program installs: the application's links.
    FormattingServices& installed = Installed<FormattingServices>::get();
};

} // namespace

TEST_F(FormattingRun, RowsRunInOrderOnThePreviousResult) {
    struct Case {
        const char* what;
        QString text;
        QList<RowClass> rows;
        QString expected;
    };
    const Case cases[] = {
        {"no rows", QStringLiteral("abc"), {}, QStringLiteral("abc")},
        {"a to b, then b to c",
         QStringLiteral("a"),
         {literal("a", "b"), literal("b", "c")},
         QStringLiteral("c")},
        {"b to c, then a to b",
         QStringLiteral("a"),
         {literal("b", "c"), literal("a", "b")},
         QStringLiteral("b")},
        {"use 0 skips",
         QStringLiteral("a"),
         {row(QStringLiteral("non-RegEx"), "a", "b", "1", "0"), literal("a", "c")},
         QStringLiteral("c")},
        {"empty use runs",
         QStringLiteral("a"),
         {row(QStringLiteral("non-RegEx"), "a", "b", "1", "")},
         QStringLiteral("b")},
        {"caseless 1", QStringLiteral("ABC"), {literal("b", "x", "1")}, QStringLiteral("AxC")},
        {"caseless empty", QStringLiteral("ABC"), {literal("b", "x", "")}, QStringLiteral("AxC")},
        {"caseless 0", QStringLiteral("ABC"), {literal("b", "x", "0")}, QStringLiteral("ABC")},
        {"PCRE caseless 0", QStringLiteral("ABC"), {pcre("b", "x", "0")}, QStringLiteral("ABC")},
        {"PCRE caseless", QStringLiteral("ABC"), {pcre("b", "x", "1")}, QStringLiteral("AxC")},
        {"literal \\1 is literal",
         QStringLiteral("ab"),
         {literal("(a)", "\\1"), literal("a", "\\1")},
         QStringLiteral("\\1b")},
        {"PCRE \\1 is the group", QStringLiteral("ab"), {pcre("(a)(b)", "\\2\\1")}, QStringLiteral("ba")},
        {"literal empty find",
         QStringLiteral("abc"),
         {literal("", "x"), literal("", "x", "0")},
         QStringLiteral("abc")},
        {"PCRE empty pattern", QStringLiteral("abc"), {pcre("", "x")}, QStringLiteral("abc")},
        {"kind in other letter case",
         QStringLiteral("a"),
         {row(QStringLiteral("NON-REGEX"), "a", "b")},
         QStringLiteral("b")},
        {"unknown and empty kinds",
         QStringLiteral("a"),
         {row(QStringLiteral("Nothing"), "a", "b"), row({}, "a", "b")},
         QStringLiteral("a")},
        {"katakana to half width has no conversion",
         QStringLiteral("カナ"),
         {row(QStringLiteral("Katakana: RepAllWithProp"))},
         QStringLiteral("カナ")},
        {"compose",
         QStringLiteral("e\u0301 \uF900"),
         {row(QStringLiteral("Compose: CombiningCharacterSequence"))},
         QStringLiteral("\u00E9 \uF900")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runUserSet(installed, c.text, c.rows), c.expected);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingRun, AnEmptyTextRunsNothingAndAnEmptiedTextRunsOn) {
    QStringList checked;
    CheckupStandIn checkupLinks;
    checkupLinks.common = [&](const QString& text) {
        checked.append(text);
        return true;
    };
    const int& shown = checkupLinks.shown;
    const RowClass checkup = row(QStringLiteral("CheckupWarningChar"));

    EXPECT_EQ(runUserSet(checkupLinks, QString(), {checkup, literal("", "x")}), QString());
    EXPECT_TRUE(checked.isEmpty());
    EXPECT_EQ(shown, 0);

    // The first row empties the text; the checkup row after it still runs, on the empty text.
    EXPECT_EQ(runUserSet(checkupLinks, QStringLiteral("aa"), {literal("a", ""), checkup}), QString());
    EXPECT_EQ(checked, QStringList{QString()});
}

TEST_F(FormattingRun, CheckupRowShowsThePanelOnlyOnAHitAndKeepsTheText) {
    const RowClass checkup = row(QStringLiteral("checkupwarningchar"));
    // The application's links without a checkup item: the row does nothing.
    EXPECT_EQ(runUserSet(installed, QStringLiteral("a\u200B"), {checkup}), QStringLiteral("a\u200B"));

    CheckupStandIn checkupLinks;
    checkupLinks.common = [](const QString& text) { return text.contains(QChar(0x200B)); };
    const int& shown = checkupLinks.shown;
    EXPECT_EQ(runUserSet(checkupLinks, QStringLiteral("plain"), {checkup}), QStringLiteral("plain"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(runUserSet(checkupLinks, QStringLiteral("a\u200B"), {checkup, literal("a", "b")}),
              QStringLiteral("b\u200B"));
    EXPECT_EQ(shown, 1);
}

TEST_F(FormattingRun, PcreFailuresAreShownPerRowAndKeepTheText) {
    const QString backtracking = QString(28, QLatin1Char('a')) + QLatin1Char('b');
    struct Case {
        QString text;
        QString pattern;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("("), kError + QStringLiteral("missing closing parenthesis")},
        // A search the engine's limits stopped says that it took too long, in the interface's
        // language, not the engine's English that reads as if the pattern were wrong.
        {backtracking, QStringLiteral("(a+)+$"), QStringLiteral("The search took too long.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        alerts.alerts.clear();
        // The rows after the failing one still run, on the unchanged text.
        EXPECT_EQ(runUserSet(installed, c.text, {pcre(c.pattern, "x"), literal("b", "B", "0")}),
                  QString(c.text).replace(QLatin1Char('b'), QLatin1Char('B')));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].message, c.message);
    }
}

TEST_F(FormattingRun, PerlRowsTakeTheTextOnStdinAndGiveStdoutAsItIs) {
    struct Case {
        const char* what;
        QString text;
        QString program;
        QString expected;
    };
    const Case cases[] = {
        {"apostrophe", QStringLiteral("it's a cat"), QStringLiteral("s/a/b/g"), QStringLiteral("it's b cbt")},
        {"apostrophe in the program", QStringLiteral("a"), QStringLiteral("s/a/'\\\\'/"),
         QStringLiteral("'\\'")},
        {"backslashes kept", QStringLiteral("a\\nb\\\\c\\"), QStringLiteral("s/b/B/"),
         QStringLiteral("a\\nB\\\\c\\")},
        {"no final line break", QStringLiteral("x\ny"), QStringLiteral("s/y/z/"), QStringLiteral("x\nz")},
        {"final line break", QStringLiteral("x\ny\n"), QStringLiteral("s/$/;/"), QStringLiteral("x;\ny;\n")},
        {"CR LF kept", QStringLiteral("a\r\nb"), QStringLiteral("s/b/c/"), QStringLiteral("a\r\nc")},
        {"UTF-8 in and out", QStringLiteral("日本語 \U0001F600"), QStringLiteral("s/本/X/; s/\\x{1F600}/😀!/"),
         QStringLiteral("日X語 😀!")},
        {"stderr is not text", QStringLiteral("a"), QStringLiteral("warn qq{noise\\n}; s/a/b/"),
         QStringLiteral("b")},
        {"empty output empties", QStringLiteral("abc"), QStringLiteral("$_ = q{}"), QString()},
        {"leading dash in the program", QStringLiteral("a"), QStringLiteral("-1; s/a/b/"),
         QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runUserSet(installed, c.text, {perl(c.program)}), c.expected);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingRun, FailingPerlRowsKeepTheTextSilently) {
    struct Case {
        const char* what;
        QString program;
    };
    const Case cases[] = {
        {"syntax error", QStringLiteral("s/a/b/g; }{ (")},
        {"die", QStringLiteral("die qq{no\\n}")},
        {"exit code", QStringLiteral("$_ = q{}; END { $? = 3 }")},
        {"output not UTF-8", QStringLiteral("BEGIN { binmode STDOUT } $_ = qq{\\xFF\\xFE}")},
        {"killed by a signal", QStringLiteral("kill q{KILL}, $$")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The next row still runs.
        EXPECT_EQ(runUserSet(installed, QStringLiteral("a cat"), {perl(c.program), literal("c", "C")}),
                  QStringLiteral("a Cat"));
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// A row that perl cannot run for keeps the text silently, as any failing row; one that the program
// stops at its time-out keeps it and says so, whatever perl writes meanwhile and where: standard
// error without end, or standard output (whose bound may come first: it says so too).
TEST_F(FormattingRun, PerlRowsThatRunTooLongOrCannotStartKeepTheText) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tovtest::freshFolder(QStringLiteral("no-perl-here"))));
    const QString kept = runUserSet(installed, QStringLiteral("abc"), {perl(QStringLiteral("s/a/b/"))});
    qputenv("PATH", path);
    EXPECT_EQ(kept, QStringLiteral("abc"));
    EXPECT_TRUE(alerts.alerts.isEmpty());

    const struct {
        const char* what;
        const char* program;
        int timeoutMs;
        const char* ran;
        bool mayPassTheBound;
    } cases[] = {
        {"sleeps", "BEGIN { sleep 20 } s/a/b/", 300, "1 second", false},
        {"floods standard error", "print STDERR qq{e} x 65536 while 1", 2000, "2 seconds", false},
        {"floods standard output", "print qq{o} x 65536 while 1", 2000, "2 seconds", true},
    };
    // The output bound of a row: a third of this.
    TextFileRead::setAvailableMemoryForTesting(qint64(3) << 28);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.alerts.clear();
        setPerlRowTimeoutMs(c.timeoutMs);
        // The next row still runs.
        EXPECT_EQ(runUserSet(installed, QStringLiteral("a cat"),
                             {perl(QString::fromLatin1(c.program)), literal("c", "C")}),
                  QStringLiteral("a Cat"));
        ASSERT_EQ(alerts.alerts.size(), 1);
        if (c.mayPassTheBound &&
            alerts.alerts[0].message == QStringLiteral("The output of Perl is too large."))
            continue;
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Perl did not finish in time."));
        EXPECT_EQ(alerts.alerts[0].explanation,
                  QStringLiteral("Perl was stopped when it had run for %1. The text was not changed.")
                      .arg(QLatin1String(c.ran)));
    }
    TextFileRead::setAvailableMemoryForTesting(-1);
}

// A row's output is held only while it fits what opening a file of its size may take (a third of
// the memory available); past it the row fails, keeping the text, and says why.
TEST_F(FormattingRun, PerlRowOutputBeyondTheMemoryAvailableKeepsTheTextAndSaysSo) {
    TextFileRead::setAvailableMemoryForTesting(3 * 100000);
    const QString endless =
        runUserSet(installed, QStringLiteral("a cat"),
                   {perl(QStringLiteral("print qq{x} x 65536 while 1")), literal("c", "C")});
    const QString large =
        runUserSet(installed, QStringLiteral("a cat"), {perl(QStringLiteral("$_ = qq{y} x 100001"))});
    const QString fits =
        runUserSet(installed, QStringLiteral("a cat"), {perl(QStringLiteral("$_ = qq{y} x 100000"))});
    TextFileRead::setAvailableMemoryForTesting(-1);
    EXPECT_EQ(endless, QStringLiteral("a Cat")); // the next row still runs
    EXPECT_EQ(large, QStringLiteral("a cat"));
    EXPECT_EQ(fits, QString(100000, QLatin1Char('y')));
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("The output of Perl is too large."));
    EXPECT_TRUE(alerts.alerts[0].explanation.contains(QStringLiteral("100000 bytes")))
        << alerts.alerts[0].explanation.toStdString();
}

TEST_F(FormattingRun, PerlRowsTakeALargeText) {
    // Far beyond what one argument or a pipe's buffer holds: the text is written while the output
    // is read. Megabytes through perl take minutes on two busy cores, not the usual half minute.
    setPerlRowTimeoutMs(600000);
    QString text;
    const QString line = QStringLiteral("かなカナ abc 漢字 'q' \\ end\n");
    const qsizetype lines = (24 << 20) / line.toUtf8().size();
    text.reserve(line.size() * lines + 1);
    for (qsizetype i = 0; i < lines; ++i)
        text += line;
    text += QStringLiteral("last");
    const QString result = runUserSet(installed, text, {perl(QStringLiteral("s/a/A/g"))});
    EXPECT_EQ(result.size(), text.size());
    EXPECT_TRUE(result == QString(text).replace(QLatin1Char('a'), QLatin1Char('A')));
}

TEST_F(FormattingRun, NestedSetsRunAtTheirPlaceAndEnd) {
    addSet(QStringLiteral("inner"),
           {row(QStringLiteral("non-RegEx"), "x", "skipped", "1", "0"), literal("a", "b")});
    EXPECT_EQ(
        runUserSet(installed, QStringLiteral("ax"), {userSet(QStringLiteral("INNER")), literal("b", "c")}),
        QStringLiteral("cx"));
    EXPECT_EQ(runUserSet(installed, QStringLiteral("a"), {userSet(QStringLiteral("gone"))}),
              QStringLiteral("a"));

    // A cycle: each set runs once along the chain, then the row that would run a set again keeps
    // the text.
    const SetPtr first = addSet(QStringLiteral("A"), {literal("x", "xA"), userSet(QStringLiteral("B"))});
    addSet(QStringLiteral("B"), {literal("x", "xB"), userSet(QStringLiteral("a"))});
    EXPECT_EQ(runUserSet(installed, QStringLiteral("x"), *first), QStringLiteral("xBA"));
    const SetPtr self = addSet(QStringLiteral("self"), {literal("x", "xx"), userSet(QStringLiteral("self"))});
    EXPECT_EQ(runUserSet(installed, QStringLiteral("x"), *self), QStringLiteral("xx"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormattingRun, NestingEndsBelowThirtyThreeSets) {
    // A chain of `sets` sets, each running the next; only the last one changes the text.
    for (const int sets : {32, 33}) {
        SCOPED_TRACE(sets);
        ALL.clear();
        for (int i = 0; i < sets - 1; ++i)
            addSet(QString::number(i), {userSet(QString::number(i + 1))});
        addSet(QString::number(sets - 1), {literal("a", "b")});
        EXPECT_EQ(runUserSet(installed, QStringLiteral("a"), *ALL.first()),
                  sets == 32 ? QStringLiteral("b") : QStringLiteral("a"));
    }
}

namespace {

// One piece for every built-in conversion to change, the ideograph sequences both ways included.
QString builtInSample() {
    QString text =
        QStringLiteral(" \u3000ab ｶﾅ 「 x 」 (y) （z） ＡＢ １２３ 漢 a 漢b漢ab漢abc漢abcd漢abcde漢abcdef漢abcdefg漢 漢7漢 漢12漢 ⺟⼀ ︵ \t\nrow\nrow\n");
    const QString ideographs = QStringLiteral("\uF900\uFA10\U0002F800");
    text += ideographs + FormattingMethods::CJK_SVS(ideographs, true) +
            FormattingMethods::CJK_IVS(ideographs, true);
    return text;
}

} // namespace

TEST_F(FormattingRun, BuiltInKindsReachTheirConversionsWithTheClassesInForce) {
    namespace FM = FormattingMethods;
    setCurrentCharClasses(builtInCharClasses());
    const CharClasses& c = builtInCharClasses();
    const QString text = builtInSample();
    QString e;
    const struct {
        const char* kind;
        QString expected;
    } cases[] = {
        {"BOL: DelWhite", FM::BOL_DeleteWhitespaces(text, c.whitespacesA, e)},
        {"BOL: RepWhiteWithFullOne", FM::BOL_RepWhiteWithFullOne(text, c.whitespacesA, e)},
        {"EOL: DelWhite", FM::EOL_DelWhite(text, c.whitespacesA, e)},
        {"Katakana: RepAllWithFull", FM::Katakana_RepAllWithFull(text)},
        {"Bracket: RepAllWithFull", FM::Bracket_RepAllWithFull(text)},
        {"Bracket: RepAllWithProp", FM::Bracket_RepAllWithProp(text)},
        {"Bracket: DelWhiteFrontAndBack",
         FM::Bracket_DelWhiteFrontAndBack(text, c.whitespacesB, c.fullWidthLeftBrackets,
                                          c.fullWidthRightBrackets, e)},
        {"Alphabet: RepAllWithProp", FM::Alphabet_RepAllWithProp(text)},
        {"Alphabet: RepAllWithFull", FM::Alphabet_RepAllWithFull(text)},
        {"Alphabet: Rep1CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 1, c.fullWidthChars, e)},
        {"Alphabet: Rep2CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 2, c.fullWidthChars, e)},
        {"Alphabet: Rep3CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 3, c.fullWidthChars, e)},
        {"Alphabet: Rep4CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 4, c.fullWidthChars, e)},
        {"Alphabet: Rep5CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 5, c.fullWidthChars, e)},
        {"Alphabet: Rep6CharWithFull", FM::Alphabet_RepAllWithPropPlus(text, 6, c.fullWidthChars, e)},
        {"Digit: RepAllWithProp", FM::Digit_RepAllWithProp(text)},
        {"Digit: RepAllWithFull", FM::Digit_RepAllWithFull(text)},
        {"Digit: RepOnlyOneWithFull", FM::Digit_RepOnlyOneWithFull(text, c.fullWidthChars, e)},
        {"Digit: RepOnlyTwoWithProp", FM::Digit_RepOnlyTwoWithProp(text, c.fullWidthChars, e)},
        {"MergeDuplicateRows", FM::MergeDuplicateRows(text)},
        {"BetweenFullAndProp: DelSpace", FM::Waoukan_DelSpace(text, c.fullWidthChars, e)},
        {"ResolveCJKRadicalAndKangxiRadical", FM::CJK_RadicalToIdeograph(text)},
        {"CJKCompatibilityIdeographToSVSIdeograph", FM::CJK_SVS(text, true)},
        {"SVSIdeographToCJKCompatibilityIdeograph", FM::CJK_SVS(text, false)},
        {"CJKCompatibilityIdeographToAdobeIVS", FM::CJK_IVS(text, true)},
        {"AdobeIVSToCJKCompatibilityIdeograph", FM::CJK_IVS(text, false)},
        {"ResolveVerticalPunctuation", FM::PunctuationVerticalToNormal(text)},
    };
    ASSERT_TRUE(e.isEmpty());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        ASSERT_NE(k.expected, text); // the sample shows which conversion ran
        EXPECT_EQ(runUserSet(installed, text, {row(QString::fromUtf8(k.kind))}), k.expected);
        EXPECT_EQ(runUserSet(installed, text, {row(QString::fromUtf8(k.kind).toUpper())}), k.expected);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// A built-in conversion whose searches run out of time says so as a row of the user's own does, in
// the interface's language, once per row; the text stays as it was.
TEST_F(FormattingRun, ABuiltInRowThatTookTooLongSaysSoOncePerRow) {
    // The built-in whitespace as a class that is no single bracket expression, so that the rows
    // search with its patterns: with a plain class's members known they would scan without searching.
    CharClasses classes = builtInCharClasses();
    classes.whitespacesA = QStringLiteral("(?:") + classes.whitespacesA + QStringLiteral(")");
    setCurrentCharClasses(classes);
    // Every look at the clock after the first finds the budget spent.
    PcreBudget::setAllowance({std::chrono::milliseconds(0), 1, std::nullopt, std::chrono::milliseconds(0)});
    const QString text = QStringLiteral(" ").repeated(4096) + QStringLiteral("a\n");
    EXPECT_EQ(runUserSet(installed, text,
                         {row(QStringLiteral("BOL: DelWhite")), row(QStringLiteral("EOL: DelWhite"))}),
              text);
    PcreBudget::setAllowance(PcreAllowance{});
    ASSERT_EQ(alerts.alerts.size(), 2);
    for (const Other::AlertRequest& alert : alerts.alerts)
        EXPECT_EQ(alert.message, QStringLiteral("The search took too long."));
}

TEST_F(FormattingRun, ABuiltInRowWhoseClassDoesNotCompileIsShownOncePerRow) {
    CharClasses classes = builtInCharClasses();
    classes.whitespacesA = QStringLiteral("[ "); // a hand-edited file
    setCurrentCharClasses(classes);
    const RowClass bol = row(QStringLiteral("BOL: DelWhite"));
    EXPECT_EQ(runUserSet(installed, QStringLiteral("  a\n  b"),
                         {bol, row(QStringLiteral("EOL: DelWhite")), literal("a", "c")}),
              QStringLiteral("  c\n  b"));
    ASSERT_EQ(alerts.alerts.size(), 2);
    for (const Other::AlertRequest& alert : alerts.alerts)
        EXPECT_TRUE(alert.message.startsWith(kError)) << alert.message.toStdString();
    EXPECT_FALSE(alerts.alerts[0].message.startsWith(kError + kError));
}
