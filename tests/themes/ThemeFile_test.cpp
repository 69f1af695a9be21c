// Theme.xml and the shipped DefaultTheme.xml: writing, reading by position, and bad files.
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "shared/ResourcesFolder.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Theme;
using themetest::allFields;
using themetest::fullTheme;
using themetest::values;

namespace {

// Support folder under the test's data home; the shipped-default test expects it not to exist when
// a test starts.
QString supportFolder() {
    return tovtest::dataHome() + QStringLiteral("/quimbrel/Tovarel");
}

QString themesFile() {
    return supportFolder() + QStringLiteral("/Theme.xml");
}

// Snapshot of the global ALL in list order, one field list per theme, for comparison through rows.
QList<QStringList> listFields() {
    QList<QStringList> out;
    for (const ThemePtr& t : std::as_const(ALL))
        out.append(allFields(*t));
    return out;
}

// Entries as readable text, one line each, for comparisons that print what differs.
std::string rows(const QList<QStringList>& entries) {
    // An empty list gives an empty string, so a case that expects no themes matches only when ALL
    // is empty.
    QStringList lines;
    for (const QStringList& e : entries)
        lines << e.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Only regular files are counted here; the no-data-file test lists every kind of entry instead.
QStringList asideFiles() {
    return QDir(supportFolder()).entryList({QStringLiteral("Theme.xml.unreadable-*")}, QDir::Files);
}

// A set of 18 elements from texts in file order; fewer texts give fewer elements.
QByteArray set(const QStringList& texts, const char* name = "set") {
    // These names follow the order of elements in the file, which differs from the order of
    // allFields.
    static const char* const names[] = {"ID",
                                        "Name",
                                        "FontName",
                                        "FontSize",
                                        "LineSpacing",
                                        "InvisiblesFontID",
                                        "TabWidthCount",
                                        "TabWidthBase",
                                        "TextColor",
                                        "BackColor",
                                        "InsertionPointColor",
                                        "SelectColor",
                                        "InvisiblesColor",
                                        "TabLinesColor",
                                        "SelectColorUseSystem",
                                        "ShowInvisibles",
                                        "ShowTabLines",
                                        "ParentThemeID"};
    QByteArray out = QByteArray("<") + name + ">";
    for (qsizetype k = 0; k < texts.size(); ++k) {
        // Texts past the eighteenth are written as "Extra" elements so tests can check that the
        // reader stops after eighteen.
        const QByteArray n = k < 18 ? QByteArray(names[k]) : QByteArray("Extra");
        // Texts are inserted without escaping, so kFull can carry "&amp;" entities exactly as a
        // file holds them.
        out += "<" + n + ">" + texts[k].toUtf8() + "</" + n + ">";
    }
    return out + "</" + name + ">";
}

// One text per element in file order; ParentThemeID repeats the ID, so this entry is its own
// parent.
const QStringList kFull = {"2024-01-02 03:04:05",
                           "Name",
                           "Font",
                           "13.5",
                           "7",
                           "3",
                           "4",
                           "2",
                           "&amp;h00112233",
                           "&amp;h00445566",
                           "&amp;h00778899",
                           "&amp;h00AABBCC",
                           "&amp;h00DDEEFF",
                           "&amp;h00010203",
                           "true",
                           "true",
                           "false",
                           "2024-01-02 03:04:05"};

} // namespace

// Themes with extreme and odd values are saved to Theme.xml and read back, and every field must
// survive unchanged.
TEST(ThemeFile, WriteAndReadBack) {
    tovtest::RecordingAlertSink alerts;
    ThemeClass odd = fullTheme(QStringLiteral("2024-02-02 02:02:02"));
    odd.Name = QStringLiteral("A & <b> \"q\" 日本語\r\n\t");
    odd.FontName = QStringLiteral("  ");
    odd.FontSize = 0.1;
    // The smallest and largest 64-bit values check that whole numbers are written and read without
    // loss.
    odd.LineSpacing = std::numeric_limits<qint64>::min();
    odd.InvisiblesFontID = std::numeric_limits<qint64>::max();
    odd.SelectColorUseSystem = false;
    ThemeClass separator;
    separator.ID = QStringLiteral("2024-02-02 02:02:03");
    separator.Name = QStringLiteral("-");
    ThemeClass empty; // every field at its zero value
    // The separator appears twice, so duplicate entries must be written and read back in order.
    ALL = {std::make_shared<ThemeClass>(fullTheme()), std::make_shared<ThemeClass>(separator),
           std::make_shared<ThemeClass>(odd), std::make_shared<ThemeClass>(empty),
           std::make_shared<ThemeClass>(separator)};
    // The expected rows are taken before saving, from what ALL held.
    const QList<QStringList> written = listFields();
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    const QByteArray bytes = tovtest::readFile(themesFile());
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Theme><set><ID>"))
        << bytes.constData();
    EXPECT_FALSE(bytes.contains("><set>\n")); // not indented
    // The first entry is fullTheme, so its FontSize and LineSpacing appear in the bytes as written
    // here.
    EXPECT_TRUE(bytes.contains("<FontSize>13.5</FontSize><LineSpacing>-3</LineSpacing>"));
    EXPECT_TRUE(bytes.contains("<TextColor>&amp;h00112233</TextColor>"));
    EXPECT_TRUE(bytes.contains("<ShowTabLines>true</ShowTabLines>"));

    ALL.clear();
    ReadThemeXMLFile(tovtest::installedAlerts());
    // The name's CR, LF and tab and the two-space font name must come back exactly.
    EXPECT_EQ(rows(listFields()), rows(written));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(ThemeFile, EmptyListIsAZeroByteFile) {
    tovtest::RecordingAlertSink alerts;
    ALL = {std::make_shared<ThemeClass>(fullTheme())};
    // The first save writes content, so the second save must shrink the file to zero bytes and not
    // merely leave it.
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    ALL.clear();
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    EXPECT_EQ(QFileInfo(themesFile()).size(), 0);
    // The zero-byte file is an empty list: the shipped default is not taken in its place.
    ALL = {std::make_shared<ThemeClass>()};
    ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(ThemeFile, ShippedDefaultWhenThereIsNoThemeFile) {
    tovtest::RecordingAlertSink alerts;
    // This test needs a data home with no support folder, so that no Theme.xml exists yet.
    ASSERT_FALSE(QFileInfo::exists(supportFolder()));
    ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(themesFile()));   // nothing written back
    EXPECT_TRUE(QFileInfo(supportFolder()).isDir()); // but the folders are made
    ASSERT_GE(ALL.size(), 3);

    // The first shipped theme is the built-in default.
    const ThemePtr builtIn = makeDefaultThemeClass();
    // values compares the non-identity fields; the name is checked on its own line.
    EXPECT_EQ(values(*ALL[0]), values(*builtIn));
    EXPECT_EQ(ALL[0]->Name, builtIn->Name);
    EXPECT_EQ(ALL[0]->ParentThemeID, ALL[0]->ID);
    // Saved themes are their own parents, separators have none; IDs are distinct.
    QStringList ids;
    for (const ThemePtr& t : std::as_const(ALL)) {
        // A separator is named "-" and must have an empty ParentThemeID; every other entry must be
        // its own parent.
        EXPECT_EQ(t->ParentThemeID, t->Name == QLatin1String("-") ? QString() : t->ID) << qPrintable(t->Name);
        // IDs are lowered before removing duplicates, so IDs differing only in letter case count
        // as the same.
        ids << t->ID.toLower();
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), ALL.size());
    EXPECT_FALSE(ALL.last()->Name == QLatin1String("-"));

    // The shipped file has exactly the form the writer gives.
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    EXPECT_EQ(tovtest::readFile(themesFile()), tovtest::readFile(getDefaultThemesFile()));
}

TEST(ThemeFile, NoFileAtAll) {
    tovtest::RecordingAlertSink alerts;
    // The resources folder is empty, so there is neither Theme.xml nor a shipped default; the list
    // ends up empty without any alert.
    Bundle::setResourcesFolder(tovtest::freshFolder(QStringLiteral("no-resources")));
    ALL = {std::make_shared<ThemeClass>()};
    ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_TRUE(ALL.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(ThemeFile, ReadsByPosition) {
    QStringList emptyFields = kFull;
    // These indices follow file order, the order of kFull and not of allFields.
    for (const int k : {1, 3, 8, 15})
        emptyFields[k].clear(); // Name, FontSize, TextColor, ShowInvisibles
    QStringList numbers = kFull;
    // Traced: " 13.25 " reads as 13.25, 7.9 as 7, -2.5 as -2, and "abc" and "1e400" both as 0.
    numbers[3] = QStringLiteral(" 13.25 ");
    numbers[4] = QStringLiteral("7.9");
    numbers[5] = QStringLiteral("-2.5");
    numbers[6] = QStringLiteral("abc");
    numbers[7] = QStringLiteral("1e400");
    QStringList booleans = kFull;
    // Only a case-insensitive "true" counts, so "1" and "yes" read as 0.
    booleans[14] = QStringLiteral("TRUE");
    booleans[15] = QStringLiteral("1");
    booleans[16] = QStringLiteral("yes");
    QStringList junkColour = kFull;
    junkColour[9] = QStringLiteral("red");
    // In the order of allFields: ID, Name, ParentThemeID, then the 15 values.
    const QStringList full = {"2024-01-02 03:04:05",
                              "Name",
                              "2024-01-02 03:04:05",
                              "Font",
                              "13.5",
                              "7",
                              "3",
                              "4",
                              "2",
                              "112233",
                              "445566",
                              "778899",
                              "ddeeff",
                              "aabbcc",
                              "10203",
                              "1",
                              "1",
                              "0"};
    // Copies full and replaces the listed allFields positions; file position k maps to k + 1 after
    // Name, because ParentThemeID sits third.
    const auto with = [&](std::initializer_list<std::pair<int, const char*>> changes) {
        QStringList out = full;
        for (const auto& [k, v] : changes)
            out[k] = QString::fromUtf8(v);
        return out;
    };
    // The zero values of a default ThemeClass: four empty texts (ID, Name, ParentThemeID,
    // FontName) and fourteen zeros.
    const QStringList zero = {"",  "",  "",  "",  "0", "0", "0", "0", "0",
                              "0", "0", "0", "0", "0", "0", "0", "0", "0"};
    const auto zeroWith = [&](std::initializer_list<std::pair<int, const char*>> changes) {
        QStringList out = zero;
        for (const auto& [k, v] : changes)
            out[k] = QString::fromUtf8(v);
        return out;
    };

    const struct {
        QByteArray text;
        QList<QStringList> expected;
    } cases[] = {
        {"<Theme>" + set(kFull) + "</Theme>", {full}},
        // Indentation, other names, comments and processing instructions change nothing.
        {"<?xml version=\"1.0\"?>\n<!-- saved -->\n<?app x?>\n<List>\n  " + set(kFull, "entry") +
             "\n  <!-- between -->\n  " + set(kFull) + "\n</List>\n<!-- after -->\n",
         {full, full}},
        {QByteArray("<Theme>") + set(emptyFields) + "</Theme>",
         {with({{1, ""}, {4, "0"}, {9, "0"}, {16, "0"}})}},
        {"<Theme>" + set(numbers) + "</Theme>",
         {with({{4, "13.25"}, {5, "7"}, {6, "-2"}, {7, "0"}, {8, "0"}})}},
        {"<Theme>" + set(booleans) + "</Theme>", {with({{15, "1"}, {16, "0"}, {17, "0"}})}},
        {"<Theme>" + set(junkColour) + "</Theme>", {with({{10, "0"}})}},
        // Missing elements read as zero values; elements after the eighteenth are ignored.
        {"<Theme>" + set(kFull.mid(0, 3)) + set({}) + set(kFull + QStringList{"x", "y"}) + "</Theme>",
         {zeroWith({{0, "2024-01-02 03:04:05"}, {1, "Name"}, {3, "Font"}}), zero, full}},
        // Text and markup where a value or an entry is expected.
        {"<Theme>junk<set><ID><b>x</b></ID><Name>a<!-- c -->b</Name></set>more</Theme>",
         {zeroWith({{1, "a"}})}},
        {"<Theme/>", {}},
        {"<Theme>   </Theme>", {}},
    };
    // All cases overwrite the same Theme.xml; none may raise an alert.
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(tovtest::writeFile(themesFile(), c.text));
        ReadThemeXMLFile(tovtest::installedAlerts());
        EXPECT_EQ(rows(listFields()), rows(c.expected)) << c.text.constData();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << c.text.constData();
    }
}

TEST(ThemeFile, UnreadableThemeFileIsKeptAside) {
    const QByteArray broken = "<Theme><set><ID>2024</ID></set>";
    // A truncated file, bytes that are not XML, and two root elements each count as unreadable.
    for (const QByteArray& bad : {broken, QByteArray("\x01\x02 not xml"), QByteArray("<a/><b/>")}) {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(tovtest::writeFile(themesFile(), bad));
        // ALL is preloaded so that emptying it is visible.
        ALL = {std::make_shared<ThemeClass>()};
        ReadThemeXMLFile(tovtest::installedAlerts());
        EXPECT_TRUE(ALL.isEmpty()); // and the shipped default is not taken instead
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")))
            << qPrintable(alerts.alerts[0].message);
        // The message must be longer than the 11-character prefix, so a reason follows it.
        EXPECT_GT(alerts.alerts[0].message.size(), 11);
        EXPECT_EQ(alerts.alerts[0].explanation, themesFile()); // the file that failed
        EXPECT_EQ(alerts.alerts[0].icon, Other::AlertIcon::None);
        EXPECT_EQ(tovtest::readFile(themesFile()), bad); // unchanged on disk
    }

    // The next write first renames the unreadable file aside, once.
    tovtest::RecordingAlertSink alerts;
    // Only the last bad file is still on disk, so exactly one aside file holds its bytes.
    ALL = {std::make_shared<ThemeClass>(fullTheme())};
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(tovtest::readFile(supportFolder() + QLatin1Char('/') + asideFiles()[0]),
              QByteArray("<a/><b/>"));
    ALL = {std::make_shared<ThemeClass>(fullTheme()), std::make_shared<ThemeClass>()};
    // Theme.xml is readable by now, so this save moves nothing more aside and the count stays at
    // one.
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    EXPECT_EQ(asideFiles().size(), 1);
    ALL.clear();
    ReadThemeXMLFile(tovtest::installedAlerts());
    // Two entries come back, the default-constructed one included.
    EXPECT_EQ(ALL.size(), 2);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST(ThemeFile, ThemeFileThatIsNoFileIsReportedAndSetAside) {
    for (const tovtest::NoDataFile kind : tovtest::kNoDataFiles) {
        SCOPED_TRACE(tovtest::nameOf(kind));
        // Each kind starts without a support folder, so the count of aside entries is one per
        // kind.
        ASSERT_TRUE(QDir(supportFolder()).removeRecursively());
        ASSERT_TRUE(tovtest::makeNoDataFile(kind, themesFile()));
        // In a child process with a time-out: a launch that waits on the FIFO or reads the endless
        // device fails here instead of holding the test program or filling the memory.
        const tovtest::ChildRun run = tovtest::runInChild([]() -> QByteArray {
            tovtest::RecordingAlertSink alerts;
            ALL = {std::make_shared<ThemeClass>()};
            ReadThemeXMLFile(tovtest::installedAlerts());
            // Report lines: the list size, each alert message, and the save outcome; three lines
            // therefore mean exactly one alert.
            QByteArray report = QByteArray::number(ALL.size()) + '\n';
            for (const Other::AlertRequest& alert : alerts.alerts)
                report += alert.message.toUtf8() + '\n';
            ALL = {std::make_shared<ThemeClass>(fullTheme())};
            return report + (SaveThemeXMLFile(tovtest::installedAlerts()) ? "saved" : "not saved");
        });
        ASSERT_TRUE(run.finished) << "reading Theme.xml hung";
        ASSERT_EQ(run.exitCode, 0) << run.report.constData();
        const QStringList lines = QString::fromUtf8(run.report).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << run.report.constData();
        EXPECT_EQ(lines[0], QStringLiteral("0")); // nothing read, not the shipped default either
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("XML error: \u201CTheme.xml\u201D is ")))
            << qPrintable(lines[1]);
        EXPECT_EQ(lines[2], QStringLiteral("saved")) << run.report.constData();

        // The name was moved aside, whatever it is, and a regular file took its place.
        const QStringList aside = QDir(supportFolder())
                                      .entryList({QStringLiteral("Theme.xml.unreadable-*")},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(tovtest::isNoDataFile(kind, supportFolder() + QLatin1Char('/') + aside[0]));
        EXPECT_TRUE(QFileInfo(themesFile()).isFile() && !QFileInfo(themesFile()).isSymLink());
        ALL.clear();
        // Read in this process, the regular file written by the child gives back its one theme.
        ReadThemeXMLFile(tovtest::installedAlerts());
        EXPECT_EQ(ALL.size(), 1);
    }
}

TEST(ThemeFile, UnreadableShippedDefaultIsOnlyReported) {
    tovtest::RecordingAlertSink alerts;
    const QString resources = tovtest::freshFolder(QStringLiteral("bad-resources"));
    Bundle::setResourcesFolder(resources);
    ASSERT_TRUE(tovtest::writeFile(resources + QStringLiteral("/DefaultTheme.xml"), "<Theme>"));
    ReadThemeXMLFile(tovtest::installedAlerts());
    EXPECT_TRUE(ALL.isEmpty());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
    ALL = {std::make_shared<ThemeClass>(fullTheme())};
    ASSERT_TRUE(SaveThemeXMLFile(tovtest::installedAlerts()));
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_EQ(tovtest::readFile(resources + QStringLiteral("/DefaultTheme.xml")), QByteArray("<Theme>"));
}

TEST(ThemeFile, WriteFailuresLeaveTheOldFile) {
    // A text XML cannot carry: "XML error: ", nothing written.
    {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(tovtest::writeFile(themesFile(), "old"));
        ThemeClass bad = fullTheme();
        // U+0007 cannot appear in XML text, so the save fails, Theme.xml keeps "old" and ALL is
        // untouched.
        bad.Name = QStringLiteral("bell\u0007");
        ALL = {std::make_shared<ThemeClass>(bad)};
        EXPECT_FALSE(SaveThemeXMLFile(tovtest::installedAlerts()));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
        EXPECT_EQ(tovtest::readFile(themesFile()), QByteArray("old"));
        EXPECT_EQ(ALL.size(), 1);
    }
    // The application's folder is a file: "Save error: " with ENOTDIR.
    {
        tovtest::RecordingAlertSink alerts;
        ASSERT_TRUE(QDir(supportFolder()).removeRecursively());
        // A regular file takes the support folder's name, so nothing can be created inside it, and
        // that file is left as it was.
        ASSERT_TRUE(tovtest::writeFile(supportFolder(), "a file"));
        ALL = {std::make_shared<ThemeClass>(fullTheme())};
        EXPECT_FALSE(SaveThemeXMLFile(tovtest::installedAlerts()));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: 20"));
        EXPECT_EQ(tovtest::readFile(supportFolder()), QByteArray("a file"));
    }
}
