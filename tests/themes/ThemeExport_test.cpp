// One theme as a ".theme" file: export, import by position, and bad files.
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Theme;
using themetest::allFields;
using themetest::fullTheme;

namespace {
std::string fields(const ThemePtr& t) {
    return t ? allFields(*t).join(QLatin1Char('|')).toStdString() : std::string("nothing");
}
} // namespace

// Exports one theme to a single ".theme" file, checks the text's form and escaping, then imports
// it back and checks that nothing else changed.
TEST(ThemeExport, ExportAndImport) {
    tovtest::RecordingAlertSink alerts;
    const QString dir = tovtest::freshFolder(QStringLiteral("export"));
    const QString file = dir + QStringLiteral("/Mine.theme");
    // If the save wrote over this file without shortening it, trailing 'x' bytes would be left
    // after the XML and the read-back below would not match.
    ASSERT_TRUE(tovtest::writeFile(file, QByteArray(4000, 'x'))); // replaced entirely

    ThemeClass theme = fullTheme();
    theme.Name = QStringLiteral("A & B <c> \"d\" 夜");
    theme.FontName = QStringLiteral("Font & <Co> \"x\"");
    const ThemePtr exported = makeNewThemeClassParent(theme.Name, theme);
    ALL = {std::make_shared<ThemeClass>(fullTheme())};
    ASSERT_TRUE(SaveThemeXMLFileSingle(tovtest::installedAlerts(), file, *exported));

    const QString text = QString::fromUtf8(tovtest::readFile(file));
    // The single-theme form has a declaration without an encoding and two-space indentation,
    // unlike the unindented Theme.xml that SaveThemeXMLFile writes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\n<Theme>\n  <set>\n    <ID>")))
        << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("<set>")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("xmlns:xml")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Name>A &amp; B &lt;c&gt; \"d\" 夜</Name>")));

    const ThemePtr imported = ReadThemeXMLFileSingle(tovtest::installedAlerts(), file);
    EXPECT_EQ(fields(imported), fields(exported));
    EXPECT_NE(imported.get(), exported.get());
    EXPECT_EQ(imported->ParentThemeID, imported->ID);
    // Nothing else is touched.
    EXPECT_EQ(ALL.size(), 1);
    // Exporting or importing one theme must not create or write the application's Theme.xml.
    EXPECT_FALSE(QFileInfo::exists(tovtest::dataHome() + QStringLiteral("/quimbrel/Tovarel/Theme.xml")));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // ALL is global, so it is cleared to keep later tests from seeing this list.
    ALL.clear();
}

