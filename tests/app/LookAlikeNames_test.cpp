// A file name that is not valid UTF-8 reads as the text of its look-alike ("bad" FF FE "name.txt"
// and "bad" U+FFFD U+FFFD "name.txt"): from every entry of opening (the command line and a second
// launch's batch, the open panel) the name is refused and the look-alike is never opened.
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "fileio/OpenFile.h"
#include "fileio/ui/OpenPanel.h"

#include <QCoreApplication>
#include "shared/Localization.h"

#include <QFile>
#include <gtest/gtest.h>


namespace {

struct LookAlikes : tovtest::LookAlikeNames {
    explicit LookAlikes(bool withLookAlike = true) : LookAlikeNames(QStringLiteral("look-alikes")) {
        EXPECT_TRUE(tovtest::writeRawNamedFile(invalid, "asked for\n"));
        if (withLookAlike) {
            EXPECT_TRUE(tovtest::writeRawNamedFile(valid, "look-alike\n"));
        }
    }
};

QStringList shownFiles() {
    QStringList files = apptest::entryTexts();
    files.removeAll(QStringLiteral("Untitled"));
    return files;
}

} // namespace

TEST(LookAlikeNames, CommandLineAndBatchRefuseTheName) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
    // With its look-alike beside it, and alone (the name's text then names no file at all): either
    // way the user is told the file cannot be opened.
    for (const bool withLookAlike : {true, false}) {
        SCOPED_TRACE(withLookAlike ? "with a look-alike" : "alone");
        alerts.alerts.clear();
        const LookAlikes names(withLookAlike);
        App::Event_OpenDocument({names.text});
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("cannot be opened")));
        EXPECT_TRUE(shownFiles().isEmpty());
        if (withLookAlike) {
            EXPECT_EQ(tovtest::readFile(QFile::decodeName(names.valid)), QByteArray("look-alike\n"));
        }
    }
}

TEST(LookAlikeNames, OpenPanelRefusesTheName) {
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    Localization::setInterfaceLanguage(QStringLiteral("en"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
    const LookAlikes names;
    App::FileOpenBegin(QString());
    ASSERT_TRUE(App::myOpenPanel);
    App::myOpenPanel->setDirectory(names.folder);
    App::myOpenPanel->selectFile(names.text.section(u'/', -1));
    App::myOpenPanel->accept();
    QCoreApplication::processEvents(); // the opening runs once the dialog's handler returned
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts[0].message.contains(QStringLiteral("cannot be opened")));
    EXPECT_TRUE(shownFiles().isEmpty());
}
