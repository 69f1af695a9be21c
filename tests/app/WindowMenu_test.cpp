// The Window menu follows the document windows: one entry per window in the order they were made,
// marks on activation and minimizing, titles from the window's file, the current window after a
// close, the frame kept from the last window closed, and finding the window of a file.
#include "AppTestSupport.h"
#include "StandInLinks.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/Window1.h"
#include "shared/FileClass.h"
#include "shared/forPlefs.h"
#include "shared/ui/WindowEx.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

WindowMenuItem* entryOf(Window1* window) {
    for (WindowMenuItem* entry : WindowMenu::entries())
        if (entry->IsWindow(window)) return entry;
    return nullptr;
}

// Activation requests still queued from showing new windows come first.
void activate(Window1* window) {
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

// What the document window does when it closes.
void closeWindow(Window1* window) {
    App::closeThisWindow(window);
    window->close();
    QCoreApplication::processEvents();
}

void giveFile(Window1* window, const QString& path) {
    auto record = std::make_shared<FileClass>();
    record->setFile(path);
    record->isPleinText = true;
    window->fc = record;
}

} // namespace

TEST(WindowMenu, EntriesFollowTheWindows) {
    App::Event_Open();
    QMenu* menu = MainMenuBar::menu(QStringLiteral("WindowMenu"));
    EXPECT_EQ(menu->actions().size(), 9);
    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    Window1* c = App::createNewWindow();
    EXPECT_EQ(menu->actions().size(), 12);
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"Untitled", "Untitled 2", "Untitled 3"}));
    activate(a);
    activate(b);
    EXPECT_EQ(App::w, b);

    // Closing the current window: the others keep their places and the one active before becomes
    // current.
    b->setWindowTitle(QStringLiteral("renamed & more"));
    c->setWindowTitle(QStringLiteral("c.txt"));
    WindowEx::SetWindowBounds(b, 40, 50, 420, 310);
    const WindowPlacement::StoredFrame frame = WindowEx::storedFrameOf(b);
    closeWindow(b);
    EXPECT_EQ(apptest::entryTexts(), (QStringList{"Untitled", "c.txt"}));
    EXPECT_EQ(App::w, a);
    EXPECT_EQ(App::documentWindows(), (QList<Window1*>{a, c}));
    EXPECT_EQ((WindowPlacement::StoredFrame{int(forPlefs::pWinY), int(forPlefs::pWinX),
                                            int(forPlefs::pWinWidth), int(forPlefs::pWinHeight)}),
              frame);

    // The numbering goes on: windows made so far are counted, closed ones included.
    Window1* d = App::createNewWindow();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Untitled 4"));

    // The last window closed leaves the fixed entries only, and no current window; the next
    // window takes the frame of the window that closed last.
    struct Links : tovtest::StandInLinks {
        int themeMenuTick = -1;
        void RefrashViewThemeMenu(qint64 index) override { themeMenuTick = int(index); }
    } links;
    const int& themeMenuTick = links.themeMenuTick;
    for (Window1* window : {a, c, d})
        closeWindow(window);
    EXPECT_EQ(menu->actions().size(), 9);
    EXPECT_EQ(App::w, nullptr);
    EXPECT_EQ(themeMenuTick, 0);
    Window1* e = App::createNewWindow();
    EXPECT_EQ(WindowEx::storedFrameOf(e).width, int(forPlefs::pWinWidth));
}

TEST(WindowMenu, MarksOnActivationAndMinimizing) {
    App::Event_Open();
    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    activate(a);
    activate(b);
    EXPECT_FALSE(entryOf(a)->isChecked());
    EXPECT_TRUE(entryOf(b)->isChecked());
    EXPECT_TRUE(entryOf(b)->icon().isNull());

    b->setWindowTitle(QStringLiteral("B title"));
    b->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(entryOf(b)->isMiniaturized);
    EXPECT_TRUE(entryOf(b)->isChecked());
    EXPECT_FALSE(entryOf(b)->icon().isNull()); // the diamond
    EXPECT_EQ(entryOf(b)->text(), QStringLiteral("B title"));

    activate(a);
    EXPECT_TRUE(entryOf(a)->isChecked());
    EXPECT_TRUE(entryOf(b)->isChecked());
    EXPECT_TRUE(entryOf(b)->isMiniaturized);

    // Choosing the entry of the minimized window shows it.
    entryOf(b)->trigger();
    EXPECT_FALSE(b->isMinimized());
    activate(b);
    EXPECT_FALSE(entryOf(a)->isChecked());
    EXPECT_FALSE(entryOf(b)->isMiniaturized);
    EXPECT_TRUE(entryOf(b)->icon().isNull());
}

