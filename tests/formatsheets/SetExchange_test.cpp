// The exchange file of one formatting set as real files under the test's HOME: what the written
// file looks like, texts that come back unchanged (or as U+FFFD where XML cannot hold them), the
// files an import takes or ignores, the imported id, and the proposed file name.
#include "TestSupport.h"
#include "formatsheets/SetExchange.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using Formatting::RowClass;
using Formatting::SetClass;
using Formatting::SetPtr;

namespace {

// Each test gets a freshly made folder named set-exchange. TearDown empties Formatting::ALL so the
// known sets one test installs cannot change the ids another test imports. Alerts raised through
// tovtest::installedAlerts() are expected to show up in alerts.alerts.
class SetExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { dir = tovtest::freshFolder(QStringLiteral("set-exchange")); }
    void TearDown() override { Formatting::ALL.clear(); }
    QString file(const QString& name) const { return dir + QLatin1Char('/') + name; }
    QString dir;
    tovtest::RecordingAlertSink alerts;
};

// Parameters follow the attribute order of a written Row element (kind, name, find, replace,
// caseless, note, use) and are rearranged into RowClass's own aggregate order. For example,
// row("Literal", "n", "f", "r", "1", "no", "0") builds RowClass{"r", "no", "Literal", "f", "0",
// "1", "n"}.
RowClass row(const QString& kind, const QString& name, const QString& find, const QString& replace,
             const QString& caseless, const QString& note, const QString& use) {
    return RowClass{replace, note, kind, find, use, caseless, name};
}

// SetClass is brace-built as name, rows, id, so the id argument moves to the end.
SetPtr makeSet(const QString& name, const QString& id, const QList<RowClass>& rows) {
    return std::make_shared<SetClass>(SetClass{name, rows, id});
}

// Builds a string of a single UTF-16 unit, so a surrogate can stand without its partner, which a
// string literal cannot spell.
QString lone(char16_t surrogate) {
    return QString(QChar(surrogate));
}

} // namespace

