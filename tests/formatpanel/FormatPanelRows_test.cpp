// The formatting panel's rows as data: captions, the comparison with the stored set, the rows a
// run takes, the user-set test, the recent-state file read by element position, and the kind keys
// of the kind menu.
#include "TestSupport.h"
#include "formatpanel/FormatPanelRows.h"
#include "formatting/FormattingFile.h"

#include <QFile>
#include <gtest/gtest.h>

using Formatting::RowClass;
using namespace FormatPanelRows;

namespace {

// Builds a row whose replace is always "r" and caseless always "0"; the default find "f" keeps the
// row non-empty, and the default use "1" makes it a ticked row.
RowClass row(const char* kind, const char* name = "", const char* find = "f", const char* use = "1",
             const char* note = "") {
    RowClass r;
    r.kind = QString::fromUtf8(kind);
    r.name = QString::fromUtf8(name);
    r.find = QString::fromUtf8(find);
    r.replace = QStringLiteral("r");
    r.caseless = QStringLiteral("0");
    r.note = QString::fromUtf8(note);
    r.use = QString::fromUtf8(use);
    return r;
}

// Turns a row into its list cells with a default-constructed SetNames, the one form every test in
// this file uses.
QStringList cells(const RowClass& r) {
    return cellsOfRow(r, SetNames());
}

} // namespace

// The caption is the row's name when it has one; otherwise it is the kind's caption, and it is
// empty for an unknown or empty kind. A UserSet row, whose kind matches in any letter case, names
// the set whose id equals its note, or says the set was deleted when no set has that id.
TEST(FormatPanelRows, CaptionsFollowNameKindAndTheSetARowRuns) {
    auto a = std::make_shared<Formatting::SetClass>();
    a->setname = QStringLiteral("Alpha");
    a->id = QStringLiteral("2020-01-01 00:00:01");
    // The one stored set gives the UserSet row with note "2020-01-01 00:00:01" a set to name; ALL
    // is cleared at the end so that later tests start without it.
    Formatting::ALL = {a};
    struct Case {
        RowClass r;
        const char16_t* caption;
    };
    const Case cases[] = {
        {row("non-RegEx", "mine"), u"mine"},
        {row("non-RegEx"), u"Find & Replace"},
        {row("MergeDuplicateRows"), u"Merge Duplicate Rows"},
        {row("no such kind"), u""},
        {row(""), u""},
        {row("UserSet", "named"), u"named"},
        {row("userset", "", "", "1", "2020-01-01 00:00:01"), u"\u2794 \u2794 Alpha"},
        {row("UserSet", "", "", "1", "1999-01-01 00:00:00"), u"\u2794 \u2794 User set deleted"},
    };
    for (const Case& c : cases) {
        const QStringList out = cells(c.r);
        EXPECT_EQ(out.value(0), QString::fromUtf16(c.caption)) << c.r.kind.toStdString();
        // The caption in cell 0 is only shown, so turning the cells back must give the very row
        // that went in.
        EXPECT_EQ(rowOfCells(out), c.r);
    }
    Formatting::ALL.clear();
}

TEST(FormatPanelRows, OnlyTheKindIgnoresLetterCaseInTheComparison) {
    const QList<RowClass> stored = {row("non-RegEx", "n", "abc"), row("EOL: DelWhite", "", "", "0")};
    struct Case {
        const char* what;
        QList<QStringList> list;
        bool same;
    };
    const QStringList first = cells(stored[0]);
    const QStringList second = cells(stored[1]);
    // A placeholder row has the kind "empty" and is ticked; the comparison skips such rows
    // wherever they stand.
    const QStringList placeholder = {"empty", "", "", "", "", "", "", "1"};
    // Cell 1 holds the kind, cell 3 the find text, cell 0 the caption and cell 7 the tick, so each
    // copy below changes exactly one field.
    QStringList kindCase = first;
    kindCase[1] = QStringLiteral("NON-regex");
    QStringList findCase = first;
    findCase[3] = QStringLiteral("ABC");
    QStringList captionOnly = first;
    captionOnly[0] = QStringLiteral("something else");
    QStringList ticked = second;
    ticked[7] = QStringLiteral("1");
    const Case cases[] = {
        {"equal", {first, second}, true},
        {"placeholders between", {placeholder, first, placeholder, second}, true},
        {"kind in other letter case", {kindCase, second}, true},
        {"find in other letter case", {findCase, second}, false},
        {"caption only", {captionOnly, second}, true},
        {"ticked", {first, ticked}, false},
        {"other order", {second, first}, false},
        {"a row fewer", {first}, false},
        {"a row more", {first, second, first}, false},
        {"empty list", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSameRows(c.list, stored), c.same) << c.what;
    // A list of placeholders alone equals an empty stored set, and two empty lists are equal,
    // while the empty list against two stored rows is not.
    EXPECT_TRUE(isSameRows({placeholder}, {}));
    EXPECT_TRUE(isSameRows({}, {}));
}

TEST(FormatPanelRows, ARunTakesTheTickedRowsThatHaveAKind) {
    const QList<QStringList> list = {cells(row("non-RegEx", "a")),
                                     {"empty", "", "", "", "", "", "", "1"},
                                     cells(row("EOL: DelWhite", "b")),
                                     cells(row("RegEx: PCRE", "c"))};
    // The flags are the ticks by list position: "b" is unticked, and the ticked placeholder is
    // left out because it has no real kind, so only "a" and "c" run, in list order.
    const QList<RowClass> taken = runRows(list, {true, true, false, true});
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[0].name, QStringLiteral("a"));
    EXPECT_EQ(taken[1].name, QStringLiteral("c"));
    // Counting rows with a kind ignores the ticks and drops only the placeholder: three of four.
    EXPECT_EQ(rowsWithKind(list).size(), 3);
}

