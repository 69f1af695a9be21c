// The stock and its file as real files under the test's HOME: the shipped default in place of a
// missing file (never written back), zero bytes as the empty stock, elements read by position,
// the escape and the attribute encoding read back, saving and deleting, and the comparison of the
// stock window's list with the stock.
#include "TestSupport.h"
#include "find/Stock.h"
#include "shared/ResourcesFolder.h"
#include "shared/UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using Formatting::RowClass;
using namespace Stock;

namespace {

// Between them, the three items use both caseless values, an empty note, an empty replace, a third
// kind and use "0", so the read-back comparison covers every field.
const QByteArray kThreeItems =
    "<?xml version=\"1.0\"?>\n<stock>"
    "<Row kind=\"non-RegEx\" name=\"A\" find=\"a\" replace=\"b\" caseless=\"1\" "
    "note=\"n\" use=\"1\"/>"
    "<Row kind=\"RegEx: PCRE\" name=\"B\" find=\"x+\" replace=\"y\" caseless=\"0\" "
    "note=\"\" use=\"1\"/>"
    "<Row kind=\"RegEx: Perl\" name=\"C\" find=\"s/a/b/g\" replace=\"\" "
    "caseless=\"0\" note=\"\" use=\"0\"/></stock>";

// The defaults are the values the tests usually want: caseless "0", an empty note, use "1". The
// reading tests pass "" explicitly where an attribute is missing, because a missing attribute
// reads as empty, not as these defaults.
RowClass item(const char* kind, const char* name, const char* find, const char* replace = "",
              const char* caseless = "0", const char* note = "", const char* use = "1") {
    RowClass row;
    row.kind = QString::fromUtf8(kind);
    row.name = QString::fromUtf8(name);
    row.find = QString::fromUtf8(find);
    row.replace = QString::fromUtf8(replace);
    row.caseless = QString::fromUtf8(caseless);
    row.note = QString::fromUtf8(note);
    row.use = QString::fromUtf8(use);
    return row;
}

// cellsOfItem turns each item into the cells of a stock-window row. saveStockList takes such rows,
// so this is the path from items to what is saved or compared.
QList<QStringList> listOf(const QList<RowClass>& items) {
    QList<QStringList> rows;
    for (const RowClass& row : items)
        rows.append(cellsOfItem(row));
    return rows;
}

// A row as the + button adds it: a caption and no kind.
QStringList blankRow() {
    // Eight cells: the caption, six empty fields (kind among them) and "1" last. An empty kind
    // makes it no item: it is neither saved nor counted by the comparison.
    return {QStringLiteral("empty"), {}, {}, {}, {}, {}, {}, QStringLiteral("1")};
}

// A Resources folder of the test's own, with DefaultStock.xml when `defaults` is given, and no
// user file.
class StockFile : public ::testing::Test {
protected:
    // Each call makes a fresh folder, so a later call replaces whatever the previous folder held.
    // An ASSERT in this void helper returns only from the helper, not from the test.
    void useDefaults(const QByteArray* defaults) {
        const QString resources = tovtest::freshFolder(QStringLiteral("stock-resources"));
        if (defaults) {
            ASSERT_TRUE(tovtest::writeFile(resources + QStringLiteral("/DefaultStock.xml"), *defaults));
        }
        Bundle::setResourcesFolder(resources);
    }
    // Every test starts with no user file and a resources folder without DefaultStock.xml, so a
    // read gives an empty stock unless the test provides defaults.
    void SetUp() override {
        QFile::remove(getStocktFile());
        useDefaults(nullptr);
    }
    // Points back at the shared test resources for later tests and empties the global stock; the
    // next SetUp removes any user file.
    void TearDown() override {
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
        ALL.clear();
    }
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(StockFile, TheDefaultIsReadWhileTheUserHasNoFileAndIsNeverWrittenBack) {
    // The stock starts non-empty, so an empty result proves the read cleared ALL instead of
    // leaving it untouched.
    ALL = {item("non-RegEx", "old", "o")};
    ReadStockFile(tovtest::installedAlerts()); // neither file: the stock is empty
    EXPECT_TRUE(ALL.isEmpty());

    useDefaults(&kThreeItems);
    ReadStockFile(tovtest::installedAlerts());
    const QList<RowClass> expected = {item("non-RegEx", "A", "a", "b", "1", "n"),
                                      item("RegEx: PCRE", "B", "x+", "y"),
                                      item("RegEx: Perl", "C", "s/a/b/g", "", "0", "", "0")};
    EXPECT_EQ(ALL, expected);
    // Reading the default must not create the user's file; if it did, a later change to the
    // default would never be seen.
    EXPECT_FALSE(QFile::exists(getStocktFile()));

    // The user's own file wins over the default once it exists.
    ASSERT_TRUE(saveStockList(tovtest::installedAlerts(), listOf({item("non-RegEx", "mine", "m")})));
    // ALL is cleared before the read, so the check proves the item comes from the file and not
    // from what saveStockList left in ALL.
    ALL.clear();
    ReadStockFile(tovtest::installedAlerts());
    EXPECT_EQ(ALL, QList<RowClass>{item("non-RegEx", "mine", "m")});
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockFile, WhatAFileHoldsIsReadByPosition) {
    struct Case {
        const char* what;
        QByteArray usersFile;
        QList<RowClass> expected;
    };
    const Case cases[] = {
        {"zero bytes: empty, the default is not taken", "", {}},
        {"a root without children", "<stock/>", {}},
        {"no root name is tested, no element name either, a missing attribute is empty",
         "<?xml version=\"1.0\"?><anything><Item kind=\"non-RegEx\" name=\"n\" find=\"f\"/>"
         "<Row/></anything>",
         {item("non-RegEx", "n", "f", "", "", "", ""), item("", "", "", "", "", "", "")}},
        {"comments and white space between the items",
         "<stock>\n  <!-- mine -->\n  <Row kind=\"UserSet\" note=\"id\"/>\n</stock>\n",
         {item("UserSet", "", "", "", "", "id", "")}},
    };
    // The default is in place, so the zero-byte case shows that an existing but empty user file
    // still wins over it.
    useDefaults(&kThreeItems);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same user file, and each read replaces ALL, so no case sees the
        // previous case's items.
        ASSERT_TRUE(tovtest::writeFile(getStocktFile(), c.usersFile));
        ReadStockFile(tovtest::installedAlerts());
        EXPECT_EQ(ALL, c.expected);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockFile, AFileThatDoesNotParseIsReportedAndSetAsideBeforeTheNextSave) {
    useDefaults(&kThreeItems);
    // The file stops in the middle of an element, so the XML reader fails.
    ASSERT_TRUE(tovtest::writeFile(getStocktFile(), "<stock><Row kind=\"non-RegEx\""));
    ReadStockFile(tovtest::installedAlerts());
    // An unparsable file gives an empty stock, not the default, and exactly one alert starting
    // "XML error: ".
    EXPECT_TRUE(ALL.isEmpty());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));

