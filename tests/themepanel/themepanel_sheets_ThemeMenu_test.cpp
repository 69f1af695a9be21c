// View > Themes: rebuilt whole after its two fixed items from the saved themes, with the tick,
// the numbered shortcuts and a choice that applies the saved theme.
#include "themepanel/ui/ThemeMenu.h"

#include "../themes/ThemeWindowSupport.h"
#include "FitSupport.h"
#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "app/ui/MainMenuBar.h"
#include "document/ui/ThemeApply.h"
#include "shared/AliveTheme.h"
#include "shared/Localized.h"
#include "themepanel_sheets_FakeHost.h"
#include "themes/Theme.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

// One line per item: its text, "[x]" when ticked, "(off)" when disabled, then its shortcut.
QStringList items() {
    // Walks the ViewTheme menu's actions in their order and turns each separator into "---", so a
    // test compares the menu's layout as well as its texts.
    QStringList lines;
    for (QAction* a : MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions()) {
        if (a->isSeparator()) {
            lines << QStringLiteral("---");
            continue;
        }
        QString line = a->text();
        if (a->isChecked()) line += QStringLiteral(" [x]");
        if (!a->isEnabled()) line += QStringLiteral(" (off)");
        // PortableText renders the shortcut the same way on every platform, for example
        // "Ctrl+Alt+Shift+1", so the expected strings can be written out literally.
        if (!a->shortcut().isEmpty()) line += u' ' + a->shortcut().toString(QKeySequence::PortableText);
        lines << line;
    }
    return lines;
}

using sheettest::setThemes;

// The first fixed item as items() renders it: its text followed by its shortcut. Every test
// expects it at the top, followed by a separator.
const QString kSetting = QStringLiteral("Setting... Ctrl+T");

} // namespace

// With an empty theme list, refreshing leaves the two fixed items and adds one disabled
// placeholder. The second check ties the placeholder's text to Localized::kNoTheme() in English.
TEST(ThemeMenu, AnEmptyListGivesADisabledNoTheme) {
    themeServices().RefrashViewThemeMenu(0);
    EXPECT_EQ(items(), (QStringList{kSetting, QStringLiteral("---"), QStringLiteral("No Theme (off)")}));
    EXPECT_EQ(Localized::kNoTheme(), QStringLiteral("No Theme"));
}

