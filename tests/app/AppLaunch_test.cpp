// Launch and quit as the user meets them: preferences read, data files loaded in their order,
// remembered themes, the first untitled windows, the settings question with Ctrl (and Shift) held
// and both answers, the preferences written at quit unless the run was marked.
#include "LowerLinksStandIn.h"
#include "StandInLinks.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/AppQuit.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/ChangeLogWindow.h"
#include "document/ui/Window1.h"
#include "shared/AliveTheme.h"
#include "shared/AppSupport.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/WindowEx.h"
#include "themes/Theme.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void storePreferences(int marginLR) {
    QSettings store(forPlefs::preferencesFilePath(), QSettings::IniFormat);
    store.setValue(QStringLiteral("Prefs Ver"), 6);
    store.setValue(QStringLiteral("MarginLR"), marginLR);
    store.setValue(QString::fromUtf16(u"\uFF57indowSetting"), QVariantList{300, 120, 500, 350});
}

int storedMarginLR() {
    return QSettings(forPlefs::preferencesFilePath(), QSettings::IniFormat)
        .value(QStringLiteral("MarginLR"))
        .toInt();
}

// Counts the quit requests instead of quitting the test program.
struct QuitRecorder : QuitHandler {
    int requests = 0;
    QuitRecorder() { Installed<QuitHandler>::install(this); }
    ~QuitRecorder() override { Installed<QuitHandler>::install(&App::defaults().quit); }
    void quit() override { ++requests; }
};

} // namespace

TEST(AppLaunch, PreferencesThemesAndTheFirstWindows) {
    storePreferences(9);
    tovtest::RecordingAlertSink alerts;
    App::startUp({});

    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(forPlefs::pMarginLR, 9);
    EXPECT_FALSE(App::IsPrefsDeleteMode);
    EXPECT_FALSE(Theme::ALL.isEmpty()); // the shipped default themes
    ASSERT_TRUE(AliveTheme::DefaultThemeClass);
    ASSERT_TRUE(AliveTheme::RecentThemeClass);
    EXPECT_EQ(AliveTheme::RecentThemeClass->Name,
              AliveTheme::DefaultThemeClass->Name + QStringLiteral(" Child"));
    EXPECT_FALSE(AliveTheme::LastWindowThemeClass);
    EXPECT_EQ(App::windowMenuDefaultUbound, 8);
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("AppAbout"))->text(), QStringLiteral("About Tovarel"));
    EXPECT_EQ(MainMenuBar::action(QStringLiteral("HelpMenuHelp"))->text(), QStringLiteral("Tovarel Help"));
    EXPECT_FALSE(App::versionPCRE.isEmpty());
    // An empty recent list leaves only the plain "Clear Menu" item.
    const QList<QAction*> recent = MainMenuBar::menu(QStringLiteral("FileOpenRecent"))->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first()->text(), QStringLiteral("Clear Menu"));
    EXPECT_FALSE(forPlefs::pCharClassWhitespacesA.isEmpty());

    const QList<Window1*> windows = App::documentWindows();
    ASSERT_EQ(windows.size(), 1);
    Window1* first = windows.first();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(App::w, first);
    EXPECT_EQ(WindowEx::storedFrameOf(first), (WindowPlacement::StoredFrame{300, 120, 500, 350}));

    ASSERT_TRUE(App::menuCommand(QStringLiteral("FileNew")));
    Window1* second = App::w;
    ASSERT_NE(second, first);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(second->size(), first->size());
    EXPECT_EQ(App::documentWindows().size(), 2);

    // The platform asking for a new document while one shows makes none.
    App::Event_NewDocument();
    EXPECT_EQ(App::documentWindows().size(), 2);

    // The change-log window is part of the program.
    EXPECT_TRUE(App::menuCommand(QStringLiteral("HelpChangeLog")));
    ASSERT_TRUE(ChangeLogWindow::instance());
    EXPECT_TRUE(ChangeLogWindow::instance()->isVisible());
}

TEST(AppLaunch, PerlVersionArrivesWithoutHoldingUpTheLaunch) {
    App::Event_Open();
    ASSERT_TRUE(tovtest::waitUntil([] { return App::versionPerl.startsWith(u'v'); }, tovtest::kPatientMs));
}

// An interpreter that never answers is ended at the time-out instead of living on beside the
// program; the Perl version then stays empty.
TEST(AppLaunch, PerlVersionReadThatHangsIsEnded) {
    const QString bin = tovtest::freshFolder(QStringLiteral("hangingbin"));
    const QString pidFile = bin + QStringLiteral("/pid");
    ASSERT_TRUE(tovtest::writeFile(bin + QStringLiteral("/perl"),
                                   "#!/bin/sh\necho $$ > \"${0%/*}/pid\"\nexec /bin/sleep 60\n"));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/perl"), QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin));
    // Long enough for the script to write its number even on a loaded machine; it is killed
    // afterwards either way.
    App::setPerlVersionTimeoutMs(5000);
    App::Event_Open();
    qputenv("PATH", path);

    QString pid;
    ASSERT_TRUE(tovtest::waitUntil(
        [&] {
            QFile file(pidFile);
            if (file.open(QIODevice::ReadOnly)) pid = QString::fromLatin1(file.readAll()).trimmed();
            return !pid.isEmpty();
        },
        tovtest::kPatientMs));
    // Gone, and reaped by the program: no process of that number is left.
    EXPECT_TRUE(tovtest::waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid); },
                                   tovtest::kPatientMs));
    EXPECT_TRUE(App::versionPerl.isEmpty());
}

