// The Open Recent rules on real files: newest first, one entry per file, gone and trashed files
// dropped, clearing, and what choosing an entry does, with the Trash alert in both languages.
#include "TestSupport.h"
#include "app/OpenRecentList.h"
#include "shared/Localization.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Writes the one byte "x" so the file exists and can give an alias. A failed write is only an
// EXPECT, so the test goes on and the later adds are the ones that fail.
QString makeFile(const QString& folder, const QString& name) {
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(tovtest::writeFile(path, "x"));
    return path;
}

// Goes through menuEntries, so this gives what the menu would show: the list's order, newest
// first, without entries that no longer resolve.
QStringList titles(const QList<AliasString>& list) {
    QStringList out;
    for (const OpenRecent::RecentEntry& e : OpenRecent::menuEntries(list))
        out.append(e.title);
    return out;
}

// The Trash's files folder under the test data home; the tests below treat a file here as trashed.
QString trashFolder() {
    return tovtest::dataHome() + QStringLiteral("/Trash/files");
}

} // namespace

// Adding a again moves its entry to the front instead of adding a second one: after a, b, a the
// list is [a, b], 2 entries.
TEST(OpenRecentList, NewestFirstAndOneEntryPerFile) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString a = makeFile(folder, QStringLiteral("a.txt"));
    const QString b = makeFile(folder, QStringLiteral("b.txt"));
    QList<AliasString> list;
    EXPECT_TRUE(OpenRecent::addFile(a, list));
    EXPECT_TRUE(OpenRecent::addFile(b, list));
    EXPECT_TRUE(OpenRecent::addFile(a, list));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    const QList<OpenRecent::RecentEntry> entries = OpenRecent::menuEntries(list);
    EXPECT_EQ(entries[0].path, a);
    EXPECT_EQ(entries[1].path, b);

    // The same file under another name (symbolic link, hard link) is that file.
    const QString symlink = folder + QStringLiteral("/link-to-b");
    // The symbolic link's entry replaces b's and is titled "b.txt", the name of the file it points
    // to, not "link-to-b".
    ASSERT_TRUE(QFile::link(b, symlink));
    EXPECT_TRUE(OpenRecent::addFile(symlink, list));
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
    const QString hard = folder + QStringLiteral("/hard-a.txt");
    // POSIX link() makes a hard link and returns 0 on success. The entry for the new name then
    // replaces a's, titled with the name given last, "hard-a.txt".
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(OpenRecent::addFile(hard, list));
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("hard-a.txt"), QStringLiteral("b.txt")}));

    // Names that differ only in letter case are different files here.
    const QString upper = makeFile(folder, QStringLiteral("B.txt"));
    EXPECT_TRUE(OpenRecent::addFile(upper, list));
    // Three entries now: B.txt, hard-a.txt and b.txt.
    EXPECT_EQ(list.size(), 3);
}

TEST(OpenRecentList, GoneAndTrashedFilesDropOut) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString kept = makeFile(folder, QStringLiteral("kept.txt"));
    const QString deleted = makeFile(folder, QStringLiteral("deleted.txt"));
    const QString trashed = makeFile(folder, QStringLiteral("trashed.txt"));
    // A file in a folder named ".Trash" inside the test folder; pruning below drops it as well as
    // the one moved to the real Trash.
    const QString dotTrash = makeFile(folder + QStringLiteral("/.Trash"), QStringLiteral("old.txt"));
    QList<AliasString> list;
    for (const QString& path : {kept, deleted, trashed, dotTrash})
        ASSERT_TRUE(OpenRecent::addFile(path, list));
    ASSERT_EQ(list.size(), 4); // a file in the Trash is still added when it is the one given

    // One file deleted and one moved into the Trash's files folder; the list itself is not touched
    // yet.
    ASSERT_TRUE(QFile::remove(deleted));
    ASSERT_TRUE(QDir().mkpath(trashFolder()));
    ASSERT_TRUE(QFile::rename(trashed, trashFolder() + QStringLiteral("/trashed.txt")));
    // Until the next rebuild the menu just leaves out what no longer resolves.
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("old.txt"), QStringLiteral("kept.txt")}));

    // Pruning drops the deleted file, the trashed one and the one under ".Trash": 4 entries become
    // 1.
    OpenRecent::pruneList(list);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("kept.txt")});

    // Adding prunes too.
    const QString other = makeFile(folder, QStringLiteral("other.txt"));
    // kept is deleted before other is added, so the add's pruning leaves only other.
    ASSERT_TRUE(QFile::remove(kept));
    EXPECT_TRUE(OpenRecent::addFile(other, list));
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("other.txt")});

    // A path that gives no alias is not listed; the list is still pruned.
    ASSERT_TRUE(QFile::remove(other));
    // The missing file gives no alias, so addFile returns false, but other (removed just before)
    // is still pruned, leaving the list empty.
    EXPECT_FALSE(OpenRecent::addFile(folder + QStringLiteral("/missing.txt"), list));
    EXPECT_TRUE(list.isEmpty());
}

