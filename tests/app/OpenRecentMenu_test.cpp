// File > Open Recent as the menu shows it: newest first with a separator and "Clear Menu", a
// cleared list that stays cleared after a quit and a launch, the list rebuilt at launch, and what
// choosing an entry does.
#include "AppTestSupport.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/OpenRecentMenu.h"
#include "app/ui/WindowMenu.h"
#include "fileio/OpenFile.h"
#include "shared/OpenRecent.h"
#include "shared/forPlefs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The Open Recent submenu, looked up by its command name.
QMenu* recentMenu() {
    return MainMenuBar::menu(QStringLiteral("FileOpenRecent"));
}

// The texts the submenu shows; a separator shows as "-".
QStringList shown() {
    QStringList texts;
    for (QAction* action : recentMenu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The first action whose text matches exactly, or null; callers use the result without checking.
QAction* entryNamed(const QString& text) {
    for (QAction* action : recentMenu()->actions())
        if (action->text() == text) return action;
    return nullptr;
}

} // namespace

// Each SetOpenRecentMenu adds the file and rebuilds the submenu. "b & c.txt" shows as "b && c.txt"
// because Qt would take a single "&" as a shortcut marker.
TEST(OpenRecentMenu, NewestFirstAndAClearMenuThatLasts) {
    const QString folder = tovtest::freshFolder(QStringLiteral("recent"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b & c.txt"));
    OpenRecent::SetOpenRecentMenu(a);
    OpenRecent::SetOpenRecentMenu(b);
    OpenRecent::SetOpenRecentMenu(a);
    EXPECT_EQ(shown(), (QStringList{"a.txt", "b && c.txt", "-", "Clear Menu"}));
    // Each entry carries its file's path as its action data.
    EXPECT_EQ(entryNamed(QStringLiteral("a.txt"))->data().toString(), a);
    EXPECT_EQ(OpenRecent::arrOpenRecentFile.size(), 2);

    // Stored at a quit, then cleared and stored again: the next launch finds it empty.
    forPlefs::UserDefaultsWrite();
    // Clearing leaves only a disabled "Clear Menu", with no separator above it.
    entryNamed(QStringLiteral("Clear Menu"))->trigger();
    EXPECT_EQ(shown(), (QStringList{"Clear Menu"}));
    EXPECT_FALSE(recentMenu()->actions().first()->isEnabled());
    EXPECT_TRUE(OpenRecent::arrOpenRecentFile.isEmpty());
    // The empty list is stored. The add after it changes only the list in memory, and reading the
    // stored settings puts the empty list back.
    forPlefs::UserDefaultsWrite();
    OpenRecent::SetOpenRecentMenu(a);
    forPlefs::UserDefaultsRead();
    EXPECT_TRUE(OpenRecent::arrOpenRecentFile.isEmpty());
}

TEST(OpenRecentMenu, LaunchRebuildsTheStoredList) {
    const QString folder = tovtest::freshFolder(QStringLiteral("stored"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    const QString gone = apptest::makeFile(folder, QStringLiteral("gone.txt"));
    for (const QString& file : {a, gone, b})
        OpenRecent::SetOpenRecentMenu(file);
    forPlefs::UserDefaultsWrite();
    OpenRecent::arrOpenRecentFile.clear();
    QFile::remove(gone);

    tovtest::RecordingAlertSink alerts;
    App::startUp({});
    EXPECT_EQ(shown(), (QStringList{"b.txt", "a.txt", "-", "Clear Menu"}));
}

TEST(OpenRecentMenu, ChoosingAnEntry) {
    // Every file reads as UTF-8 without running the guess scripts.
    const OpenFile::Detector detector{{}, {}, [](const QString&) { return EncodingID::UTF8; }};
    tovtest::RecordingAlertSink alerts;
    App::startUp({}, detector);
    const QString folder = tovtest::freshFolder(QStringLiteral("choose"));
    const QString open = apptest::makeFile(folder, QStringLiteral("open.txt"));
    const QString trashed = apptest::makeFile(folder, QStringLiteral("trashed.txt"));
    const QString deleted = apptest::makeFile(folder, QStringLiteral("deleted.txt"));
    for (const QString& file : {open, trashed, deleted})
        OpenRecent::SetOpenRecentMenu(file);
    // Both actions are taken before their files move; each keeps the path it was built with.
    QAction* trashedEntry = entryNamed(QStringLiteral("trashed.txt"));
    QAction* deletedEntry = entryNamed(QStringLiteral("deleted.txt"));
    const QString trash = tovtest::dataHome() + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    ASSERT_TRUE(QFile::rename(trashed, trash + QStringLiteral("/trashed.txt")));
    ASSERT_TRUE(QFile::remove(deleted));

    // The entry keeps the file it was built with: moved to the Trash after, or deleted.
    deletedEntry->trigger();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Called with the file's new place in the Trash, the action raises the Trash alert.
    OpenRecent::OpenRecentMenuItem_Action(trash + QStringLiteral("/trashed.txt"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().message,
              QStringLiteral("There are the document “trashed.txt” in Trash."));
    // The old path no longer exists, so this entry, unlike the call above, raises nothing: the
    // count stays 1.
    trashedEntry->trigger(); // its file is gone from where it was listed
    EXPECT_EQ(alerts.alerts.size(), 1);

    // Choosing the entry opens a window listed in the Window menu and moves the file to the top of
    // Open Recent.
    entryNamed(QStringLiteral("open.txt"))->trigger();
    QStringList windows;
    for (WindowMenuItem* entry : WindowMenu::entries())
        windows.append(entry->text());
    EXPECT_TRUE(windows.contains(QStringLiteral("open.txt")));
    EXPECT_EQ(shown().first(), QStringLiteral("open.txt"));
}

TEST(OpenRecentMenu, CtrlRevealsTheFileAndChangesNothing) {
    // No desktop on the session bus: revealing opens the file's folder.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + tovtest::homeDir() +
                                                          QStringLiteral("/run/no-bus")));
    tovtest::UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    const QString folder = tovtest::freshFolder(QStringLiteral("reveal"));
    const QString a = apptest::makeFile(folder, QStringLiteral("a.txt"));
    const QString b = apptest::makeFile(folder, QStringLiteral("b.txt"));
    OpenRecent::SetOpenRecentMenu(a);
    OpenRecent::SetOpenRecentMenu(b);

    tovtest::LowerLinksStandIn links;
    // Ctrl is reported as held while the entry is chosen; the modifiers and the URL handler are
    // reset just after so the tests that follow are not affected.
    links.modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    entryNamed(QStringLiteral("a.txt"))->trigger();
    links.modifiers = {};
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(recorder.opened.size(), 1);
    // The folder's URL is opened, no document window appears and the menu order stays b, a.
    EXPECT_EQ(recorder.opened.first(), QUrl::fromLocalFile(folder));
    EXPECT_TRUE(App::documentWindows().isEmpty());
    EXPECT_EQ(shown(), (QStringList{"b.txt", "a.txt", "-", "Clear Menu"}));
}