TEST(AppLaunch, DataFilesLoadInTheirOrder) {
    struct Links : tovtest::StandInLinks {
        QStringList calls;
        void getCharClassSetting() override { calls << QStringLiteral("charClasses"); }
        void saveCharClassFile() override { calls << QStringLiteral("saveCharClasses"); }
        void ReadStockFile() override { calls << QStringLiteral("stock"); }
        bool ReadCheckupXML() override {
            calls << QStringLiteral("checkup");
            return true;
        }
        void SaveCheckupXML() override { calls << QStringLiteral("saveCheckup"); }
        void RefrashViewThemeMenu(qint64 index) override { calls << QStringLiteral("themes %1").arg(index); }
        void RefrashGroupMenu() override { calls << QStringLiteral("groups"); }
    } links;
    const QStringList& calls = links.calls;
    App::Event_Open();
    EXPECT_EQ(calls, (QStringList{"charClasses", "saveCharClasses", "stock", "checkup", "saveCheckup",
                                  "themes 0", "groups"}));

    // The five built-in classes, exactly as long as they must be.
    EXPECT_EQ(forPlefs::pCharClassWhitespacesA.size(), 83);
    EXPECT_TRUE(forPlefs::pCharClassWhitespacesA.startsWith(QStringLiteral("[\\x{0009}\\x{0020}")));
    EXPECT_EQ(forPlefs::pCharClassWhitespacesB.size(), 75);
    EXPECT_EQ(forPlefs::pCharClassFullWidthLeftBrackets, QStringLiteral("[〈《「『【〔〖〘﹝（［｛｟]"));
    EXPECT_EQ(forPlefs::pCharClassFullWidthRightBrackets, QStringLiteral("[〉》」』】〕〗〙﹞）］｝｠]"));
    EXPECT_EQ(forPlefs::pCharClassFullWidthChars.size(), 2519);
    EXPECT_TRUE(forPlefs::pCharClassFullWidthChars.endsWith(QStringLiteral("\\x{20000}-\\x{2FFFF}]")));
}

TEST(AppLaunch, StoredCharClassesAreKept) {
    struct Links : tovtest::StandInLinks {
        bool saved = false;
        void getCharClassSetting() override {
            forPlefs::pCharClassWhitespacesA = QStringLiteral("[a]");
            forPlefs::pCharClassWhitespacesB.clear();
        }
        void saveCharClassFile() override { saved = true; }
    } links;
    const bool& saved = links.saved;
    App::Event_Open();
    EXPECT_FALSE(saved);
    EXPECT_EQ(forPlefs::pCharClassWhitespacesA, QStringLiteral("[a]"));
    EXPECT_TRUE(forPlefs::pCharClassWhitespacesB.isEmpty());
}

TEST(AppLaunch, QuitWritesPreferencesUnlessMarked) {
    storePreferences(9);
    App::Event_Open();
    forPlefs::pMarginLR = 12;
    App::Event_Close();
    EXPECT_EQ(storedMarginLR(), 12);

    App::IsPrefsDeleteMode = true;
    forPlefs::pMarginLR = 15;
    App::Event_Close();
    EXPECT_EQ(storedMarginLR(), 12);
}