// One save must show both kinds of escaping. Tab, LF and CR go out as numeric character
// references, so an XML parser's attribute normalization cannot turn them into spaces on the way
// back. The markup characters go out as named entities.
TEST_F(SetExchangeTest, WrittenFileIsOneIndentedSetWithCharacterReferencesForTabAndLineBreaks) {
    const SetClass set{
        QStringLiteral("Mine & \"yours\""),
        {row(QStringLiteral("Literal"), QStringLiteral("n"), QStringLiteral("a\tb\nc\rd"),
             QStringLiteral("<x>"), QStringLiteral("1"), QString(), QStringLiteral("0")),
         row(QStringLiteral("PCRE"), {}, {}, {}, QStringLiteral("0"), {}, QStringLiteral("1"))},
        QStringLiteral("2024-05-06 07:08:09")};
    ASSERT_TRUE(SetExchange::writeSetFile(tovtest::installedAlerts(), set, file(QStringLiteral("out.set"))));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    const QString text = QString::fromUtf8(tovtest::readFile(file(QStringLiteral("out.set"))));
    EXPECT_FALSE(text.contains(QStringLiteral("xmlns:xml"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<Formatting>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(
        QStringLiteral("<set name=\"Mine &amp; &quot;yours&quot;\" id=\"2024-05-06 07:08:09\">")))
        << qPrintable(text);
    // The second row has all texts empty, and empty attributes such as note are still written out
    // as note="" rather than left off.
    EXPECT_TRUE(text.contains(QStringLiteral("<Row kind=\"Literal\" name=\"n\" find=\"a&#9;b&#10;c&#13;d\" "
                                             "replace=\"&lt;x&gt;\" caseless=\"1\" note=\"\" use=\"0\"/>")))
        << qPrintable(text);
    // One element a line, each row deeper than the set.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Gives the column where the first line starting with the given text begins, or -1 if no line
    // does.
    const auto indentOf = [&](const QString& start) {
        for (const QString& line : lines)
            if (line.trimmed().startsWith(start)) return line.indexOf(start);
        return qsizetype(-1);
    };
    EXPECT_LT(indentOf(QStringLiteral("<Formatting")), indentOf(QStringLiteral("<set")));
    EXPECT_LT(indentOf(QStringLiteral("<set")), indentOf(QStringLiteral("<Row")));
    // Exactly two Row elements, so the row with only empty texts is written too.
    EXPECT_EQ(text.count(QStringLiteral("<Row ")), 2);

    // A set without rows is a set element without children, which an import ignores.
    ASSERT_TRUE(SetExchange::writeSetFile(tovtest::installedAlerts(),
                                          SetClass{QStringLiteral("-"), {}, QStringLiteral("x")},
                                          file(QStringLiteral("empty.set"))));
    EXPECT_TRUE(QString::fromUtf8(tovtest::readFile(file(QStringLiteral("empty.set"))))
                    .contains(QStringLiteral("<set name=\"-\" id=\"x\"/>")));
    // A set without rows reads back as nullptr, and this raises no alert.
    EXPECT_EQ(SetExchange::readSetFile(tovtest::installedAlerts(), file(QStringLiteral("empty.set"))),
              nullptr);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Each case writes the same text into every field, with f, r and n appended to find, replace and
// note so that a mix-up between fields would show. The fields then split into two groups. The
// escaped ones (row name, find, replace, note) keep C0 controls and noncharacters. The plain ones
// (set name, id, kind, caseless, use) get U+FFFD for them. Lone surrogates become U+FFFD in both
// groups.
TEST_F(SetExchangeTest, RowTextsComeBackUnchangedAndWhatXmlCannotHoldAsReplacementCharacter) {
    struct Case {
        const char* what;
        QString written; // in one of the four escaped row texts, and in the plain fields
        QString escaped; // read back from name, find, replace and note
        QString plain;   // read back from the set's name and id and from kind, caseless and use
    };
    const QString fffd(QChar(0xFFFD));
    const QList<Case> cases = {
        {"empty", QString(), QString(), QString()},
        {"TAB LF CR CRLF", QStringLiteral("a\tb\nc\rd\r\ne"), QStringLiteral("a\tb\nc\rd\r\ne"),
         QStringLiteral("a\tb\nc\rd\r\ne")},
        {"C0 controls", QStringLiteral("\u0001x\u001F"), QStringLiteral("\u0001x\u001F"), fffd + "x" + fffd},
        {"DEL and C1", QStringLiteral("\u007F\u0085\u009F"), QStringLiteral("\u007F\u0085\u009F"),
         QStringLiteral("\u007F\u0085\u009F")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029"), QStringLiteral("a\u2028b\u2029"),
         QStringLiteral("a\u2028b\u2029")},
        {"noncharacters", QStringLiteral("\uFFFE\uFFFF"), QStringLiteral("\uFFFE\uFFFF"), fffd + fffd},
        {"lone surrogates", lone(0xD800) + "a" + lone(0xDC00), fffd + "a" + fffd, fffd + "a" + fffd},
        {"pair", QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
        {"XML's own characters", QStringLiteral("<&>\"'"), QStringLiteral("<&>\"'"),
         QStringLiteral("<&>\"'")},
        // A typed marker is read as the character it names.
        {"marker", QStringLiteral("<#\u26130041>"), QStringLiteral("A"), QStringLiteral("<#\u26130041>")},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes to its own file, 0.set, 1.set and so on, so no case reads an earlier
        // case's file.
        const QString path = file(QStringLiteral("%1.set").arg(n++));
        const SetClass set{c.written,
                           {row(c.written, c.written, c.written + "f", c.written + "r", c.written,
                                c.written + "n", c.written)},
                           c.written};
        ASSERT_TRUE(SetExchange::writeSetFile(tovtest::installedAlerts(), set, path)) << c.what;
        const SetPtr back = SetExchange::readSetFile(tovtest::installedAlerts(), path);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->setname, c.plain) << c.what;
        EXPECT_EQ(back->id, c.plain) << c.what;
        ASSERT_EQ(back->arrRow.size(), 1) << c.what;
        const RowClass& r = back->arrRow.first();
        // kind, caseless and use compare against the plain result, and the other four row texts
        // against the escaped one.
        EXPECT_EQ(
            r, row(c.plain, c.escaped, c.escaped + "f", c.escaped + "r", c.plain, c.escaped + "n", c.plain))
            << c.what;
    }
    // No case raises an alert, not even those where characters were replaced.
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(SetExchangeTest, ImportTakesTheFirstSetWithRowsByPositionAndIgnoresTheRest) {
    // imported says whether readSetFile should return a set at all. alerts is how many alerts that
    // one read should raise, and it defaults to none.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool imported;
        QString name, id;
        QList<RowClass> rows;
        int alerts = 0;
    };
    // The parsed form of fullRow, the value each successful case that uses fullRow expects.
    const RowClass full =
        row(QStringLiteral("Literal"), QStringLiteral("n"), QStringLiteral("f"), QStringLiteral("r"),
            QStringLiteral("1"), QStringLiteral("no"), QStringLiteral("0"));
    const QByteArray fullRow = "<Row kind=\"Literal\" name=\"n\" find=\"f\" replace=\"r\" caseless=\"1\" "
                               "note=\"no\" use=\"0\"/>";
    // Only the first element child of the root counts, and only its element children become rows.
    // Element names are never checked, and attributes are matched by name. A first set without
    // rows gives nothing, even when a later set has rows. Empty input gives nothing and no alert.
    // Malformed input, or an external entity, gives one alert.
    const QList<Case> cases = {
        {"a set",
         "<Formatting><set name=\"S\" id=\"I\">" + fullRow + "</set></Formatting>",
         true,
         "S",
         "I",
         {full}},
        {"no rows", "<Formatting><set name=\"S\" id=\"I\"/></Formatting>", false, {}, {}, {}},
        {"rows only in a second set",
         "<Formatting><set name=\"A\" id=\"1\"/><set name=\"B\" id=\"2\">" + fullRow + "</set></Formatting>",
         false,
         {},
         {},
         {}},
        {"two sets: the first",
         "<Formatting><set name=\"A\" id=\"1\">" + fullRow + "</set><set name=\"B\" id=\"2\">" + fullRow +
             fullRow + "</set></Formatting>",
         true,
         "A",
         "1",
         {full}},
        {"root without children", "<Formatting/>", false, {}, {}, {}},
        {"root with text only", "<Formatting>  text  </Formatting>", false, {}, {}, {}},
        {"declaration, comments and instructions around the root",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a -->\n<?pi x?>\n<Formatting>\n  <set name=\"S\" "
         "id=\"I\">\n    " +
             fullRow + "\n  </set>\n</Formatting>\n<!-- b -->\n",
         true,
         "S",
         "I",
         {full}},
        {"first children of root and set are not elements",
         "<Formatting>text<!-- c --><?pi?><set name=\"S\" id=\"I\">more<!-- d -->" + fullRow +
             "tail</set></Formatting>",
         true,
         "S",
         "I",
         {full}},
        {"names not tested, attributes by name in any order",
         "<x><y id=\"I\" name=\"S\"><z use=\"0\" note=\"no\" caseless=\"1\" replace=\"r\" find=\"f\" "
         "name=\"n\" "
         "kind=\"Literal\"/></y></x>",
         true,
         "S",
         "I",
         {full}},
        {"missing attributes are empty",
         "<F><s><R/><R use=\"1\"/></s></F>",
         true,
         {},
         {},
         {RowClass{}, row({}, {}, {}, {}, {}, {}, QStringLiteral("1"))}},
        {"escaped row texts decoded, name and id not",
         "<F><s name=\"&lt;#\xE2\x98\x93"
         "0001&gt;\" id=\"&#9;\"><R find=\"a&lt;#\xE2\x98\x93"
         "0001&gt;b\" "
         "kind=\"Nothing\" use=\"yes\"/></s></F>",
         true,
         QStringLiteral("<#\u26130001>"),
         QStringLiteral("\t"),
         {row(QStringLiteral("Nothing"), {}, QStringLiteral("a\u0001b"), {}, {}, {}, QStringLiteral("yes"))}},
        {"zero bytes", "", false, {}, {}, {}},
        {"not XML", "this is no XML", false, {}, {}, {}, 1},
        {"not well-formed", "<Formatting><set>", false, {}, {}, {}, 1},
        {"an external entity is refused, not read",
         "<!DOCTYPE F [<!ENTITY e SYSTEM \"/etc/passwd\">]><F><s name=\"&e;\"><R/></s></F>",
         false,
         {},
         {},
         {},
         1},
    };
    // Raw bytes are written as they are, so the cases can hold input that writeSetFile would never
    // produce.
    int n = 0;
    for (const Case& c : cases) {
        const QString path = file(QStringLiteral("%1.set").arg(n++));
        ASSERT_TRUE(tovtest::writeFile(path, c.bytes));
        // Cleared before each read, so the count checked below belongs to this case alone.
        alerts.alerts.clear();
        const SetPtr set = SetExchange::readSetFile(tovtest::installedAlerts(), path);
        EXPECT_EQ(bool(set), c.imported) << c.what;
        ASSERT_EQ(alerts.alerts.size(), c.alerts) << c.what;
        if (c.alerts) {
            EXPECT_TRUE(alerts.alerts.first().message.startsWith(QStringLiteral("XML error: "))) << c.what;
        }
        if (!set) continue;
        EXPECT_EQ(set->setname, c.name) << c.what;
        EXPECT_EQ(set->id, c.id) << c.what;
        EXPECT_EQ(set->arrRow, c.rows) << c.what;
    }
    // A file that is not there is no set either, and is said so.
    alerts.alerts.clear();
    // A missing file also comes back as nullptr, with exactly one alert that carries the same XML
    // error prefix.
    EXPECT_EQ(SetExchange::readSetFile(tovtest::installedAlerts(), file(QStringLiteral("missing.set"))),
              nullptr);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts.first().message.startsWith(QStringLiteral("XML error: ")));
}

// Two of the ids are known through Formatting::ALL and two through the sheet's list. An imported
// id that clashes with either is moved on by whole seconds until it is free in both places. For
// example, 10:00:00 is in ALL and 10:00:01 is in the list, so the result is 10:00:02. A clash on a
// non-date id such as WORD, matched against Word regardless of letter case, gives a fresh
// date-time text instead.
TEST_F(SetExchangeTest, ImportedIdStaysUnlessAKnownSetOrTheSheetsListHasIt) {
    Formatting::ALL = {makeSet(QStringLiteral("a"), QStringLiteral("2024-01-01 10:00:00"), {}),
                       makeSet(QStringLiteral("b"), QStringLiteral("Word"), {})};
    const QStringList sheetList = {QStringLiteral("2024-01-01 10:00:01"),
                                   QStringLiteral("2024-01-01 12:00:00")};
    struct Case {
        QString inFile;
        QString imported; // empty: any date-time text other than the known ones
    };
    const QList<Case> cases = {
        {QStringLiteral("2024-01-01 11:00:00"), QStringLiteral("2024-01-01 11:00:00")}, // no one has it
        {QStringLiteral("2024-01-01 10:00:00"), QStringLiteral("2024-01-01 10:00:02")}, // ALL, then the list
        {QStringLiteral("2024-01-01 12:00:00"), QStringLiteral("2024-01-01 12:00:01")}, // the list
        {QStringLiteral("WORD"), QString()}, // ALL, letter case ignored
    };
    // The same path is overwritten in each case, so each import reads only that case's set.
    const QString path = file(QStringLiteral("import.set"));
    for (const Case& c : cases) {
        SetClass set{QStringLiteral("S"), {row(QStringLiteral("Literal"), {}, {}, {}, {}, {}, {})}, c.inFile};
        ASSERT_TRUE(SetExchange::writeSetFile(tovtest::installedAlerts(), set, path));
        // importSetFile, unlike readSetFile, also settles the id against ALL and the given list.
        const SetPtr imported = SetExchange::importSetFile(tovtest::installedAlerts(), path, sheetList);
        ASSERT_TRUE(imported) << qPrintable(c.inFile);
        if (!c.imported.isEmpty()) {
            EXPECT_EQ(imported->id, c.imported) << qPrintable(c.inFile);
            continue;
        }
        // There is no fixed expected value here, so the test only checks that the new id has the
        // date-time format and is unused, ignoring letter case.
        EXPECT_TRUE(QDateTime::fromString(imported->id, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
            << qPrintable(imported->id);
        for (const SetPtr& known : std::as_const(Formatting::ALL))
            EXPECT_NE(imported->id.toLower(), known->id.toLower());
        EXPECT_FALSE(sheetList.contains(imported->id, Qt::CaseInsensitive));
    }
    // The sets already known are as they were.
    EXPECT_EQ(Formatting::ALL.size(), 2);
    EXPECT_EQ(Formatting::ALL.first()->id, QStringLiteral("2024-01-01 10:00:00"));
}

// Every '/' and every control character (tab, LF, DEL, U+0085) becomes one '_', and dots are kept,
// so a/b/../c becomes a_b_.._c.set. .set is always appended, even to an empty name.
TEST_F(SetExchangeTest, ProposedFileNameNamesOneFileInTheChosenFolder) {
    const struct {
        QString name, proposed;
    } cases[] = {
        {QStringLiteral("Plain"), QStringLiteral("Plain.set")},
        {QStringLiteral("v1.2"), QStringLiteral("v1.2.set")},
        {QStringLiteral("a/b/../c"), QStringLiteral("a_b_.._c.set")},
        {QStringLiteral("tab\there\nline\u007F\u0085"), QStringLiteral("tab_here_line__.set")},
        {QStringLiteral("-"), QStringLiteral("-.set")},
        {QString(), QStringLiteral(".set")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetExchange::exportFileName(c.name), c.proposed) << qPrintable(c.name);
}

// Saving into a folder that does not exist returns false and raises exactly one alert. No file is
// left at the target path.
TEST_F(SetExchangeTest, FailedWriteIsReportedAndLeavesNoFile) {
    const SetClass set{QStringLiteral("S"), {RowClass{}}, QStringLiteral("I")};
    const QString path = file(QStringLiteral("no-such-folder/out.set"));
    EXPECT_FALSE(SetExchange::writeSetFile(tovtest::installedAlerts(), set, path));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().message, QStringLiteral("Save error: 2"));
    EXPECT_FALSE(QFile::exists(path));
}
