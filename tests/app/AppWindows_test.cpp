// Closing a document window: the checkup panel forgets it, its frame is stored, a child of its
// theme is kept for the next window and, after the last window, View > Themes ticks the saved
// theme that theme comes from; Close Document without Saving with no window does nothing.
#include "StandInLinks.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppInternal.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "themes/Theme.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(AppWindows, ClosingKeepsAChildOfTheThemeAndTicksItsSavedTheme) {
    App::Event_Open();
    ASSERT_GT(Theme::ALL.size(), 3);
    const Theme::ThemeClass& saved = *Theme::ALL.at(2);
    struct Links : tovtest::StandInLinks {
        QList<Window1*> forgotten;
        qint64 ticked = -1;
        void forgetCheckupTarget(Window1* window) override { forgotten.append(window); }
        void RefrashViewThemeMenu(qint64 index) override { ticked = index; }
    } links;
    const QList<Window1*>& forgotten = links.forgotten;
    qint64& ticked = links.ticked;

    Window1* a = App::createNewWindow();
    Window1* b = App::createNewWindow();
    a->myTextView->sc = Theme::makeNewThemeClassChild(saved);
    b->myTextView->sc = Theme::makeNewThemeClassChild(*Theme::ALL.at(3));

    const Theme::ThemePtr working = a->myTextView->sc;
    a->close(); // the window reports its closing itself
    QCoreApplication::processEvents();
    EXPECT_EQ(forgotten, QList<Window1*>{a});
    ASSERT_TRUE(AliveTheme::LastWindowThemeClass);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass->Name, saved.Name + QStringLiteral(" Child Child"));
    EXPECT_EQ(AliveTheme::LastWindowThemeClass->ParentThemeID, saved.ID);
    EXPECT_NE(AliveTheme::LastWindowThemeClass, working) << "a new record";
    EXPECT_EQ(App::w, b);

    // The last window: View > Themes ticks the saved theme its theme comes from.
    ticked = -1;
    b->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(App::w, nullptr);
    EXPECT_TRUE(WindowMenu::entries().isEmpty());
    ASSERT_TRUE(AliveTheme::LastWindowThemeClass);
    EXPECT_EQ(AliveTheme::LastWindowThemeClass->ParentThemeID, Theme::ALL.at(3)->ID);
    EXPECT_EQ(ticked, 3);

    // With no document window the command is handled and does nothing.
    EXPECT_TRUE(App::FileCloseDocumentWithoutSaving_Action());
    EXPECT_EQ(App::w, nullptr);
}