// The question asked with Ctrl held at launch, in both languages and with both answers.
TEST(AppLaunch, SettingsQuestionWithCtrlHeld) {
    struct Case {
        Qt::KeyboardModifiers keys;
        Other::AlertButton answer;
        const char* lang;
        const char* message;
        bool folderDeleted;
        bool preferencesDeleted;
    };
    const Case cases[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, Other::AlertButton::Action, "en",
         "All settings of Tovarel will be deleted.", true, true},
        {Qt::ControlModifier, Other::AlertButton::Action, "en",
         "The preference file (.plist) is initialized.", false, true},
        {Qt::ControlModifier | Qt::ShiftModifier, Other::AlertButton::Cancel, "ja",
         "トヴァレルの全設定を削除します。", false, false},
        {Qt::ControlModifier, Other::AlertButton::Cancel, "ja", "初期設定ファイル（.plst）を削除します。",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        storePreferences(9);
        const QString folder = Other::getMyApplicationSupportFolder();
        ASSERT_TRUE(tovtest::writeFile(folder + QStringLiteral("/Stock.xml"), "<stock/>"));
        forPlefs::resetToDefaults();
        App::IsPrefsDeleteMode = false;
        Localization::setInterfaceLanguage(QString::fromLatin1(c.lang));
        tovtest::LowerLinksStandIn links;
        links.modifiers = [&c] { return c.keys; };
        tovtest::RecordingAlertSink alerts(c.answer);
        QuitRecorder quit;

        App::Event_Open();
        QCoreApplication::processEvents();

        ASSERT_EQ(alerts.alerts.size(), 1);
        const Other::AlertRequest& question = alerts.alerts.first();
        EXPECT_EQ(question.message, QString::fromUtf8(c.message));
        EXPECT_EQ(question.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(question.parent, nullptr);
        EXPECT_EQ(question.actionCaption, QString::fromLatin1(c.lang) == u"ja"
                                              ? QStringLiteral("削除して終了")
                                              : QStringLiteral("Delete and Quit"));
        EXPECT_TRUE(App::IsPrefsDeleteMode);
        // The launch goes on and may make the folder again, but what was in it is gone.
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/Stock.xml")), !c.folderDeleted);
        EXPECT_EQ(QFileInfo::exists(forPlefs::preferencesFilePath()), !c.preferencesDeleted);
        const bool deleted = c.answer == Other::AlertButton::Action;
        EXPECT_EQ(quit.requests, deleted ? 1 : 0);
        // After "Cancel" the preferences are read; after a deletion nothing is.
        EXPECT_EQ(forPlefs::pMarginLR, deleted ? 4 : 9) << "the default is 4";

        // Marked either way: the quit writes nothing.
        forPlefs::pMarginLR = 21;
        App::Event_Close();
        if (c.preferencesDeleted)
            EXPECT_FALSE(QFileInfo::exists(forPlefs::preferencesFilePath()));
        else
            EXPECT_EQ(storedMarginLR(), 9);
    }
    Localization::setInterfaceLanguage(QString());
}

TEST(AppLaunch, DeleteAndQuitOpensNoWindow) {
    storePreferences(9);
    // Ctrl held through the launch, which installs the window system's own reading of the keys: a
    // key event leaves the key down for it.
    QWidget receiver;
    QTest::keyPress(&receiver, Qt::Key_Control, Qt::ControlModifier);
    tovtest::RecordingAlertSink alerts(Other::AlertButton::Action);
    App::startUp({});
    QuitRecorder quit;
    ASSERT_TRUE(tovtest::waitUntil([&] { return quit.requests == 1; }, tovtest::kPatientMs));
    EXPECT_TRUE(App::documentWindows().isEmpty());
}

TEST(AppLaunch, ClosingTheLastWindowQuitsUnlessAPanelShows) {
    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    QuitRecorder quit;
    ASSERT_EQ(App::documentWindows().size(), 1);

    // A visible tool panel keeps the program running; hiding it leaves nothing to work in.
    QWidget panel(nullptr, Qt::Tool);
    panel.show();
    Window1* window = App::w;
    App::closeThisWindow(window);
    window->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(App::w, nullptr);
    EXPECT_EQ(quit.requests, 0);

    panel.hide();
    ASSERT_TRUE(tovtest::waitUntil([&] { return quit.requests == 1; }, tovtest::kPatientMs));
}

// The keys are read live, one after the other: Ctrl, then Shift only while Ctrl is down, then Ctrl
// once more when the pair does not hold; each read sees the keys as they are at that moment.
TEST(AppLaunch, KeysAreReadOneAfterTheOther) {
    const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier),
        both(Qt::ControlModifier | Qt::ShiftModifier);
    struct Case {
        QList<Qt::KeyboardModifiers> reads; // what each read in turn finds
        const char* message;                // the question asked, or none
        int readsTaken;
    };
    const Case cases[] = {
        {{both, both}, "All settings of Tovarel will be deleted.", 2},
        {{both, ctrl, ctrl}, "The preference file (.plist) is initialized.", 3}, // Shift let go
        {{none, ctrl}, "The preference file (.plist) is initialized.", 2},       // Ctrl pressed late
        {{ctrl, ctrl, none}, nullptr, 3},                                        // Ctrl let go
        {{none, none}, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.readsTaken) + (c.message ? c.message : "no question"));
        App::IsPrefsDeleteMode = false;
        int taken = 0;
        tovtest::LowerLinksStandIn links;
        links.modifiers = [&] { return c.reads.value(taken++, none); };
        tovtest::RecordingAlertSink alerts(Other::AlertButton::Cancel);
        App::Event_Open();
        const int readsAtLaunch = taken;
        links.modifiers = {};
        EXPECT_EQ(readsAtLaunch, c.readsTaken);
        if (c.message) {
            ASSERT_EQ(alerts.alerts.size(), 1);
            EXPECT_EQ(alerts.alerts.first().message, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(alerts.alerts.isEmpty());
        }
        EXPECT_EQ(App::IsPrefsDeleteMode, c.message != nullptr);
    }
}
