// Every data file the program replaces (the eight of them), through its own reader and writer: a file that
// does not read shows the message once per read, and the next write first moves it aside with its bytes.
#include "TestSupport.h"
#include "checkup/Checkup.h"
#include "editor/InvisibleMapping.h"
#include "find/Stock.h"
#include "formatpanel/FormatPanelRows.h"
#include "formatting/FormattingFile.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"
#include "windowgroups/RegisterFrame.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct DataFileCase {
    const char* name;
    QString (*path)();
    void (*read)();
    bool (*write)(); // the writer with something to write
};

const DataFileCase kCases[] = {
    {"Theme.xml", Theme::getThemesFile, [] { Theme::ReadThemeXMLFile(tovtest::installedAlerts()); },
     [] {
         Theme::ALL = {std::make_shared<Theme::ThemeClass>()};
         return Theme::SaveThemeXMLFile(tovtest::installedAlerts());
     }},
    {"Formatting.xml", Formatting::getFormattingFile,
     [] { Formatting::ReadFormattingXML(tovtest::installedAlerts()); },
     [] {
         Formatting::ALL = {
             std::make_shared<Formatting::SetClass>(Formatting::SetClass{QStringLiteral("s"), {}, {}})};
         return Formatting::SaveFormattingXML(tovtest::installedAlerts());
     }},
    {"RecentFormatting.xml", Formatting::getRecentFormattingFile,
     [] { FormatPanelRows::readRecentState(tovtest::installedAlerts()); },
     [] {
         Formatting::SetClass shown;
         shown.id = QStringLiteral("2026-01-01 09:00:00");
         Formatting::RowClass row;
         row.kind = QStringLiteral("non-RegEx");
         return Formatting::saveRecentFormattingSet(tovtest::installedAlerts(), &shown, {row});
     }},
    {"Stock.xml", Stock::getStocktFile, [] { Stock::ReadStockFile(tovtest::installedAlerts()); },
     [] {
         Formatting::RowClass item;
         item.kind = QStringLiteral("non-RegEx");
         return Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(item)});
     }},
    {"Checkup.xml", Checkup::getCheckupFile, [] { Checkup::ReadCheckupXML(tovtest::installedAlerts()); },
     [] {
         Checkup::ALL = {
             Checkup::CheckupClass{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("n"), {}}};
         return Checkup::SaveCheckupXML(tovtest::installedAlerts());
     }},
    {"CharacterClasses.xml", Formatting::getCharClassFile,
     [] { Formatting::getCharClassSetting(tovtest::installedAlerts()); },
     [] { return Formatting::saveCharClassFile(tovtest::installedAlerts()); }},
    {"RegisterFrame.xml", RegisterFrame::getFile, [] { RegisterFrame::ReadFile(tovtest::installedAlerts()); },
     [] {
         return RegisterFrame::SaveFile(tovtest::installedAlerts(),
                                        {std::make_shared<RegisterFrame::WindowGroupClass>()});
     }},
    {"InvisiblesMapping.xml", Invisible::makeXMLFileFolderItem,
     [] { Invisible::makeMappingDictionary(tovtest::installedAlerts()); },
     [] {
         Invisible::mappingDic = QMap<qint64, Invisible::MappingRow>{{0, {"1", "0009", "2192", "tab"}}};
         return Invisible::saveMappingFile() == 0;
     }},
};

QStringList setAside(const QString& path) {
    return QDir(QFileInfo(path).path())
        .entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

} // namespace

TEST(UnreadableDataFiles, MessageThenSetAsideOnceWithItsBytes) {
    const QByteArray broken("<?xml version=\"1.0\"?>\n<root><cut");
    for (const DataFileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = c.path();
        ASSERT_EQ(QFileInfo(path).fileName(), QLatin1String(c.name));
        ASSERT_TRUE(tovtest::writeFile(path, broken));
        for (int read = 0; read < 2; ++read) {
            tovtest::RecordingAlertSink alerts;
            c.read();
            ASSERT_EQ(alerts.alerts.size(), 1);
            EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")));
            EXPECT_GT(alerts.alerts[0].message.size(), 11); // the parser's reason follows
        }
        EXPECT_TRUE(setAside(path).isEmpty()); // reading never moves it

        for (int write = 0; write < 2; ++write) {
            tovtest::RecordingAlertSink alerts;
            EXPECT_TRUE(c.write());
            EXPECT_TRUE(alerts.alerts.isEmpty());
            const QStringList aside = setAside(path);
            ASSERT_EQ(aside.size(), 1); // once: the second write replaces a file that read
            EXPECT_EQ(tovtest::readFile(QFileInfo(path).path() + QLatin1Char('/') + aside[0]), broken);
            EXPECT_FALSE(XmlDocument::parse(tovtest::readFile(path)).isNull());
        }
    }
}
