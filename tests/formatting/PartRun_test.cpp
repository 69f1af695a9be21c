// A run of line-by-line rows part by part gives, unit for unit, what the rows give one after
// another on the whole text, joined or as edits, wherever the parts are cut; a search that fails on
// a part leaves the rows to the whole text and its one alert per row; a cancel between parts
// changes nothing.
#include "CancellingHost.h"
#include "RowBuilders.h"
#include "TestSupport.h"
#include "editor/TextBuffer.h"
#include "formatting/BuiltInRows.h"
#include "formatting/CharacterClasses.h"
#include "formatting/FormattingMethods.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "formatting/PartRun.h"
#include "text/Installed.h"
#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Formatting;

namespace {

using rowbuild::row;

const char* const kBuiltInKinds[] = {
    "BOL: DelWhite",
    "BOL: RepWhiteWithFullOne",
    "EOL: DelWhite",
    "Katakana: RepAllWithFull",
    "Katakana: RepAllWithProp",
    "Bracket: RepAllWithFull",
    "Bracket: RepAllWithProp",
    "Bracket: DelWhiteFrontAndBack",
    "Alphabet: RepAllWithProp",
    "Alphabet: RepAllWithFull",
    "Alphabet: Rep1CharWithFull",
    "Alphabet: Rep2CharWithFull",
    "Alphabet: Rep3CharWithFull",
    "Alphabet: Rep4CharWithFull",
    "Alphabet: Rep5CharWithFull",
    "Alphabet: Rep6CharWithFull",
    "Digit: RepAllWithProp",
    "Digit: RepAllWithFull",
    "Digit: RepOnlyOneWithFull",
    "Digit: RepOnlyTwoWithProp",
    "MergeDuplicateRows",
    "BetweenFullAndProp: DelSpace",
    "ResolveCJKRadicalAndKangxiRadical",
    "CJKCompatibilityIdeographToSVSIdeograph",
    "SVSIdeographToCJKCompatibilityIdeograph",
    "CJKCompatibilityIdeographToAdobeIVS",
    "AdobeIVSToCJKCompatibilityIdeograph",
    "ResolveVerticalPunctuation",
    "Compose: CombiningCharacterSequence",
};

// The literal and PCRE rows: line by line ones, and ones that are not (they run on the whole text).
QList<RowClass> replacementRows() {
    return {
        row(QStringLiteral("non-RegEx"), QStringLiteral("ab"), QStringLiteral("[AB]")),
        row(QStringLiteral("non-RegEx"), QStringLiteral("X"), QStringLiteral("x\ny"), QStringLiteral("1")),
        row(QStringLiteral("non-RegEx"), QStringLiteral("\r\n"), QStringLiteral("\n")),
        row(QStringLiteral("RegEx: PCRE"), QStringLiteral("ipsum (dolor)"), QStringLiteral("\\1 ipsum")),
        row(QStringLiteral("RegEx: PCRE"), QStringLiteral("[ａ-ｚ]+"), QStringLiteral("<\\0>"), QStringLiteral("1")),
        row(QStringLiteral("RegEx: PCRE"), QStringLiteral("b(.)"), QStringLiteral("\\1\r")),
        row(QStringLiteral("RegEx: PCRE"), QStringLiteral("^ +"), QStringLiteral("^")),
        row(QStringLiteral("RegEx: PCRE"), QStringLiteral("\\s+"), QStringLiteral("_")),
    };
}

// Line breaks of every kind, marks, surrogate pairs and sequences, empty lines, blanks at both
// ends, brackets, runs of letters and digits; repeated so that some part edge falls beside each.
QString sample() {
    const QString ideographs = QStringLiteral("\uF900\uFA10\U0002F800");
    const QStringList lines = {
        QStringLiteral(" \u3000ab ｶﾞﾅﾟ ﾞ 「 x 」 (y) （z） ＡＢ １２３ 漢 a 漢b漢ab漢abc漢abcdefg漢 漢7漢 漢12漢 ⺟⼀ ︵ \t"),
        QStringLiteral("ipsum dolor lorem ipsum dolorem Xab ｗｏｒｄ 12 3 abc"),
        QString(),
        ideographs + FormattingMethods::CJK_SVS(ideographs, true) + FormattingMethods::CJK_IVS(ideographs, true),
        QStringLiteral("  lead \U00020000 e\u0301 tail  "),
        QStringLiteral("row"),
        QStringLiteral("row"),
        QStringLiteral("ﾊﾟ"),
        QStringLiteral("ﾞ"),
        QStringLiteral("\u8FBB\U000E0100 \u845B\uFE00"),
    };
    const QString breaks[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                              QStringLiteral("\n\n"), QStringLiteral("\r\r\n")};
    QString text;
    for (int round = 0; round < 3; ++round)
        for (qsizetype i = 0; i < lines.size(); ++i)
            text += lines[i] + breaks[(i + round) % 5];
    return text + lines.first(); // no final line break
}

// A row on the whole text as it is run alone: the conversions themselves, not the part run.
QString wholeText(const RowClass& r, const QString& text, QString& error) {
    if (r.kind == QLatin1String("non-RegEx"))
        return FormattingMethods::Replace_NonRegEx(text, r.find, r.replace, r.caseless);
    if (r.kind == QLatin1String("RegEx: PCRE")) {
        FirstTextError failures(error);
        return FormattingMethods::Replace_RegEx(text, r.find, r.replace, r.caseless, failures);
    }
    if (r.kind == QLatin1String("Compose: CombiningCharacterSequence"))
        return runUserSet(Installed<FormattingServices>::get(), text, {r});
    return runBuiltInRow(r, text, error);
}

QString oneAfterAnother(const QList<RowClass>& rows, QString text) {
    QString error;
    for (const RowClass& r : rows)
        text = wholeText(r, text, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return text;
}

QString applied(const QString& text, TextEdits edits) {
    TextBuffer buffer;
    buffer.setText(text);
    EXPECT_TRUE(buffer.apply(edits));
    return buffer.text();
}

// Four hundred short lines, each a part of its own once parts are one unit long.
QString linesInParts() {
    setPartUnits(1);
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

class PartRun : public ::testing::Test {
protected:
    void SetUp() override { setCurrentCharClasses(builtInCharClasses()); }
    void TearDown() override { setPartUnits(kPartUnits); }
    const qsizetype kPartUnits = partUnits();
    tovtest::RecordingAlertSink alerts;
    FormattingServices& installed = Installed<FormattingServices>::get();
};

} // namespace

TEST_F(PartRun, EveryRowKindGivesWhatItGivesOnTheWholeText) {
    const QString text = sample();
    QList<QList<RowClass>> sets;
    QList<RowClass> everything;
    for (const char* kind : kBuiltInKinds) {
        sets.append({row(QString::fromUtf8(kind))});
        everything.append(sets.last());
    }
    for (const RowClass& r : replacementRows()) {
        sets.append({r});
        everything.append(r);
    }
    sets.append(everything);
    // Every row but the last again, the other way round.
    QList<RowClass> backwards(everything.rbegin() + 1, everything.rend());
    sets.append(backwards);
    for (const qsizetype units : {1, 2, 5, 17, 64, 1 << 20}) {
        setPartUnits(units);
        for (const QList<RowClass>& rows : sets) {
            SCOPED_TRACE(QStringLiteral("%1 units, %2 rows from %3").arg(units).arg(rows.size()).arg(rows.first().kind).toStdString());
            const QString expected = oneAfterAnother(rows, text);
            EXPECT_EQ(runUserSet(installed, text, rows), expected);
            if (const std::optional<TextEdits> edits = runUserSetEdits(installed, text, rows)) {
                EXPECT_EQ(applied(text, *edits), expected);
            }
        }
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(PartRun, EditsComeOnlyWhenEveryRowWorksLineByLine) {
    setPartUnits(3);
    const QString text = QStringLiteral("a b\nrow\nrow\n");
    const RowClass letters = row(QStringLiteral("Alphabet: RepAllWithFull"));
    const std::optional<TextEdits> edits =
        runUserSetEdits(installed, text, {letters, row(QStringLiteral("EOL: DelWhite"))});
    ASSERT_TRUE(edits);
    EXPECT_EQ(applied(text, *edits), QStringLiteral("ａ ｂ\nｒｏｗ\nｒｏｗ\n"));
    EXPECT_FALSE(runUserSetEdits(installed, text, {letters, row(QStringLiteral("MergeDuplicateRows"))}));
    EXPECT_FALSE(
        runUserSetEdits(installed, text, {row(QStringLiteral("RegEx: Perl"), QStringLiteral("s/a/b/"))}));
    EXPECT_FALSE(runUserSetEdits(installed, QString(), {letters}));
    // A row set aside does not count; nothing changed gives no edits, and positions move by the offset.
    RowClass unused = row(QStringLiteral("MergeDuplicateRows"));
    unused.use = QStringLiteral("0");
    const std::optional<TextEdits> none =
        runUserSetEdits(installed, QStringLiteral("ｘ\n"), {letters, unused});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    const std::optional<TextEdits> moved = runUserSetEdits(installed, QStringLiteral("x"), {letters}, 1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(applied(QStringLiteral("\uFEFFx"), *moved), QStringLiteral("\uFEFFｘ"));
}

TEST_F(PartRun, ClassesThatCanMatchALineBreakRunOnTheWholeText) {
    setPartUnits(1);
    CharClasses classes = builtInCharClasses();
    classes.whitespacesA = QStringLiteral("[ \\n]");
    classes.whitespacesB = QStringLiteral("[ \\r]");
    classes.fullWidthChars = QStringLiteral("[\\x{3000}-\\x{FFEF}\\n]");
    setCurrentCharClasses(classes);
    const QString text = QStringLiteral("a \n \n b\n（ \r x）\n漢 \n a");
    for (const char* kind : {"BOL: DelWhite", "BOL: RepWhiteWithFullOne", "EOL: DelWhite",
                             "Bracket: DelWhiteFrontAndBack", "BetweenFullAndProp: DelSpace"}) {
        SCOPED_TRACE(kind);
        const RowClass r = row(QString::fromUtf8(kind));
        EXPECT_FALSE(linePassOf(r, classes));
        EXPECT_FALSE(runUserSetEdits(installed, text, {r}));
        EXPECT_EQ(runUserSet(installed, text, {r}), oneAfterAnother({r}, text));
    }
    EXPECT_FALSE(linePassOf(row(QStringLiteral("non-RegEx"), QStringLiteral("a\nb")), classes));
    EXPECT_TRUE(linePassOf(row(QStringLiteral("non-RegEx"), QStringLiteral("a b")), classes));
    EXPECT_TRUE(linePassOf(row(QStringLiteral("Alphabet: Rep2CharWithFull")), classes));
}

TEST_F(PartRun, ASearchThatFailsOnAPartIsShownOncePerRowAndKeepsTheText) {
    setPartUnits(1);
    // Line by line, but the engine gives up on the line of a's; the rows then run on the whole text.
    const QString text = QStringLiteral("ab\n") + QString(28, QLatin1Char('a')) + QStringLiteral("\nab\n");
    const QList<RowClass> rows = {row(QStringLiteral("Alphabet: RepAllWithFull")),
                                  row(QStringLiteral("RegEx: PCRE"), QStringLiteral("(ａ+)+[ｃｅ]"), QStringLiteral("x")),
                                  row(QStringLiteral("RegEx: PCRE"), QStringLiteral("(ａ+)+[ｄｆ]"), QStringLiteral("y"))};
    EXPECT_FALSE(runUserSetEdits(installed, text, rows));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(runUserSet(installed, text, rows), FormattingMethods::Alphabet_RepAllWithFull(text));
    ASSERT_EQ(alerts.alerts.size(), 2);
    for (const Other::AlertRequest& alert : alerts.alerts)
        EXPECT_EQ(alert.message, QStringLiteral("The search took too long."));
}

TEST_F(PartRun, ACancelBetweenPartsEndsTheRunWithNothingMade) {
    const QString text = linesInParts();
    tovtest::CancellingHost host;
    const int pumpInterval = LongWork::pumpIntervalMs();
    LongWork::setPumpIntervalMs(0);
    const QList<RowClass> rows = {row(QStringLiteral("Alphabet: RepAllWithFull"))};
    bool madeEdits = false;
    bool madeText = false;
    EXPECT_FALSE(LongWork::run(host, QStringLiteral("set"), true,
                               [&] { madeEdits = runUserSetEdits(installed, text, rows).has_value(); }));
    EXPECT_FALSE(LongWork::run(host, QStringLiteral("set"), true,
                               [&] { madeText = !runUserSet(installed, text, rows).isEmpty(); }));
    LongWork::setPumpIntervalMs(pumpInterval);
    EXPECT_FALSE(madeEdits);
    EXPECT_FALSE(madeText);
    EXPECT_EQ(host.pumps, 2);
}

// A wave of parts takes the workers a good part of a second on a large text: a Cancel taken
// meanwhile stops them between passes. No pass begins after the cancel but those that other
// workers had already decided to begin, one each at most, and the run ends with nothing made.
TEST_F(PartRun, ACancelWithinAWaveStopsTheWorkersBetweenPasses) {
    const QString text = linesInParts();
    LongWork::Unshown host;
    std::atomic<bool> cancelled{false};
    std::atomic<int> afterCancel{0};
    LongWork::Scope* scope = nullptr;
    const LinePass pass = [&](const QString& part, std::size_t, QString& out) {
        if (cancelled.load()) ++afterCancel;
        out = part;
        return true;
    };
    const LinePass cancelling = [&](const QString& part, std::size_t, QString& out) {
        if (!cancelled.exchange(true))
            scope->cancel();
        else
            ++afterCancel;
        out = part;
        return true;
    };
    for (const bool asEdits : {false, true}) {
        SCOPED_TRACE(asEdits ? "edits" : "text");
        cancelled = false;
        afterCancel = 0;
        bool ended = false;
        bool thrown = false;
        {
            LongWork::Scope work(host, QStringLiteral("set"), true);
            scope = &work;
            try {
                if (asEdits)
                    editsByParts(text, {cancelling, pass, pass, pass}, 0);
                else
                    runByParts(text, {cancelling, pass, pass, pass});
                ended = true;
            } catch (const LongWork::Cancelled&) {
                thrown = true;
            }
        }
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(ended);
        EXPECT_LT(afterCancel.load(), int(Parallel::workerCount(std::size_t(-1))));
    }
}

// A run whose result is much shorter than the text (the line-start rows on blanks that end in a
// letter) takes room for that result, not for the text: at 1 MiB as at 4, the room stays a few
// units. Room in proportion to the text costs in proportion to the text, whatever the result holds.
TEST_F(PartRun, ResultRoomFollowsTheResultNotTheText) {
    for (const char* kind : {"BOL: DelWhite", "BOL: RepWhiteWithFullOne"})
        for (const qsizetype mib : {1, 4}) {
            SCOPED_TRACE(std::string(kind) + ", " + std::to_string(mib) + " MiB");
            const QString text = QString(mib << 20, QLatin1Char(' ')) + QLatin1Char('a');
            const QString result =
                runUserSet(installed, text, QList<RowClass>{row(QString::fromLatin1(kind))});
            EXPECT_LE(result.size(), 2);
            EXPECT_LT(result.capacity(), 1024);
        }
}
