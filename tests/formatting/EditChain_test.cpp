// Rows that see the whole text give their matches as edits over the text as the rows before left
// it, and the edits of a run join into one list over the first text: applied, that list gives unit
// for unit what the rows give one after another, nested sets and failed searches included.
#include "RowBuilders.h"
#include "TestSupport.h"
#include "editor/TextBuffer.h"
#include "formatting/CharacterClasses.h"
#include "formatting/EditChain.h"
#include "formatting/FormattingRun.h"
#include "formatting/FormattingServices.h"
#include "formatting/PartRun.h"
#include "text/Installed.h"

#include <gtest/gtest.h>

using namespace Formatting;

namespace {

using rowbuild::row;
using rowbuild::userSet;
using rowbuild::addSet;

RowClass pcre(const QString& find, const QString& replace) {
    return row(QStringLiteral("RegEx: PCRE"), find, replace);
}

QString applied(const QString& text, TextEdits edits) {
    TextBuffer buffer;
    buffer.setText(text);
    EXPECT_TRUE(buffer.apply(edits));
    return buffer.text();
}

// An edit list from (start, length, replacement) triples.
TextEdits edits(std::initializer_list<std::tuple<qsizetype, qsizetype, const char*>> list) {
    TextEdits out;
    for (const auto& [start, length, replacement] : list)
        EXPECT_TRUE(out.add(start, length, QString::fromUtf8(replacement)));
    return out;
}

class EditChain : public ::testing::Test {
protected:
    void SetUp() override { setCurrentCharClasses(builtInCharClasses()); }
    void TearDown() override {
        ALL.clear();
        setPartUnits(kPartUnits);
    }
    const qsizetype kPartUnits = partUnits();
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(EditChain, TwoListsComposeIntoOneOverTheFirstText) {
    const QString original = QStringLiteral("abcdefghij");
    struct Case {
        const char* what;
        TextEdits first, second;
    };
    const Case cases[] = {
        {"apart", edits({{1, 1, "B"}}), edits({{6, 2, "xyz"}})},
        {"the second inside the first's replacement", edits({{2, 3, "CDEFG"}}), edits({{3, 2, "-"}})},
        {"the second over the first's replacement and beyond", edits({{2, 1, "CC"}}), edits({{1, 5, ""}})},
        {"one second edit across two first ones", edits({{1, 1, "BB"}, {4, 2, ""}}), edits({{2, 3, "+"}})},
        {"two second edits in one first replacement", edits({{3, 1, "0123456"}}), edits({{4, 1, "x"}, {7, 1, "y"}})},
        {"touching", edits({{2, 2, "XY"}}), edits({{4, 1, "!"}})},
        {"a deletion at a second edit's start", edits({{3, 2, ""}}), edits({{3, 1, "Q"}})},
        {"insertions at the same place", edits({{5, 0, "<"}}), edits({{5, 0, ">"}, {6, 0, "]"}})},
        {"first empty", TextEdits(), edits({{0, 10, "all"}})},
        {"second empty", edits({{9, 1, "J"}}), TextEdits()},
        {"everything twice", edits({{0, 10, "0123456789AB"}}), edits({{0, 12, "z"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString between = applied(original, c.first);
        const QString expected = applied(between, c.second);
        EXPECT_EQ(appliedEdits(original, c.first), between);
        EXPECT_EQ(applied(original, composeEdits(original, c.first, c.second)), expected);
    }
    EXPECT_EQ(applied(QStringLiteral("\uFEFFab"), movedEdits(edits({{1, 1, "B"}}), 1)), QStringLiteral("\uFEFFaB"));
}

TEST_F(EditChain, RowsThatSeeTheWholeTextGiveEditsThatMakeTheWholeResult) {
    // A class row, a PCRE row across line ends, a literal row with a line break, a nested set with
    // line rows and a PCRE row, a nested set that is missing, and one already running.
    addSet(QStringLiteral("inner"),
           {row(QStringLiteral("Alphabet: RepAllWithFull")), pcre(QStringLiteral("ｂ\\n+ｃ"), QStringLiteral("[\\0]")),
            userSet(QStringLiteral("outer"))});
    const QList<RowClass> rows = {
        row(QStringLiteral("EOL: DelWhite")),
        pcre(QStringLiteral("(\\R)(?:[\\t \\x{3000}]*\\R){2,}"), QStringLiteral("\\1\\1")),
        row(QStringLiteral("non-RegEx"), QStringLiteral("a\nb"), QStringLiteral("A+B")),
        userSet(QStringLiteral("inner")),
        userSet(QStringLiteral("gone")),
        row(QStringLiteral("Digit: RepAllWithFull")),
        row(QStringLiteral("non-RegEx"), QStringLiteral("Ｘ"), QStringLiteral("x"), QStringLiteral("1")),
    };
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("a  \nb\n\n \u3000\n\n\nc 1 x\n\r\nb\n\nc\t\n");
    for (const qsizetype units : {1, 7, 1 << 20}) {
        setPartUnits(units);
        SCOPED_TRACE(units);
        const std::optional<TextEdits> made =
            runUserSetEdits(Installed<FormattingServices>::get(), text, rows, 0, {QStringLiteral("outer")});
        ASSERT_TRUE(made);
        EXPECT_EQ(applied(text, *made),
                  runUserSet(Installed<FormattingServices>::get(), text, rows, {QStringLiteral("outer")}));
    }
    // A nested set with a row that gives no edits leaves the whole run to the whole text.
    addSet(QStringLiteral("perl"), {row(QStringLiteral("RegEx: Perl"), QStringLiteral("s/a/b/"))});
    EXPECT_FALSE(
        runUserSetEdits(Installed<FormattingServices>::get(), text,
                        {pcre(QStringLiteral("a\\n"), QStringLiteral("")), userSet(QStringLiteral("perl"))}));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(EditChain, AWholeTextSearchThatFailsIsShownAndKeepsTheText) {
    const QString text = QString(30, QLatin1Char('a')) + QStringLiteral("\nab\n");
    const QList<RowClass> rows = {pcre(QStringLiteral("(a+)+\\n?[cd]"), QStringLiteral("x")),
                                  pcre(QStringLiteral("b\\n"), QStringLiteral("B"))};
    const std::optional<TextEdits> made = runUserSetEdits(Installed<FormattingServices>::get(), text, rows);
    ASSERT_TRUE(made);
    EXPECT_EQ(applied(text, *made), QString(30, QLatin1Char('a')) + QStringLiteral("\naB"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().message, QStringLiteral("The search took too long."));
}
