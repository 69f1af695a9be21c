// The set sheets' rules without windows: taken names and proposals by mode, the rename test, the
// managing list's "Untitled", emptiness and reselection rules, and new sets' unique ids.
#include "formatsheets/SetNames.h"

#include "shared/NameRules.h"

#include <gtest/gtest.h>

namespace {

// Builds a bare set holding only a name and an id, the id empty unless one is given.
Formatting::SetPtr named(const QString& name, const QString& id = {}) {
    auto set = std::make_shared<Formatting::SetClass>();
    set->setname = name;
    set->id = id;
    return set;
}

} // namespace

TEST(SetNames, ProposalsByModeCountNamesTakenWhateverTheirCase) {
    // A separator "-", an unnamed set and copies in other letter cases sit among the names. For
    // save-as from "A", "a copy" and "A COPY1" take "A Copy" and "A Copy1", so the proposal goes
    // on to "A Copy2".
    const QList<Formatting::SetPtr> sets = {named("A"),       named("-"), named("a copy"),
                                            named("A COPY1"), named("B"), named("")};
    struct Case {
        const char* what;
        int mode;
        int current;
        QString currentName;
        QString proposal;
    };
    // With no current set (-1), save-as puts the suffix after an empty name, giving " Copy".
    // Renaming the unnamed set at index 5 falls back to "Untitled", and New proposes nothing.
    const Case cases[] = {
        {"save as: copy and copy1 taken", SetNames::SaveAs, 0, "A", "A Copy2"},
        {"save as: free at once", SetNames::SaveAs, 4, "B", "B Copy"},
        {"save as without a set", SetNames::SaveAs, -1, "", " Copy"},
        {"rename: the own name", SetNames::Rename, 0, "A", "A"},
        {"rename an unnamed set", SetNames::Rename, 5, "", "Untitled"},
        {"new: nothing proposed", SetNames::New, 0, "A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList taken = SetNames::takenNames(sets, c.mode, c.current);
        EXPECT_EQ(SetNames::proposal(c.mode, c.currentName, taken, "Copy", "Untitled"), c.proposal);
    }
    // Renaming does not count the set's own name as taken; the other modes do.
    EXPECT_FALSE(SetNames::takenNames(sets, SetNames::Rename, 0).contains("A"));
    EXPECT_TRUE(SetNames::takenNames(sets, SetNames::SaveAs, 0).contains("A"));
    // With no current set, New returns as many names as there are sets, six here, with the
    // separator and the empty name counted.
    EXPECT_EQ(SetNames::takenNames(sets, SetNames::New, -1).size(), sets.size());
}

TEST(SetNames, TheNameCheckAndTheCleaning) {
    const QStringList taken = {"Alpha", "-"};
    using Check = NameRules::NameCheck;
    EXPECT_EQ(NameRules::checkName("", taken), Check::Empty);
    EXPECT_EQ(NameRules::checkName("-", taken), Check::Separator);
    // The taken test ignores letter case, so "ALPHA" clashes with "Alpha". A run of dashes such as
    // "--" is an ordinary free name, not a separator.
    EXPECT_EQ(NameRules::checkName("ALPHA", taken), Check::Taken);
    EXPECT_EQ(NameRules::checkName("--", taken), Check::Free);
    // Each pair is the typed text and the name saved. One leading dot is dropped, so "..x" keeps
    // one, and inner dots stay. Tab, CR, LF, U+2028 and U+0085 vanish, and e with a combining
    // acute becomes the single precomposed letter.
    const std::pair<QString, QString> cleaned[] = {
        {".x", "x"},
        {"..x", ".x"},
        {"a.b", "a.b"},
        {"\tTab\nLF\r", "TabLF"},
        {QStringLiteral("a\u2028b\u0085c"), "abc"},
        {QStringLiteral("e\u0301"), QStringLiteral("\u00e9")},
    };
    for (const auto& [typed, saved] : cleaned)
        EXPECT_EQ(NameRules::cleanName(typed), saved) << typed.toStdString();
    // Renaming compares the exact characters: a change of letter case is a change.
    EXPECT_FALSE(SetNames::renameChanges("Alpha", "Alpha"));
    EXPECT_TRUE(SetNames::renameChanges("Alpha", "alpha"));
}

TEST(SetNames, TheManagingListKeepsRealSetsAndReselectsPastSeparators) {
    struct Case {
        QStringList rows;
        bool untitled;
        bool empties;
        int marked;
        int selected;
    };
    // A lone "-" still needs the "Untitled" entry, but two separators do not, though both lists
    // are all separators; "--" and "" count as real rows. A marked separator (index 2 in -|A|-|B)
    // moves the selection back to A at 1. With nothing marked, the first row that is not "-" is
    // chosen (1 in -|--), or 0 when every row is a separator, and -1 when there are no rows.
    const Case cases[] = {
        {{}, true, true, -1, -1},
        {{"-"}, true, true, -1, 0},
        {{"-", "-"}, false, true, -1, 0},
        {{"--"}, false, false, -1, 0},
        {{""}, false, false, -1, 0},
        {{"-", "--"}, false, false, -1, 1},
        {{"-", "A", "-", "B"}, false, false, 3, 3},
        {{"-", "A", "-", "B"}, false, false, 2, 1},
        {{"A", "B"}, false, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.join('|').toStdString() + " marked " + std::to_string(c.marked));
        EXPECT_EQ(NameRules::needsDefaultEntry(c.rows), c.untitled);
        EXPECT_EQ(SetNames::onlySeparators(c.rows), c.empties);
        EXPECT_EQ(SetNames::indexToSelect(c.rows, c.marked), c.selected);
    }
}

TEST(SetNames, NewSetsWithinOneSecondGetDifferentIds) {
    // One stored set with a made id starts the list, and each new set is appended in turn. So all
    // three quick ids must differ, without regard to letter case, from that one and from each
    // other.
    QList<Formatting::SetPtr> known = {named("A", Formatting::makeSetID())};
    for (int i = 0; i < 3; ++i) {
        const Formatting::SetPtr set = SetNames::newSet("-", known);
        EXPECT_TRUE(set->arrRow.isEmpty());
        for (const Formatting::SetPtr& other : known)
            EXPECT_NE(set->id.toLower(), other->id.toLower());
        known.append(set);
    }
}
