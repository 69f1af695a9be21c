// Open requests through the real opening: a batch keeps existing files only and opens them in
// file-manager order, one alert per file in the Trash or unreadable (last first), the command
// line's files at launch, and the open panel's start folder for a request without a file.
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/Window1.h"
#include "fileio/OpenFile.h"
#include "fileio/ui/OpenPanel.h"
#include "shared/EncodingTables.h"
#include "shared/FileClass.h"
#include "shared/Localization.h"
#include "shared/forAliasConvert.h"
#include "shared/forPlefs.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The files shown, in the order their windows were made (the first may have taken over the
// untitled window of the launch).
QStringList openedFiles() {
    QStringList files = apptest::entryTexts();
    files.removeAll(QStringLiteral("Untitled"));
    return files;
}

// Every file reads as UTF-8 without running the guess scripts.
OpenFile::Detector plainDetection() {
    return {{}, {}, [](const QString&) { return EncodingID::UTF8; }};
}

} // namespace

TEST(OpenRequests, BatchOpensExistingFilesInFileManagerOrder) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, plainDetection());
    const QString folder = tovtest::freshFolder(QStringLiteral("batch"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    const QString a10 = apptest::makeFile(folder, QStringLiteral("a10.txt"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString a2 = apptest::makeFile(folder, QStringLiteral("a2.txt"));
    QDir(folder).mkdir(QStringLiteral("sub.txt"));

    App::Event_OpenDocument({b, a10, folder + QStringLiteral("/sub.txt"),
                             folder + QStringLiteral("/missing.txt"), a, QString(), a2});
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(openedFiles(), (QStringList{"a.txt", "a2.txt", "a10.txt", "b.txt"}));
    // The last opening was b's: its window is the current one, with the record that opening made.
    ASSERT_TRUE(App::w && App::w->fc);
    EXPECT_EQ(App::w->fc->File(), b);
    EXPECT_EQ(forAliasConvert::toFolderitem(forPlefs::pRecentUseFileAlias), b);

    // A file already shown only comes to the front; an empty batch does nothing.
    const qsizetype windows = apptest::entryTexts().size();
    App::Event_OpenDocument({a});
    App::Event_OpenDocument({});
    EXPECT_EQ(apptest::entryTexts().size(), windows);
}

TEST(OpenRequests, TrashedFilesAreRefusedOneAlertEachLastFirst) {
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    const QString folder = tovtest::freshFolder(QStringLiteral("trash"));
    const QString kept = apptest::makeFile(folder, QStringLiteral("kept.txt"));
    const QString t1 = apptest::makeFile(trash, QStringLiteral("t1.txt"));
    const QString t2 = apptest::makeFile(trash, QStringLiteral("t2.txt"));
    struct Case {
        const char* lang;
        QStringList messages;
        const char* explanation;
    };
    const Case cases[] = {
        {"en",
         {QStringLiteral("There are the document “t2.txt” in Trash."),
          QStringLiteral("There are the document “t1.txt” in Trash.")},
         "Move to the outside of Trash."},
        {"ja",
         {QStringLiteral("書類  “t2.txt” はゴミ箱にあるので開けません。"),
          QStringLiteral("書類  “t1.txt” はゴミ箱にあるので開けません。")},
         "ゴミ箱から出してください。"},
    };
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, plainDetection());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        alerts.alerts.clear();
        App::Event_OpenDocument({t1, kept, t2});
        ASSERT_EQ(alerts.alerts.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(alerts.alerts.at(i).message, c.messages.at(i));
            EXPECT_EQ(alerts.alerts.at(i).explanation, QString::fromUtf8(c.explanation));
            EXPECT_EQ(alerts.alerts.at(i).parent, nullptr);
        }
    }
    Localization::setInterfaceLanguage(QString());
    EXPECT_EQ(openedFiles(), (QStringList{"kept.txt"}));
}

TEST(OpenRequests, UnreadableFilesAreRefused) {
    if (geteuid() == 0) return tovtest::runThisTestAsNobody(); // every file is readable to root
    const QString folder = tovtest::freshFolder(QStringLiteral("unreadable"));
    const QString locked = apptest::makeFile(folder, QStringLiteral("locked.txt"));
    const QString open = apptest::makeFile(folder, QStringLiteral("open.txt"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, plainDetection());
    App::Event_OpenDocument({locked, open});
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(alerts.alerts.first().message.contains(QStringLiteral("locked.txt")));
    EXPECT_EQ(openedFiles(), (QStringList{"open.txt"}));
}

TEST(OpenRequests, LaunchWithFiles) {
    const QString folder = tovtest::freshFolder(QStringLiteral("launch"));
    const QString file = apptest::makeFile(folder, QStringLiteral("given.txt"));
    tovtest::RecordingAlertSink alerts;
    App::startUp({file}, plainDetection());
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"given.txt"}));
}

TEST(OpenRequests, LaunchWhoseFilesAllFailStillGivesAWindow) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({tovtest::homeDir() + QStringLiteral("/missing.txt")});
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"Untitled"}));
}

TEST(OpenRequests, OpenPanelStartsBesideTheRightFile) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    const QString recentFolder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString shownFolder = tovtest::freshFolder(QStringLiteral("shown"));
    const QString recent = apptest::makeFile(recentFolder, QStringLiteral("recent.txt"));
    const QString shown = apptest::makeFile(shownFolder, QStringLiteral("shown.txt"));

    forPlefs::pOpenEncodingID = 1;
    App::FileOpenBegin(QString());
    ASSERT_TRUE(App::myOpenPanel);
    EXPECT_EQ(App::myOpenPanel->chosenEncoding(), EncodingID::UTF8);
    QPointer<OpenPanel::myNSOpenPanel> first = App::myOpenPanel;

    forPlefs::pRecentUseFileAlias = forAliasConvert::toAliasString(recent);
    App::FileOpenBegin(recentFolder + QStringLiteral("/gone.txt")); // a file that is gone: the panel
    EXPECT_NE(App::myOpenPanel, first);
    EXPECT_EQ(App::myOpenPanel->directory().absolutePath(), recentFolder);

    auto record = std::make_shared<FileClass>();
    record->setFile(shown);
    App::w->fc = record;
    App::FileOpenBegin(QString());
    EXPECT_EQ(App::myOpenPanel->directory().absolutePath(), shownFolder);
}