    // The save moves the unreadable file aside under a "Stock.xml.unreadable-" name before it
    // writes. Exactly one such file must exist, holding the original bytes.
    ASSERT_TRUE(saveStockList(tovtest::installedAlerts(), listOf({item("non-RegEx", "new", "n")})));
    const QStringList kept = QDir(QFileInfo(getStocktFile()).path())
                                 .entryList({QStringLiteral("Stock.xml.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(tovtest::readFile(QFileInfo(getStocktFile()).path() + u'/' + kept[0]),
              QByteArray("<stock><Row kind=\"non-RegEx\""));
}

TEST_F(StockFile, ItemsAreWrittenAsBuiltAndReadBackUnchanged) {
    // U+0001 goes through the row escape, TAB, LF and CR through the attribute encoding; a surrogate
    // pair, U+2028 and a typed marker look-alike must come back as they were.
    const RowClass special =
        item("RegEx: PCRE", "n\u2028m", "a\u0001b\tc\nd\re\U0001F600", "<#\u2613zz>", "1", "\u0085", "1");
    // The second item has an empty name but a kind, so it still counts as an item. The blank row
    // added on the next line is dropped on save.
    const QList<RowClass> items = {special, item("non-RegEx", "", "x")};
    ASSERT_TRUE(saveStockList(tovtest::installedAlerts(), listOf(items) + QList<QStringList>{blankRow()}));
    // saveStockList rebuilds ALL from the list without the blank row, so ALL matches the two items
    // even before any read.
    EXPECT_EQ(ALL, items);
    const QByteArray bytes = tovtest::readFile(getStocktFile());
    // The expected bytes show U+0001, U+2028 and U+0085 in the row escape, and TAB, LF and CR as
    // numeric references. The replace text only looks like an escape, since its tail is not hex,
    // and must read back literally.
    EXPECT_TRUE(bytes.contains("<stock><Row kind=\"RegEx: PCRE\" name=\"n&lt;#\xE2\x98\x93"
                               "2028&gt;m\" find=\"a&lt;#\xE2\x98\x93"
                               "0001&gt;b&#9;c&#10;d&#13;e\xF0\x9F\x98\x80\" "
                               "replace=\"&lt;#\xE2\x98\x93zz&gt;\" caseless=\"1\" note=\"&lt;#\xE2\x98\x93"
                               "0085&gt;\" use=\"1\"/><Row kind=\"non-RegEx\" name=\"\" find=\"x\" "
                               "replace=\"\" caseless=\"0\" note=\"\" use=\"1\"/></stock>"))
        << bytes.constData();
    // ALL is cleared so that the comparison below rests on the file alone.
    ALL.clear();
    ReadStockFile(tovtest::installedAlerts());
    EXPECT_EQ(ALL, items);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockFile, SavingAListWithoutItemsDeletesTheFileSoTheDefaultComesBack) {
    useDefaults(&kThreeItems);
    // There are two lists without items, an empty one and one of only blank rows, and each must
    // delete the file.
    const QList<QList<QStringList>> lists = {{}, {blankRow(), blankRow()}};
    for (const QList<QStringList>& list : lists) {
        ASSERT_TRUE(saveStockList(tovtest::installedAlerts(), listOf({item("non-RegEx", "mine", "m")})));
        ASSERT_TRUE(QFile::exists(getStocktFile()));
        // Deleting counts as success. ALL is then empty, and the next read takes the three default
        // items again.
        EXPECT_TRUE(saveStockList(tovtest::installedAlerts(), list));
        EXPECT_TRUE(ALL.isEmpty());
        EXPECT_FALSE(QFile::exists(getStocktFile()));
        ReadStockFile(tovtest::installedAlerts());
        EXPECT_EQ(ALL.size(), 3);
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockFile, AFailedWriteIsReportedWithTheStockAlreadyRebuilt) {
    // A folder where the file should be: the rename into place fails.
    ASSERT_TRUE(QDir().mkpath(getStocktFile() + QStringLiteral("/inside")));
    const QList<RowClass> items = {item("non-RegEx", "a", "a")};
    EXPECT_FALSE(saveStockList(tovtest::installedAlerts(), listOf(items)));
    // ALL is rebuilt from the list before the write, so even after the failure the stock equals
    // the list, and isSameStockList finds no difference.
    EXPECT_EQ(ALL, items);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("Save error: ")));
    EXPECT_TRUE(isSameStockList(listOf(items)));
    // Removes the folder so that later tests can write the file.
    QDir(getStocktFile()).removeRecursively();
}

// There is no fixture here; only ALL is touched, and it is cleared at the end.
TEST(StockList, TheListIsComparedWithTheStockItemByItem) {
    const RowClass a = item("non-RegEx", "A", "abc", "x", "1", "note", "1");
    const RowClass b = item("RegEx: PCRE", "B", "b+", "", "0", "", "1");
    RowClass aKindCase = a;
    aKindCase.kind = QStringLiteral("NON-REGEX");
    RowClass aFindCase = a;
    aFindCase.find = QStringLiteral("ABC");
    RowClass aNameCase = a;
    aNameCase.name = QStringLiteral("a");
    struct Case {
        const char* what;
        QList<RowClass> stock;
        QList<QStringList> list;
        bool same;
    };
    // Only the caption cell of the first row changes; every field stays the same.
    QList<QStringList> renamedCaption = listOf({a, b});
    renamedCaption[0][0] = QStringLiteral("another caption");
    // Together the cases show that the comparison skips blank rows and the caption and compares
    // kind without letter case. Every other field, name and find included, is compared exactly and
    // in order, and the item counts must match.
    const Case cases[] = {
        {"both empty", {}, {}, true},
        {"only blank rows against an empty stock", {}, {blankRow()}, true},
        {"the same items", {a, b}, listOf({a, b}), true},
        {"one blank row more", {a, b}, listOf({a}) + QList<QStringList>{blankRow()} + listOf({b}), true},
        {"a caption is no field", {a, b}, renamedCaption, true},
        {"a kind in other letter case", {a, b}, listOf({aKindCase, b}), true},
        {"a find text in other letter case", {a, b}, listOf({aFindCase, b}), false},
        {"a name in other letter case", {a, b}, listOf({aNameCase, b}), false},
        {"two items swapped", {a, b}, listOf({b, a}), false},
        {"one item less", {a, b}, listOf({a}), false},
        {"an item more", {a}, listOf({a, b}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ALL is set directly, with no file involved.
        ALL = c.stock;
        EXPECT_EQ(isSameStockList(c.list), c.same);
        EXPECT_EQ(ALL, c.stock); // comparing never changes the stock
    }
    ALL.clear();
}