// Elements are matched by position and not by name: the root, the entry and field names may
// differ, and only the first entry is read.
TEST(ThemeExport, ImportReadsTheFirstSetByPosition) {
    const QByteArray fullSet =
        "<set><ID>2024-01-02 03:04:05</ID><Name>N</Name><FontName>F</FontName><FontSize>13.5</FontSize>"
        "<LineSpacing>7.9</LineSpacing><InvisiblesFontID>-2.5</InvisiblesFontID><TabWidthCount>4</"
        "TabWidthCount>"
        "<TabWidthBase>1</TabWidthBase><TextColor>&amp;h00112233</TextColor><BackColor>&amp;h00445566</"
        "BackColor>"
        "<InsertionPointColor>&amp;h00778899</InsertionPointColor><SelectColor>&amp;h00AABBCC</SelectColor>"
        "<InvisiblesColor>&amp;h00DDEEFF</InvisiblesColor><TabLinesColor>&amp;h00010203</TabLinesColor>"
        "<SelectColorUseSystem>tRuE</SelectColorUseSystem><ShowInvisibles>1</ShowInvisibles>"
        "<ShowTabLines>yes</ShowTabLines><ParentThemeID>P</ParentThemeID>";
    // Traced from fullSet: 7.9 reads as 7 and -2.5 as -2; "&h00010203" becomes "10203" and hex
    // letters become lowercase; only "tRuE" counts as true, so "1" and "yes" give 0. The colours
    // follow allFields order, which puts InvisiblesColor before SelectColor.
    const std::string expected =
        "2024-01-02 03:04:05|N|P|F|13.5|7|-2|4|1|112233|445566|778899|ddeeff|aabbcc|10203|1|0|0";
    QByteArray renamed = fullSet;
    // FontName> also becomes FontNom>, and <set> becomes <x>, yet the expected values are the
    // same.
    renamed.replace("Name>", "Nom>").replace("set>", "x>");
    const struct {
        QByteArray text;
        std::string expected;
    } cases[] = {
        {"<Theme>" + fullSet + "</set></Theme>", expected},
        {"<Theme>" + fullSet + "<Extra>e</Extra><More/></set></Theme>", expected},
        {"<Other>" + renamed + "</x></Other>", expected},
        {"<Theme>\n  <!-- one -->\n  " + fullSet + "</set>\n  <set><ID>second</ID></set>\n</Theme>\n",
         expected},
        {"<Theme>text<set><ID/><Name></Name><FontName>F</FontName></set></Theme>",
         "|||F|0|0|0|0|0|0|0|0|0|0|0|0|0|0"},
        {"<Theme><set/></Theme>", "||||0|0|0|0|0|0|0|0|0|0|0|0|0|0"},
        {"<Theme/>", "nothing"},
        {"<Theme><!-- only a comment --></Theme>", "nothing"},
    };
    // Each case gets a fresh folder; none of these files, however odd, may raise an alert.
    for (const auto& c : cases) {
        tovtest::RecordingAlertSink alerts;
        const QString file = tovtest::freshFolder(QStringLiteral("import")) + QStringLiteral("/In.theme");
        ASSERT_TRUE(tovtest::writeFile(file, c.text));
        EXPECT_EQ(fields(ReadThemeXMLFileSingle(tovtest::installedAlerts(), file)), c.expected)
            << c.text.constData();
        EXPECT_TRUE(alerts.alerts.isEmpty()) << c.text.constData();
    }
}

TEST(ThemeExport, BadFilesAndPlaces) {
    const QString dir = tovtest::freshFolder(QStringLiteral("bad"));
    // Not well-formed, empty, or missing: "XML error: " and nothing.
    const struct {
        const char* name;
        const char* bytes; // nullptr: no file
    } reads[] = {{"broken.theme", "<Theme><set>"}, {"empty.theme", ""}, {"missing.theme", nullptr}};
    // An unparseable, zero-byte or missing file returns null with exactly one "XML error: " alert;
    // for a single theme an empty file is an error, while an empty Theme.xml is read as an empty
    // list.
    for (const auto& r : reads) {
        tovtest::RecordingAlertSink alerts;
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(r.name);
        // A null byte pointer skips the write, so the file stays absent.
        if (r.bytes) {
            ASSERT_TRUE(tovtest::writeFile(file, r.bytes));
        }
        EXPECT_EQ(ReadThemeXMLFileSingle(tovtest::installedAlerts(), file), nullptr) << r.name;
        ASSERT_EQ(alerts.alerts.size(), 1) << r.name;
        EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: "))) << r.name;
    }

    // One sink collects the alerts of all three saves below, so its count grows from 0 to 1 to 2.
    tovtest::RecordingAlertSink alerts;
    EXPECT_FALSE(SaveThemeXMLFileSingle(tovtest::installedAlerts(), QString(),
                                        fullTheme())); // no file: nothing, silently
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // The folder in the path does not exist, so the save fails with a "Save error: " alert
    // carrying code 2.
    EXPECT_FALSE(SaveThemeXMLFileSingle(tovtest::installedAlerts(),
                                        dir + QStringLiteral("/no folder/x.theme"), fullTheme()));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Save error: 2"));

    ThemeClass bad = fullTheme();
    // U+0001 cannot appear in XML 1.0 text, so the save fails with "XML error: " and the existing
    // file still holds "old".
    bad.FontName = QStringLiteral("nul\u0001");
    const QString file = dir + QStringLiteral("/kept.theme");
    ASSERT_TRUE(tovtest::writeFile(file, "old"));
    EXPECT_FALSE(SaveThemeXMLFileSingle(tovtest::installedAlerts(), file, bad));
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_TRUE(alerts.alerts[1].message.startsWith(QStringLiteral("XML error: ")));
    EXPECT_EQ(tovtest::readFile(file), QByteArray("old"));
}