TEST(WindowMenu, TitlesFollowTheFile) {
    const QString folder = tovtest::freshFolder(QStringLiteral("titles"));
    const QString file = folder + QStringLiteral("/first.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));

    forWindowMenu::RefreshWindowMenuTitle(); // nothing open: nothing happens
    App::Event_Open();
    Window1* window = App::createNewWindow();
    giveFile(window, file);
    activate(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("first.txt"));
    EXPECT_EQ(window->windowFilePath(), file);
    EXPECT_EQ(entryOf(window)->text(), QStringLiteral("first.txt"));

    // Renamed while open: the window keeps the name it has, where its next save writes.
    const QString renamed = folder + QStringLiteral("/second & third.txt");
    ASSERT_TRUE(QFile::rename(file, renamed));
    Window1* other = App::createNewWindow();
    activate(other);
    activate(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("first.txt"));
    EXPECT_EQ(window->windowFilePath(), file);
    EXPECT_EQ(entryOf(window)->text(), QStringLiteral("first.txt"));

    // A title with an ampersand shows it in the menu; a deleted file leaves the last title; a
    // document not read as plain text keeps its own.
    const QString ampersand = folder + QStringLiteral("/fourth & fifth.txt");
    ASSERT_TRUE(tovtest::writeFile(ampersand, "x"));
    giveFile(window, ampersand);
    activate(other);
    activate(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("fourth & fifth.txt"));
    EXPECT_EQ(entryOf(window)->text(), QStringLiteral("fourth && fifth.txt"));
    ASSERT_TRUE(QFile::remove(ampersand));
    activate(other);
    activate(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("fourth & fifth.txt"));

    other->setWindowTitle(QStringLiteral("data.xml.txt"));
    window->setWindowTitle(QStringLiteral("changed"));
    forWindowMenu::RefreshWindowMenuTitle();
    EXPECT_EQ(entryOf(other)->text(), QStringLiteral("data.xml.txt"));
    EXPECT_EQ(entryOf(window)->text(), QStringLiteral("changed"));
}

TEST(WindowMenu, FindingTheWindowOfAFile) {
    const QString folder = tovtest::freshFolder(QStringLiteral("find"));
    const QString file = folder + QStringLiteral("/shown.txt");
    const QString other = folder + QStringLiteral("/other.txt");
    ASSERT_TRUE(tovtest::writeFile(file, "x"));
    ASSERT_TRUE(tovtest::writeFile(other, "y"));
    ASSERT_TRUE(QFile::link(file, folder + QStringLiteral("/link.txt")));

    EXPECT_FALSE(App::IsOpendThisFile(file)); // no window at all
    App::Event_Open();
    Window1* untitled = App::createNewWindow();
    Window1* shown = App::createNewWindow();
    giveFile(shown, file);
    activate(untitled);

    struct Case {
        QString path;
        bool found;
    };
    const Case cases[] = {
        {file, true},
        {folder + QStringLiteral("/link.txt"), true},   // the same file by another name
        {folder + QStringLiteral("/SHOWN.txt"), false}, // file names differ by case here
        {other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(App::IsOpendThisFile(c.path), c.found);
    }
}

TEST(WindowMenu, OneActivationIsOneBecomeMain) {
    App::Event_Open();
    struct Links : tovtest::StandInLinks {
        int rebuilt = 0;
        void RefrashViewThemeMenu(qint64) override { ++rebuilt; }
    } links;
    int& rebuilt = links.rebuilt;
    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    activate(a);
    activate(b);
    rebuilt = 0;
    activate(a);
    EXPECT_EQ(App::w, a);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(entryOf(a)->isChecked());
    EXPECT_FALSE(entryOf(b)->isChecked());
}

TEST(WindowMenu, ReindentedXmlKeepsItsTitleAndFullScreenIsFollowed) {
    const QString file = tovtest::freshFolder(QStringLiteral("xml")) + QStringLiteral("/data.xml");
    ASSERT_TRUE(tovtest::writeFile(file, "<a/>"));
    App::Event_Open();
    Window1* window = App::createNewWindow();
    auto record = std::make_shared<FileClass>();
    record->setFile(file);
    record->isPleinText = false; // read as XML and re-indented
    window->fc = record;
    window->setWindowTitle(QStringLiteral("data.xml.txt"));
    activate(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("data.xml.txt"));
    EXPECT_TRUE(window->windowFilePath().isEmpty());
    EXPECT_EQ(entryOf(window)->text(), QStringLiteral("data.xml.txt"));

    auto* delegate = window->findChild<NSWindowDelegate*>();
    ASSERT_NE(delegate, nullptr);
    EXPECT_FALSE(delegate->isFullScreen);
    window->showFullScreen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate->isFullScreen);
    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->isFullScreen);
}
