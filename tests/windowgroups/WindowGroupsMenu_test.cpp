// The Window Group submenu built from RegisterFrame.xml, and groups applied to the document window
// from it and through the switch bar's hooks.
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/DocumentServices.h"
#include "document/ui/Window1.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "shared/ui/WindowEx.h"
#include "text/Installed.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace RegisterFrame;

namespace {

WindowGroupPtr documentGroup(const QString& name, double x, double y, double width, double height) {
    return std::make_shared<WindowGroupClass>(
        WindowGroupClass{{FrameClass{QStringLiteral("FindPanel"), 1, 2, 3, 4, QStringLiteral("0")},
                          FrameClass{QStringLiteral("Document"), x, y, width, height, QStringLiteral("1")}},
                         name});
}

QMenu* groupMenu() {
    return MainMenuBar::menu(QStringLiteral("WindowGroup"));
}

WindowPlacement::StoredFrame frameOf(double x, double y, double width, double height) {
    return {int(y), int(x), int(width), int(height)};
}

} // namespace

TEST(WindowGroupsMenu, RebuiltWholeFromTheFile) {
    App::Event_Open(); // builds the submenu once, from no file
    QMenu* menu = groupMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* registerItem = menu->actions().at(0);
    EXPECT_EQ(registerItem->objectName(), QStringLiteral("WindowRegister"));

    QList<WindowGroupPtr> groups;
    for (const char* name : {"A&B", "-", "", "4", "5", "6", "7", "8", "9", "tenth"})
        groups.append(documentGroup(QString::fromUtf8(name), 10, 20, 640, 420));
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), groups));
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        WindowGroups::RefrashGroupMenu(App::windowGroupLinks());
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 12) << rebuild; // never more with each rebuild
        EXPECT_EQ(items.at(0), registerItem);
        EXPECT_TRUE(items.at(1)->isSeparator());
        for (int i = 0; i < 10; ++i) {
            const QAction* item = items.at(i + 2);
            EXPECT_FALSE(item->isSeparator()) << i;
            EXPECT_EQ(item->text(), LocalizedMenu::plainMenuText(groups[i]->Name)) << i;
            EXPECT_EQ(item->shortcut(),
                      i < 9 ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence())
                << i;
        }
    }

    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(), {}));
    WindowGroups::RefrashGroupMenu(App::windowGroupLinks());
    EXPECT_EQ(menu->actions(), QList<QAction*>{registerItem});
}

TEST(WindowGroupsMenu, AppliesToTheDocumentWindow) {
    App::Event_Open();
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(),
                         {documentGroup(QStringLiteral("first"), 50, 60, 640, 420),
                          documentGroup(QStringLiteral("second"), 100.75, 30, 600, 400.5)}));
    WindowGroups::RefrashGroupMenu(App::windowGroupLinks());
    QMenu* menu = groupMenu();
    ASSERT_EQ(menu->actions().size(), 4);

    // No document window: the group makes one at its frame.
    ASSERT_FALSE(App::w);
    menu->actions().at(2)->trigger();
    ASSERT_TRUE(App::w);
    Window1* window = App::w;
    EXPECT_EQ(WindowEx::storedFrameOf(window), frameOf(50, 60, 640, 420));
    EXPECT_EQ(forPlefs::pFindWinX, 1); // a panel the program lacks still gets the stored frame
    EXPECT_EQ(forPlefs::pFindWinHeight, 4);

    // With the window open: it moves, and the preferences hold the frame truncated.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(App::w, window);
    EXPECT_EQ(WindowEx::storedFrameOf(window), (WindowPlacement::StoredFrame{30, 101, 600, 401}));
    EXPECT_EQ(forPlefs::pWinX, 100);
    EXPECT_EQ(forPlefs::pWinHeight, 400);

    // The switch bar applies a group of its own reading by position.
    EXPECT_EQ(Installed<DocumentServices>::get().ReadWindowGroupNames(), (QStringList{"first", "second"}));
    Installed<DocumentServices>::get().setGroup(0, true);
    Installed<DocumentServices>::get().setGroup(0, false);
    EXPECT_EQ(WindowEx::storedFrameOf(window), frameOf(50, 60, 640, 420));
    Installed<DocumentServices>::get().setGroup(2, true); // beyond the reading: nothing
    Installed<DocumentServices>::get().setGroup(-1, false);
    EXPECT_EQ(WindowEx::storedFrameOf(window), frameOf(50, 60, 640, 420));
}
