// The import of the previous version's ".vornset" files, as real files in the old folder under the
// test's HOME, with a stand-in for the formatting panel.
#include "TestSupport.h"
#include "formatting/FormattingFile.h"
#include "formatting/OldUserSet.h"
#include "shared/DateTimeID.h"
#include "shared/Localization.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Formatting;
using namespace forOldUserSet;

namespace {

// What the formatting panel is asked to do: the items appended to its set pop-up menu.
class FakePanel : public ImportTarget {
public:
    // Each call is recorded in order, so names[i] and tags[i] belong to the same pop-up menu item.
    // The import tests compare them with the entries of ALL that follow the user's existing sets.
    void appendSetItem(const QString& name, const QList<RowClass>& rows) override {
        names << name;
        tags << rows;
    }
    // Returns the address of the member window, so a test can check that the completion alert was
    // parented to this panel.
    QObject* alertParent() override { return &window; }

    QStringList names;
    QList<QList<RowClass>> tags;
    QObject window;
};

// Builds an expected row with all seven fields set. The kind, caseless and use values come from
// Latin-1 literals, and the arguments run in the order kind, find, replace, caseless, note, name,
// use.
RowClass row(const char* kind, const QString& find, const QString& replace, const char* caseless,
             const QString& note, const QString& name, const char* use) {
    RowClass r;
    r.kind = QString::fromLatin1(kind);
    r.find = find;
    r.replace = replace;
    r.caseless = QString::fromLatin1(caseless);
    r.note = note;
    r.name = name;
    r.use = QString::fromLatin1(use);
    return r;
}

class OldUserSet : public ::testing::Test {
protected:
    // Each test starts with no old folder, no saved formatting file and an empty ALL. The
    // interface language is set to English so that alert texts can be compared with English
    // strings.
    void SetUp() override {
        QDir(oldUserSetFolder()).removeRecursively();
        QFile::remove(getFormattingFile());
        ALL.clear();
        Localization::setInterfaceLanguage(QStringLiteral("en"));
    }
    // Removes the folder and clears ALL again, so sets written or read by one test cannot reach
    // the next.
    void TearDown() override {
        QDir(oldUserSetFolder()).removeRecursively();
        Localization::setInterfaceLanguage(QString());
        ALL.clear();
    }
    // Creates the old folder if needed, writes the bytes under the given name and returns the full
    // path. A failed write is only an EXPECT, so the test goes on and fails at its later checks.
    static QString put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(oldUserSetFolder());
        const QString path = oldUserSetFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(tovtest::writeFile(path, bytes));
        return path;
    }
    // Holds the alerts raised by the import calls; the tests read the count and content from
    // alerts.alerts.
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(OldUserSet, TheOldFolderLiesBesideTheProgramsOwnUnderQuimbrel) {
    EXPECT_EQ(oldUserSetFolder(), tovtest::dataHome() + QStringLiteral("/quimbrel/トヴァレル"));
}

// With no folder and with an empty folder, ImportOldUserSet returns -1 and isHaveOldUserSet is
// false.
TEST_F(OldUserSet, NothingHappensWithoutOldSetFiles) {
    FakePanel panel;
    EXPECT_FALSE(isHaveOldUserSet()); // no folder at all
    EXPECT_EQ(ImportOldUserSet(tovtest::installedAlerts(), &panel), -1);

    QDir().mkpath(oldUserSetFolder()); // an empty folder
    EXPECT_FALSE(isHaveOldUserSet());
    EXPECT_EQ(ImportOldUserSet(tovtest::installedAlerts(), &panel), -1);

    put(QStringLiteral("notes.txt"), "x\n"); // only files of other types
    put(QStringLiteral("vornset"), "x\n");
    EXPECT_FALSE(isHaveOldUserSet());
    // The extension matches without regard to letter case, but a file named just "vornset" does
    // not count.
    put(QStringLiteral("Tidy.VornSet"), "Tidy\n");
    EXPECT_TRUE(isHaveOldUserSet());

    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_TRUE(panel.names.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(getFormattingFile()));
}

// Codes that differ only in letter case map to the same kind. An empty code, an unknown one such
// as "alfaC7" and one with a trailing space all map to an empty kind.
TEST_F(OldUserSet, KindCodesIgnoreLetterCase) {
    const struct {
        const char* code;
        const char* kind;
    } cases[] = {{"frUSER", "non-RegEx"},
                 {"FRREGEX", "RegEx: PCRE"},
                 {"uniC", "CheckupWarningChar"},
                 {"gyotb", "BOL: RepWhiteWithFullOne"},
                 {"alfaC6", "Alphabet: Rep6CharWithFull"},
                 {"numD", "Digit: RepOnlyTwoWithProp"},
                 {"uniq", "MergeDuplicateRows"},
                 {"UserSet", "UserSet"},
                 {"", ""},
                 {"alfaC7", ""},
                 {"frUSER ", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(kindOLDtoNEW(QString::fromLatin1(c.code)), QString::fromLatin1(c.kind)) << c.code;
}

// Traced: the first line gives the set name. In non-RegEx rows, an escaped \t becomes a tab but \T
// is kept. A fourth field of "caseless" in any letter case gives caseless "1", while "case" gives
// "0". A single space in the seventh field gives use "0", but an empty one still gives "1". An
// unknown code and an empty line are dropped. For userset, the second field goes to note. Fields
// past the seventh are ignored.
TEST_F(OldUserSet, LinesBecomeRowsByTheFieldTable) {
    const QByteArray file =
        "Tidy \xe2\x80\x94 1\r\n"
        "frUSER\ta\\tb\tc\\td\r"                               // three fields, Windows and old Mac breaks
        "frRegEx\ta\\tb\tc\\Td\tCASELESS\n"                    // PCRE keeps the backslash
        "FRUSER\tx\\Ty\t\tcaseless\tn\\to\xd6\x8fp\tMine\t \n" // note escapes; a blank disables
        "bogus\tdropped\n"
        "\n"
        "userset\tOther\tr\tCaseLess\tignored\tNest\n"
        "gyoMA\t\t\tcase\t\t\t\textra\tfields";
    const std::optional<SetClass> set = ReadOldUserset(put(QStringLiteral("Tidy.vornset"), file));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->setname, QStringLiteral("Tidy — 1"));
    // Reading alone gives no id; ids are only given by the import.
    EXPECT_TRUE(set->id.isEmpty());
    const QList<RowClass> expected = {
        row("non-RegEx", "a\tb", "c\td", "0", "", "", "1"),
        row("RegEx: PCRE", "a\\tb", "c\\Td", "1", "", "", "1"),
        row("non-RegEx", "x\\Ty", "", "1", "n\to\np", "Mine", "0"),
        row("UserSet", "", "r", "1", "Other", "Nest", "1"),
        row("EOL: DelWhite", "", "", "0", "", "", "1"),
    };
    EXPECT_EQ(set->arrRow, expected);

    // A file of one line without a line break still gives a set, with that name and no rows.
    const std::optional<SetClass> oneLine = ReadOldUserset(put(QStringLiteral("One.vornset"), "Only a name"));
    ASSERT_TRUE(oneLine);
    EXPECT_EQ(oneLine->setname, QStringLiteral("Only a name"));
    EXPECT_TRUE(oneLine->arrRow.isEmpty());
}

// An empty file, a file that is not valid UTF-8, a missing path and a folder with the set
// extension each give no set.
TEST_F(OldUserSet, FilesThatDoNotReadAsTextGiveNoSet) {
    EXPECT_FALSE(ReadOldUserset(put(QStringLiteral("Empty.vornset"), "")));
    EXPECT_FALSE(ReadOldUserset(put(QStringLiteral("Latin1.vornset"), "Caf\xe9\nfrUSER\ta\tb")));
    EXPECT_FALSE(ReadOldUserset(oldUserSetFolder() + QStringLiteral("/Missing.vornset")));
    ASSERT_TRUE(QDir().mkpath(oldUserSetFolder() + QStringLiteral("/Folder.vornset")));
    EXPECT_FALSE(ReadOldUserset(oldUserSetFolder() + QStringLiteral("/Folder.vornset")));
}

TEST_F(OldUserSet, ImportAppendsTheSetsInNameOrderBehindASeparator) {
    // A set of the user's own that already has the id this second would give.
    auto mine = std::make_shared<SetClass>();
    mine->setname = QStringLiteral("Mine");
    mine->id = DateTimeID::now();
    ALL << mine;

    put(QStringLiteral("Set 10.vornset"), "Ten\nuserset\tTWO\n");
    put(QStringLiteral("set 2.VORNSET"), "Two\nuserset\tmissing\nuserset\tten\n");
    put(QStringLiteral("Set 3.vornset"), "two\nfrUSER\ta\tb\n"); // the same name as set 2's, listed later
    put(QStringLiteral("Set 4.vornset"), "");                    // empty: no set
    put(QStringLiteral("Set 5.vornset"), "Bad\xff\n");           // not UTF-8: skipped
    QDir().mkpath(oldUserSetFolder() + QStringLiteral("/Set 6.vornset")); // a folder: skipped
    put(QStringLiteral("Set 7.txt"), "Other\n");

    FakePanel panel;
    // Three sets are imported: sets 4, 5 and 6 are skipped, and set 7 has another extension.
    EXPECT_EQ(ImportOldUserSet(tovtest::installedAlerts(), &panel), 3);

    const QStringList expectedNames = {"-", "Two", "two", "Ten"}; // Finder order: 2, 3, 10
    EXPECT_EQ(panel.names, expectedNames);
    // ALL holds the user's own set, then the separator, then the three imported sets.
    ASSERT_EQ(ALL.size(), 5);
    EXPECT_EQ(ALL[0], mine);
    QStringList names;
    QStringList ids;
    for (const SetPtr& set : std::as_const(ALL)) {
        names << set->setname;
        ids << set->id.toLower();
    }
    EXPECT_EQ(names.mid(1), expectedNames);
    // The separator has no id and no rows, so it is dropped from ids.
    EXPECT_TRUE(ALL[1]->id.isEmpty());
    EXPECT_TRUE(ALL[1]->arrRow.isEmpty());
    ids.removeAt(1);
    // The four remaining ids must all differ. This shows that the imported sets do not reuse the
    // id of "Mine", which was made in the same second.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 4) << ids.join(QLatin1Char(',')).toStdString();
    const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    for (const QString& id : std::as_const(ids))
        EXPECT_TRUE(dateTime.match(id).hasMatch()) << id.toStdString();

    // References resolve among the imported sets only, the first listed of equal names winning.
    const SetPtr two = ALL[2], twoAgain = ALL[3], ten = ALL[4];
    // "TWO" in set 10 resolves to "Two" without regard to letter case, not to the later "two".
    // "missing" has no match and stays as text.
    EXPECT_EQ(ten->arrRow[0].note, two->id);
    EXPECT_EQ(two->arrRow[0].note, QStringLiteral("missing"));
    EXPECT_EQ(two->arrRow[1].note, ten->id);
    // The rows given to the panel are the resolved ones, matching ALL from the separator on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.tags[i], ALL[i + 1]->arrRow) << i;

    // Formatting.xml holds every set.
    ALL.clear();
    ReadFormattingXML(tovtest::installedAlerts());
    ASSERT_EQ(ALL.size(), 5);
    EXPECT_EQ(ALL[4]->id, ten->id);
    EXPECT_EQ(ALL[4]->arrRow[0].note, two->id);

    // One Caution alert reports the count of imported sets and is parented to the panel's window.
    ASSERT_EQ(alerts.alerts.size(), 1);
    const Other::AlertRequest& alert = alerts.alerts[0];
    EXPECT_EQ(alert.icon, Other::AlertIcon::Caution);
    EXPECT_EQ(alert.message, QStringLiteral("The import of the old tovarel user set is completed."));
    EXPECT_EQ(alert.explanation, QStringLiteral("3 user sets have been imported."));
    EXPECT_EQ(alert.parent, &panel.window);
}

TEST_F(OldUserSet, ASecondImportAddsTheSetsAgainWithNewIdsInJapanese) {
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    put(QStringLiteral("A.vornset"), "A\nuserset\tA\n");
    FakePanel panel;
    // Each import appends its own separator and a new copy, so the second call also returns 1.
    EXPECT_EQ(ImportOldUserSet(tovtest::installedAlerts(), &panel), 1);
    EXPECT_EQ(ImportOldUserSet(tovtest::installedAlerts(), &panel), 1);
    const QStringList expectedNames = {"-", "A", "-", "A"};
    EXPECT_EQ(panel.names, expectedNames);
    ASSERT_EQ(ALL.size(), 4);
    EXPECT_NE(ALL[1]->id.toLower(), ALL[3]->id.toLower());
    // Each set refers to itself by name, and each copy resolves to its own id, so references
    // resolve only among the sets of the same import.
    EXPECT_EQ(ALL[1]->arrRow[0].note, ALL[1]->id); // each import resolves to its own copy
    EXPECT_EQ(ALL[3]->arrRow[0].note, ALL[3]->id);
    ASSERT_EQ(alerts.alerts.size(), 2);
    // The Japanese language was set before both imports, so the alert comes in Japanese.
    EXPECT_EQ(alerts.alerts[1].message, QStringLiteral("旧トヴァレルの整形セットを読み込みました。"));
    EXPECT_EQ(alerts.alerts[1].explanation, QStringLiteral("1 個の整形セットが取り込まれました。"));
}