// Only addFile merges entries for the same file; pruneList keeps [a, b, a] as it is: 3 entries,
// same order.
TEST(OpenRecentList, PruningAloneKeepsDuplicatesAndOrder) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString a = makeFile(folder, QStringLiteral("a.txt"));
    const QString b = makeFile(folder, QStringLiteral("b.txt"));
    const AliasString aliasA = forAliasConvert::toAliasString(a);
    // As the stored list may hold it: the same file twice.
    QList<AliasString> list{aliasA, forAliasConvert::toAliasString(b), aliasA};
    OpenRecent::pruneList(list);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(titles(list),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
}

// The alias follows the file through a rename in the same folder, so the entry stays and takes the
// new name.
TEST(OpenRecentList, RenamedFileKeepsItsEntryUnderItsNewName) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString before = makeFile(folder, QStringLiteral("before.txt"));
    QList<AliasString> list;
    ASSERT_TRUE(OpenRecent::addFile(before, list));
    ASSERT_TRUE(QFile::rename(before, folder + QStringLiteral("/after.txt")));
    OpenRecent::pruneList(list);
    EXPECT_EQ(titles(list), QStringList{QStringLiteral("after.txt")});
}

// Forty adds give forty entries, none dropped for length; the last one added, f39, comes first.
TEST(OpenRecentList, NoCapAndClearing) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    QList<AliasString> list;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(OpenRecent::addFile(makeFile(folder, QStringLiteral("f%1.txt").arg(i)), list));
    EXPECT_EQ(list.size(), 40);
    EXPECT_EQ(OpenRecent::menuEntries(list).first().title, QStringLiteral("f39.txt"));

    OpenRecent::clearList(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(OpenRecent::menuEntries(list).isEmpty());

    // The defaults act on the application's own list.
    OpenRecent::arrOpenRecentFile.clear();
    ASSERT_TRUE(OpenRecent::addFile(makeFile(folder, QStringLiteral("g.txt"))));
    EXPECT_EQ(OpenRecent::menuEntries().size(), 1);
    OpenRecent::clearList();
    EXPECT_TRUE(OpenRecent::arrOpenRecentFile.isEmpty());
}

TEST(OpenRecentList, ChoosingAnEntry) {
    // Collects the alerts raised while it lives instead of showing them.
    tovtest::RecordingAlertSink sink;
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString plain = makeFile(folder, QStringLiteral("plain.txt"));
    // The curly quotes in the name check that the alert puts the name in as it is.
    const QString trashed = makeFile(trashFolder(), QStringLiteral("gone “x”.txt"));
    using OpenRecent::Choice;
    // The English alert texts are expected at 166.
    Localization::setInterfaceLanguage(QStringLiteral("en"));

    EXPECT_EQ(OpenRecent::chooseEntry(plain, false), Choice::Open);
    EXPECT_EQ(OpenRecent::chooseEntry(plain, true), Choice::Reveal);
    // With the modifier the answer is Reveal even for a trashed file, and no alert is raised.
    EXPECT_EQ(OpenRecent::chooseEntry(trashed, true), Choice::Reveal); // the modifier comes first
    // A missing file and an empty path both give Nothing, with no alert.
    EXPECT_EQ(OpenRecent::chooseEntry(folder + QStringLiteral("/missing.txt"), false), Choice::Nothing);
    EXPECT_EQ(OpenRecent::chooseEntry(QString(), false), Choice::Nothing);
    EXPECT_TRUE(sink.alerts.isEmpty());

    // Each InTrash choice raises one alert, so the two calls, in English then Japanese, give
    // exactly two.
    EXPECT_EQ(OpenRecent::chooseEntry(trashed, false), Choice::InTrash);
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    EXPECT_EQ(OpenRecent::chooseEntry(trashed, false), Choice::InTrash);
    ASSERT_EQ(sink.alerts.size(), 2);
    // Both alerts have the caution icon, no parent window and only the default button.
    for (const Other::AlertRequest& r : sink.alerts) {
        EXPECT_EQ(r.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(r.parent, nullptr);
        EXPECT_FALSE(r.showCancel);
        EXPECT_FALSE(r.showAlternate);
    }
    EXPECT_EQ(sink.alerts[0].message, QStringLiteral("There are the document “gone “x”.txt” in Trash."));
    EXPECT_EQ(sink.alerts[0].explanation, QStringLiteral("Move to the outside of Trash."));
    // The Japanese message, with the two spaces after 書類, is compared exactly.
    EXPECT_EQ(sink.alerts[1].message, QStringLiteral("書類  “gone “x”.txt” はゴミ箱にあるので開けません。"));
    EXPECT_EQ(sink.alerts[1].explanation, QStringLiteral("ゴミ箱から出してください。"));
}