TEST(ThemeMenu, SeparatorsTakeNoNumberAndOnlyNineAreNumbered) {
    // Twelve entries, one of them a separator, leave eleven names, which is more than the nine
    // digits. "&K" checks that an ampersand in a name is shown as it is typed.
    setThemes({"A", "-", "B", "C", "D", "E", "F", "G", "H", "I", "J", "&K"});
    struct Case {
        qint64 index;
        QString ticked; // none: empty
    } cases[] = {{0, "A"}, {1, ""}, {2, "B"}, {11, "&K"}, {12, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        themeServices().RefrashViewThemeMenu(c.index);
        const QStringList lines = items();
        // The menu always holds the two fixed items plus one action per list entry, separators
        // included, whichever index is ticked.
        ASSERT_EQ(lines.size(), 2 + 12);
        EXPECT_EQ(lines.mid(0, 2), (QStringList{kSetting, QStringLiteral("---")}));
        QStringList wanted;
        // A single ampersand in a QAction's text marks a mnemonic, so the menu shows "&K" by
        // doubling it to "&&K".
        const QStringList names = {"A", "-", "B", "C", "D", "E", "F", "G", "H", "I", "J", "&&K"};
        int digit = 0;
        for (const QString& name : names) {
            // A separator takes no digit, so "B" gets 2 rather than 3.
            if (name == u"-") {
                wanted << QStringLiteral("---");
                continue;
            }
            QString line = name;
            // The tick is matched against the name with its ampersands undone, so "&&K" matches
            // the case's "&K".
            if (QString(name).replace(QStringLiteral("&&"), QStringLiteral("&")) == c.ticked)
                line += QStringLiteral(" [x]");
            // Only names count. Tracing the list: A=1, B=2 and so on up to I=9. "J" and "&&K" are
            // numbered 10 and 11, which fails the test, so they get no shortcut.
            if (++digit <= 9) line += QStringLiteral(" Ctrl+Alt+Shift+%1").arg(digit);
            wanted << line;
        }
        EXPECT_EQ(lines.mid(2), wanted);
    }
}

TEST(ThemeMenu, ChoosingAThemeAppliesItAndTicksItAlone) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    themetest::Document doc;
    setThemes({"Night", "-", "Day"});
    // Index 2 is "Day", because index 1 is the separator. Its distinct back colour shows later
    // whether this theme reached the view.
    Theme::ALL[2]->BackColor = Color(0x223344);
    themeServices().RefrashViewThemeMenu(0);

    // Action 4 is Day: the two fixed items are 0 and 1, Night is 2 and the separator is 3.
    QAction* day = MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions().at(4);
    ASSERT_EQ(day->text(), QStringLiteral("Day"));
    day->trigger();
    ASSERT_TRUE(doc.view->sc);
    EXPECT_EQ(doc.view->sc->ParentThemeID, Theme::ALL[2]->ID);
    // The view holds its own object, which points back to the saved theme through ParentThemeID
    // but is not the saved theme itself.
    EXPECT_NE(doc.view->sc, Theme::ALL[2]);
    EXPECT_EQ(doc.view->appearance().myBackgraundColor, Color(0x223344));
    // The tick moves from Night, which was ticked at the refresh, to Day alone, and both items
    // keep their digits.
    EXPECT_EQ(items().mid(2), (QStringList{QStringLiteral("Night Ctrl+Alt+Shift+1"), QStringLiteral("---"),
                                           QStringLiteral("Day [x] Ctrl+Alt+Shift+2")}));

    // Again: a fresh working copy, and the same items.
    const Theme::ThemePtr first = doc.view->sc;
    // The action is fetched from the menu again rather than reusing day, because each refresh
    // rebuilds the menu's actions.
    MainMenuBar::menu(QStringLiteral("ViewTheme"))->actions().at(4)->trigger();
    EXPECT_NE(doc.view->sc, first);
    // Choosing the same theme again still gives five items: two fixed, Night, the separator and
    // Day.
    EXPECT_EQ(items().size(), 5);
}

TEST(ThemeMenu, TheNumberedShortcutAppliesTheTheme) {
    AliveTheme::DefaultThemeClass = Theme::makeDefaultThemeClass();
    themetest::Document doc;
    setThemes({"Night", "-", "Day"});
    themeServices().RefrashViewThemeMenu(0);
    // The window has to be active before the shortcut can reach the menu's action.
    doc.window->activateWindow();
    QApplication::setActiveWindow(doc.window.get());
    // Ctrl+Alt+Shift+2 is the second numbered name, Day, which sits at list index 2.
    QTest::keyClick(doc.view, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    ASSERT_TRUE(doc.view->sc);
    EXPECT_EQ(doc.view->sc->ParentThemeID, Theme::ALL[2]->ID);
}

// Each separator of the list shows as one, also two side by side and the one under the panel's
// command.
TEST(ThemeMenu, AdjacentSeparatorsEachShow) {
    // The list starts with a separator and has two separators side by side, so three list
    // separators plus the fixed one make four.
    setThemes({"-", "Night", "-", "-", "Day"});
    // Index 1 is Night, the first name, so Night gets the tick and digit 1.
    themeServices().RefrashViewThemeMenu(1);
    QMenu* menu = MainMenuBar::menu(QStringLiteral("ViewTheme"));
    ASSERT_EQ(items(), (QStringList{kSetting, "---", "---", "Night [x] Ctrl+Alt+Shift+1", "---", "---",
                                    "Day Ctrl+Alt+Shift+2"}));
    // items() sees only the actions. Popping the menu up and counting the separators actually
    // drawn catches any collapsing of adjacent ones.
    menu->popup(QPoint(0, 0));
    EXPECT_EQ(tovtest::drawnSeparators(menu), 4);
    // Hidden so the open popup does not carry over into later tests.
    menu->hide();
}