// IsHaveUserset is true when the set at that index holds a row of kind UserSet in any letter case;
// an empty set and an index past the end both give false.
TEST(FormatPanelRows, TheUserSetTestReadsTheStoredRows) {
    auto plain = std::make_shared<Formatting::SetClass>();
    plain->arrRow = {row("non-RegEx")};
    auto nesting = std::make_shared<Formatting::SetClass>();
    nesting->arrRow = {row("non-RegEx"), row("usERSet")};
    Formatting::ALL = {plain, nesting, std::make_shared<Formatting::SetClass>()};
    EXPECT_FALSE(IsHaveUserset(0));
    EXPECT_TRUE(IsHaveUserset(1));
    EXPECT_FALSE(IsHaveUserset(2));
    EXPECT_FALSE(IsHaveUserset(3));
    Formatting::ALL.clear();
}

// The reader takes the first element under the root as the set and that element's child elements
// as rows, whatever their names. Comments, text and every later sibling, such as the second set
// here, are skipped.
TEST(FormatPanelRows, TheRecentFileIsReadByElementPosition) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool read;
        QString id;
        QStringList kinds;
    };
    const Case cases[] = {
        {"comments, texts and other names around the elements",
         "<?xml version=\"1.0\"?><!-- before --><Formatting>\n  <!-- c --><Other id=\"X1\">text"
         "<Row kind=\"non-RegEx\" name=\"&lt;#\xE2\x98\x93"
         "0009&gt;\"/>\n<!-- c --><Line kind=\"EOL: DelWhite\"/>"
         "</Other><Set id=\"X2\"><Row kind=\"MergeDuplicateRows\"/></Set></Formatting>",
         true,
         "X1",
         {"non-RegEx", "EOL: DelWhite"}},
        {"no file", {}, false, {}, {}},
        {"zero bytes", "", false, {}, {}},
        {"a root without a set", "<Formatting/>", false, {}, {}},
        {"a set without rows", "<Formatting><Set id=\"X\">  </Set></Formatting>", false, {}, {}},
    };
    tovtest::RecordingAlertSink alerts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before each case so that the case with null bytes really finds no
        // file.
        QFile::remove(Formatting::getRecentFormattingFile());
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(tovtest::writeFile(Formatting::getRecentFormattingFile(), c.bytes));
        }
        // A missing file, an empty file, a root without a set and a set without rows each give no
        // state at all, rather than a state with no rows.
        const std::optional<RecentState> state = readRecentState(tovtest::installedAlerts());
        ASSERT_EQ(state.has_value(), c.read);
        if (!state) continue;
        EXPECT_EQ(state->id, c.id);
        QStringList kinds;
        for (const RowClass& r : state->rows)
            kinds << r.kind;
        EXPECT_EQ(kinds, c.kinds);
        // Only the first case gets this far; its escaped name attribute must come back as a single
        // tab.
        EXPECT_EQ(state->rows[0].name, QStringLiteral("\t")); // the escape is undone
    }
    // None of the unreadable cases, not even the missing file, alerts the user.
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(FormatPanelRows, EveryKindOfTheKindMenuIsAKnownKey) {
    QStringList keys;
    for (const Formatting::RowKind& kind : Formatting::rowKinds())
        keys << QString::fromLatin1(kind.key);
    int offered = 0;
    // Scanning from 0 to 32 takes in one tag past each end of the menu, so tags outside the menu
    // must also give null.
    for (int tag = 0; tag <= 32; ++tag) {
        const char* key = kindOfTag(tag);
        if (!key) continue;
        ++offered;
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
    }
    EXPECT_EQ(offered, 29); // tags 2 to 31 without 7
    EXPECT_EQ(kindOfTag(1), nullptr);
    EXPECT_EQ(kindOfTag(7), nullptr);
}
