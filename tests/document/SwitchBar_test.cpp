// The switch bar: its zones under real presses, its tints and lines, and its pop-up menu, built
// anew at each opening from the sets, groups, themes and switches, and each choice carried out.
#include "DocumentWindowTestSupport.h"
#include "LowerLinksStandIn.h"
#include "StandInLinks.h"
#include "TestSupport.h"

#include "app/ui/App.h"
#include "document/ui/FindBar.h"
#include "document/ui/SwitchBar.h"
#include "shared/forPlefs.h"
#include "themes/Theme.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using doctest::Doc;

namespace {

// The menu as text: "-" for a separator, "Name >" before a submenu's own lines (indented), a
// trailing " ✓" for a tick and " [keys]" for a shortcut.
void describe(const QMenu* menu, QStringList& lines, const QString& indent = QString()) {
    // Walks only this menu's own actions; submenus are reached by the recursion below, and each
    // level adds two spaces of indent.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("-"));
        } else if (action->menu()) {
            // A submenu's title line carries no tick or shortcut; its items follow on their own
            // indented lines.
            lines.append(indent + action->text() + QStringLiteral(" >"));
            describe(action->menu(), lines, indent + QStringLiteral("  "));
        } else {
            QString line = indent + action->text();
            // The tick is added before the shortcut, so a ticked item with keys reads "Name ✓
            // [keys]", the order the expected lists use.
            if (action->isChecked()) line += QStringLiteral(" ✓");
            // QKeySequence::toString gives the portable form such as "Ctrl+Alt+L", which is how
            // the expected lines spell the keys.
            if (!action->shortcut().isEmpty())
                line += QStringLiteral(" [") + action->shortcut().toString() + u']';
            lines.append(line);
        }
    }
}

// Opens the menu with a press in the menu zone, records it and chooses `path` (nothing when empty).
struct MenuUser {
    tovtest::LowerLinksStandIn links;
    // Text of the latest menu as describe renders it, cleared and refilled at each opening.
    QStringList lastMenu;
    // Count of menu openings, used by PressesActByZone to tell a press in the menu zone from one
    // elsewhere.
    int openings = 0;
    // Path of item texts to choose at the next opening; when it is empty the menu is dismissed.
    QStringList choice;

    MenuUser() {
        // The hook returns the chosen action, or nullptr when choice is empty, which the bar takes
        // as a dismissal; ChoicesAreCarriedOut checks that a dismissed menu leaves the text alone.
        links.menu = [this](QMenu* menu, const QPoint&) -> QAction* {
            ++openings;
            lastMenu.clear();
            describe(menu, lastMenu);
            return choice.isEmpty() ? nullptr : tovtest::actionAt(menu, choice);
        };
    }
    // The path is stored before the press because the hook runs during mouseClick and reads choice
    // then.
    void open(Doc& doc, const QStringList& path = {}) {
        choice = path;
        // x = 8 lies in the menu zone, which the table in PressesActByZone puts at x 0 to 19.
        QTest::mouseClick(doc->SwitchContainer1, Qt::LeftButton, {}, QPoint(8, 8));
    }
};

// Mixes over onto under at alpha out of 255 per channel, rounding to nearest through the +127;
// e.g. under 255, over 0 and alpha 67 give (255·188 + 127) / 255 = 188.
QColor blend(const QColor& under, const QColor& over, int alpha) {
    auto mix = [&](int u, int o) { return (u * (255 - alpha) + o * alpha + 127) / 255; };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

// Allows up to 2 per channel, so a painted pixel still matches when its rounding differs slightly
// from blend's.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Builds a default theme under the given name and size whose ParentThemeID is its own ID, so a
// view whose ParentThemeID is set to that ID gets this theme ticked in the menu.
Theme::ThemePtr savedTheme(const QString& name, double size) {
    Theme::ThemePtr theme = Theme::makeDefaultThemeClass();
    theme->Name = name;
    // The ID ends in the last digit of the whole size: 12.0 gives 2 and 21.0 gives 1. Two themes
    // in one test must differ in that digit, or their IDs clash.
    theme->ID = QStringLiteral("2024-01-01 00:00:0") + QString::number(int(size) % 10);
    theme->ParentThemeID = theme->ID;
    theme->FontSize = size;
    return theme;
}

} // namespace

// Zones by x, from the table: 0 to 19 open the menu, 20 to 39 toggle floating, and 40 onward
// toggle copying of the selection, even under the encoding label. Each press toggles, so a second
// press in the same zone undoes the first.
TEST(SwitchBar, PressesActByZone) {
    MenuUser user;
    Doc other;
    Doc doc;
    struct Press {
        int x;
        int openings;
        bool floating;
        bool copying;
    };
    // openings is cumulative: the presses at x 0 and 19 each open the menu, and after that the
    // count stays at 2. The press at 39 turns floating back off, and the press at 600 turns
    // copying back off.
    const Press presses[] = {
        {0, 1, false, false},  {19, 2, false, false}, {20, 2, true, false},
        {39, 2, false, false}, {40, 2, false, true},  {600, 2, false, false}, // under the encoding label
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.x);
        // Resetting the current window before each press shows that the press itself makes doc's
        // window current.
        App::w = other.window; // a press makes the bar's own window the current one
        QTest::mouseClick(doc->SwitchContainer1, Qt::LeftButton, {}, QPoint(p.x, 8));
        EXPECT_EQ(App::w, doc.window);
        EXPECT_EQ(user.openings, p.openings);
        EXPECT_EQ(doc->isFloating(), p.floating);
        EXPECT_EQ(doc->UseCopySelected, p.copying);
    }
    // The toggles reach only the window that was pressed.
    EXPECT_FALSE(other->isFloating());
    EXPECT_FALSE(other->UseCopySelected);
}

// In both palettes, x 19 and 39 are the two dividing lines, drawn in a fixed grey per palette; x
// 30 lies in the floating zone and x 60 in the copying zone.
TEST(SwitchBar, PaintsTheSwitchesAndTheTwoLines) {
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const QPalette palette = dark ? doctest::darkPalette() : doctest::lightPalette();
        QApplication::setPalette(palette);
        Doc doc;
        const QColor window = palette.color(QPalette::Window);
        const QColor tint = palette.color(QPalette::Highlight);
        // The line grey depends only on the palette, not on the highlight, and stays the same
        // whichever switches are on.
        const QColor line = dark ? QColor(0x66, 0x66, 0x66) : QColor(0xA5, 0xA5, 0xA5);
        // The whole central widget is grabbed on each call, so every check sees the current
        // painting; y 8 is inside the bar.
        auto pixel = [&](int x) { return doc->centralWidget()->grab().toImage().pixelColor(x, 8); };

        EXPECT_EQ(pixel(19), line);
        EXPECT_EQ(pixel(39), line);
        EXPECT_TRUE(near(pixel(30), window));
        EXPECT_TRUE(near(pixel(60), window));

        // With copying on, the copy tint (highlight at alpha 67 over the window colour) lies under
        // the floating zone as well, and the floating tint (highlight at alpha 167) is laid over
        // it.
        doc->RunSelectCopy(true);
        doc->WindowFloat(true);
        const QColor copyTint = blend(window, tint, 67);
        EXPECT_TRUE(near(pixel(60), copyTint)) << pixel(60).name().toStdString();
        EXPECT_TRUE(near(pixel(30), blend(copyTint, tint, 167))) << pixel(30).name().toStdString();
        EXPECT_EQ(pixel(39), line);
        // With copying off, the copying zone returns to the window colour and the floating tint
        // sits over the plain window colour.
        doc->RunSelectCopy(false);
        EXPECT_TRUE(near(pixel(60), window));
        EXPECT_TRUE(near(pixel(30), blend(window, tint, 167)));
    }
    // Restores the palette so later tests start from the one this test found.
    QApplication::setPalette(original);
}

TEST(SwitchBar, MenuIsBuiltAnewAtEachOpening) {
    struct Links : tovtest::StandInLinks {
        int reads = 0;
        // A "-" among the set names becomes a separator in the User Set submenu, as the expected
        // list shows.
        QStringList sets = {QStringLiteral("Upper"), QStringLiteral("-"), QStringLiteral("Trim")};
        QStringList groups;
        // reads counts the calls, one per opening, which shows the set names are read afresh each
        // time rather than kept.
        QStringList ReadFormattingSetNames() override {
            ++reads;
            return sets;
        }
        QStringList ReadWindowGroupNames() override { return groups; }
    } links;
    MenuUser user; // after the links above, which answer every interface
    // References into the local Links, so the test can read and change its answers between
    // openings.
    const int& reads = links.reads;
    QStringList& sets = links.sets;
    QStringList& groups = links.groups;
    // The key equivalents come from the shared menu bar's actions.
    Theme::ALL = {savedTheme(QStringLiteral("Paper"), 12.0), savedTheme(QStringLiteral("-"), 13.0),
                  savedTheme(QStringLiteral("Night"), 14.0)};
    // The first preference ticks Only in selection; the second makes the new document wrap, so
    // Line Wrap Text is ticked.
    forPlefs::pDocumentRunSelectOnly = true;
    forPlefs::pNewDocLineWrapText = true;

    Doc doc;
    // Ticks Night. The theme named "-" becomes a separator, and theme shortcuts count only real
    // themes, so Night takes Ctrl+Alt+Shift+2 although it is third in the list.
    doc.view()->sc->ParentThemeID = Theme::ALL[2]->ID;
    // Leaves Prioritize Speed unticked.
    doc.view()->setAllowsNonContiguousLayout(false);
    user.open(doc);
    // With no groups, the Window Group submenu holds only Register and no separator, while Themes
    // keeps a separator between Setting and the themes.
    const QStringList expected = {
        QStringLiteral("User Set >"),
        QStringLiteral("  Only in selection ✓"),
        QStringLiteral("  -"),
        QStringLiteral("  Upper"),
        QStringLiteral("  -"),
        QStringLiteral("  Trim"),
        QStringLiteral("Formatting Panel [Ctrl+0]"),
        QStringLiteral("-"),
        QStringLiteral("Window Group >"),
        QStringLiteral("  Register... [Ctrl+Alt+R]"),
        QStringLiteral("-"),
        QStringLiteral("Themes >"),
        QStringLiteral("  Setting... [Ctrl+T]"),
        QStringLiteral("  -"),
        QStringLiteral("  Paper [Ctrl+Alt+Shift+1]"),
        QStringLiteral("  -"),
        QStringLiteral("  Night ✓ [Ctrl+Alt+Shift+2]"),
        QStringLiteral("-"),
        QStringLiteral("Stock Panel [Ctrl+Shift+0]"),
        QStringLiteral("Checkup Panel [Ctrl+K]"),
        QStringLiteral("Codepoint Panel [Ctrl+U]"),
        QStringLiteral("-"),
        QStringLiteral("Find... [Ctrl+F]"),
        QStringLiteral("Find Bar [Ctrl+Shift+F]"),
        QStringLiteral("-"),
        QStringLiteral("Line Wrap Text ✓ [Ctrl+Alt+L]"),
        QStringLiteral("Prioritize Speed [Ctrl+Alt+Y]"),
        QStringLiteral("-"),
        QStringLiteral("Preferences >"),
        QStringLiteral("  Open"),
        QStringLiteral("  Save"),
        QStringLiteral("  New"),
    };
    EXPECT_EQ(user.lastMenu, expected);
    EXPECT_EQ(reads, 1);

    // The next opening reads the files again and follows the switches as they are now.
    sets.clear();
    // Twelve groups show where shortcuts stop: G1 to G9 get Ctrl+1 to Ctrl+9, and G10 onward get
    // none.
    for (int i = 1; i <= 12; ++i)
        groups.append(QStringLiteral("G%1").arg(i));
    // With no sets the User Set submenu is left out, so the menu starts at Formatting Panel.
    forPlefs::pDocumentRunSelectOnly = false;
    // An ID matching no saved theme ticks the first theme, Paper.
    doc.view()->sc->ParentThemeID = QStringLiteral("a theme no longer saved");
    doc.view()->setLineWrap(false);
    user.open(doc);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(user.lastMenu.first(), QStringLiteral("Formatting Panel [Ctrl+0]"));
    EXPECT_TRUE(user.lastMenu.contains(QStringLiteral("  Paper ✓ [Ctrl+Alt+Shift+1]")));
    EXPECT_TRUE(user.lastMenu.contains(QStringLiteral("Line Wrap Text [Ctrl+Alt+L]")));
    const qsizetype g1 = user.lastMenu.indexOf(QStringLiteral("  G1 [Ctrl+1]"));
    // Guards the g1 - 1 index below.
    ASSERT_GT(g1, 0);
    EXPECT_EQ(user.lastMenu[g1 - 1], QStringLiteral("  -"));
    // g1 + 8 is the ninth group, the last one with a shortcut; g1 + 11 is the twelfth.
    EXPECT_EQ(user.lastMenu[g1 + 8], QStringLiteral("  G9 [Ctrl+9]"));
    EXPECT_EQ(user.lastMenu[g1 + 9], QStringLiteral("  G10"));
    EXPECT_EQ(user.lastMenu[g1 + 11], QStringLiteral("  G12"));
    EXPECT_EQ(user.openings, 2);
}

TEST(SwitchBar, MenuWithoutSetsGroupsOrThemesOffersTheRest) {
    // No formatting set, no window group and no theme saved: no User Set submenu, only Register in
    // the group submenu and only Setting in the themes submenu; every panel is still offered.
    struct Links : tovtest::StandInLinks {
        QStringList ReadFormattingSetNames() override { return {}; }
        QStringList ReadWindowGroupNames() override { return {}; }
    } links;
    MenuUser user;
    Theme::ALL.clear();
    Doc doc;
    user.open(doc);
    // The Line Wrap Text and Prioritize Speed ticks follow the view's own state, whatever defaults
    // the new document has.
    const QStringList expected = {
        QStringLiteral("Formatting Panel [Ctrl+0]"),
        QStringLiteral("-"),
        QStringLiteral("Window Group >"),
        QStringLiteral("  Register... [Ctrl+Alt+R]"),
        QStringLiteral("-"),
        QStringLiteral("Themes >"),
        QStringLiteral("  Setting... [Ctrl+T]"),
        QStringLiteral("  -"),
        QStringLiteral("-"),
        QStringLiteral("Stock Panel [Ctrl+Shift+0]"),
        QStringLiteral("Checkup Panel [Ctrl+K]"),
        QStringLiteral("Codepoint Panel [Ctrl+U]"),
        QStringLiteral("-"),
        QStringLiteral("Find... [Ctrl+F]"),
        QStringLiteral("Find Bar [Ctrl+Shift+F]"),
        QStringLiteral("-"),
        doc.view()->lineWrap() ? QStringLiteral("Line Wrap Text ✓ [Ctrl+Alt+L]")
                               : QStringLiteral("Line Wrap Text [Ctrl+Alt+L]"),
        doc.view()->allowsNonContiguousLayout() ? QStringLiteral("Prioritize Speed ✓ [Ctrl+Alt+Y]")
                                                : QStringLiteral("Prioritize Speed [Ctrl+Alt+Y]"),
        QStringLiteral("-"),
        QStringLiteral("Preferences >"),
        QStringLiteral("  Open"),
        QStringLiteral("  Save"),
        QStringLiteral("  New"),
    };
    EXPECT_EQ(user.lastMenu, expected);
}

TEST(SwitchBar, ChoicesAreCarriedOut) {
    struct Links : tovtest::StandInLinks {
        std::vector<std::pair<qsizetype, bool>> groupCalls;
        QStringList calls;
        QStringList ReadFormattingSetNames() override { return {QStringLiteral("Upper")}; }
        // Uppercases whatever text it is given: the selection, or the whole document when
        // select-only is off.
        QString runUserSet(qsizetype, const QString& text) override { return text.toUpper(); }
        // A set whose rows give the whole result rather than edits.
        std::optional<TextEdits> runUserSetEdits(qsizetype, const QString&, qsizetype) override { return {}; }
        QStringList ReadWindowGroupNames() override { return {QStringLiteral("G1"), QStringLiteral("G2")}; }
        // Records each call with its index and flag.
        void setGroup(qsizetype i, bool showing) override { groupCalls.emplace_back(i, showing); }
        void ShowRegisterFrameSheet(Window1*) override { calls.append(QStringLiteral("register")); }
        void showFormatPanel() override { calls.append(QStringLiteral("format")); }
        void showCheckupPanel() override { calls.append(QStringLiteral("checkup")); }
        void ShowPrefsPage(int page, int height) override {
            calls.append(QStringLiteral("prefs %1 %2").arg(page).arg(height));
        }
    } links;
    MenuUser user; // after the links above, which answer every interface
    const std::vector<std::pair<qsizetype, bool>>& groupCalls = links.groupCalls;
    const QStringList& calls = links.calls;
    Theme::ALL = {savedTheme(QStringLiteral("Paper"), 12.0), savedTheme(QStringLiteral("Large"), 21.0)};
    // Starts with select-only off, so the first toggle below turns it on.
    forPlefs::pDocumentRunSelectOnly = false;

    Doc doc;
    doc.load(QStringLiteral("abc def"));
    user.open(doc); // dismissed: nothing changes
    EXPECT_EQ(doc.text(), QStringLiteral("abc def"));

    // Choosing the ticked item toggles the preference itself.
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Only in selection")});
    EXPECT_TRUE(forPlefs::pDocumentRunSelectOnly);
    // select(4, 3) covers "def", so only that word is uppercased.
    doc.select(4, 3);
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Upper")});
    EXPECT_EQ(doc.text(), QStringLiteral("abc DEF"));
    doc.select(4, 0); // nothing selected: nothing to run on
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Upper")});
    EXPECT_EQ(doc.text(), QStringLiteral("abc DEF"));
    // Turns select-only off, so Upper runs on the whole text: "abc DEF" becomes "ABC DEF".
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Only in selection")});
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Upper")});
    EXPECT_EQ(doc.text(), QStringLiteral("ABC DEF"));
    doc.view()->editing().undo(); // each run is one step
    EXPECT_EQ(doc.text(), QStringLiteral("abc DEF"));
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Upper")});
    user.open(doc, {QStringLiteral("User Set"), QStringLiteral("Upper")}); // unchanged: no new step
    // A single undo brings back "abc DEF", so the repeated run added no step.
    doc.view()->editing().undo();
    EXPECT_EQ(doc.text(), QStringLiteral("abc DEF"));

    // Choosing a theme gives the view that theme's ID as parent and its font size of 21.
    user.open(doc, {QStringLiteral("Themes"), QStringLiteral("Large")});
    EXPECT_EQ(doc.view()->sc->ParentThemeID, Theme::ALL[1]->ID);
    EXPECT_EQ(doc.view()->sc->FontSize, 21.0);

    user.open(doc, {QStringLiteral("Window Group"), QStringLiteral("G2")});
    // One choice of G2 records index 1 twice: first showing, then hiding.
    EXPECT_EQ(groupCalls, (std::vector<std::pair<qsizetype, bool>>{{1, true}, {1, false}}));

    // Each toggle is checked against the state read just before it, not against a fixed default.
    const bool wrap = doc.view()->lineWrap();
    user.open(doc, {QStringLiteral("Line Wrap Text")});
    EXPECT_EQ(doc.view()->lineWrap(), !wrap);
    const bool speed = doc.view()->allowsNonContiguousLayout();
    user.open(doc, {QStringLiteral("Prioritize Speed")});
    EXPECT_EQ(doc.view()->allowsNonContiguousLayout(), !speed);
    user.open(doc, {QStringLiteral("Find Bar")});
    EXPECT_TRUE(doc->findBar->isVisible());

    user.open(doc, {QStringLiteral("Formatting Panel")});
    user.open(doc, {QStringLiteral("Checkup Panel")});
    user.open(doc, {QStringLiteral("Window Group"), QStringLiteral("Register...")});
    user.open(doc, {QStringLiteral("Preferences"), QStringLiteral("Open")});
    user.open(doc, {QStringLiteral("Preferences"), QStringLiteral("Save")});
    user.open(doc, {QStringLiteral("Preferences"), QStringLiteral("New")});
    // The Preferences items pass pages 0, 1 and 2 in menu order, with 440 for Open and 280 for the
    // other two.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("format"), QStringLiteral("checkup"),
                                  QStringLiteral("register"), QStringLiteral("prefs 0 440"),
                                  QStringLiteral("prefs 1 280"), QStringLiteral("prefs 2 280")}));
}

// The names of sets, groups and themes are the user's: an "&" in one is shown as itself, never
// taken for a mnemonic mark, and the item still carries out its choice.
TEST(SwitchBar, NamesShowAnAmpersandAsItself) {
    // Set by the hook, so the test can assert that the press reached the menu.
    QMenu* shownMenu = nullptr;
    struct Links : tovtest::StandInLinks {
        QStringList ReadFormattingSetNames() override { return {QStringLiteral("Tabs & Spaces")}; }
        QString runUserSet(qsizetype, const QString& text) override { return text; }
        QStringList ReadWindowGroupNames() override { return {QStringLiteral("Left & Right")}; }
        void setGroup(qsizetype, bool) override {}
    } links;
    // This test installs its own hook instead of using MenuUser, so it can scan every submenu item
    // and pick the theme by its shown text.
    tovtest::LowerLinksStandIn lower; // after the links above, which answer every interface
    Theme::ALL = {savedTheme(QStringLiteral("Paper"), 12.0),
                  savedTheme(QStringLiteral("Black & White"), 14.0)};
    // What a menu shows of an item's text: "&&" is one "&", a lone "&" marks the next character.
    auto shown = [](const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // "&&" keeps the second "&", "&S" keeps only "S", and a trailing "&" stays; e.g. "Tabs
            // && Spaces" shows as "Tabs & Spaces".
            if (text[i] == u'&' && i + 1 < text.size()) ++i;
            out += text[i];
        }
        return out;
    };
    QStringList texts;
    lower.menu = [&](QMenu* menu, const QPoint&) -> QAction* {
        shownMenu = menu;
        QAction* theme = nullptr;
        for (QAction* top : menu->actions()) {
            if (!top->menu()) continue;
            for (QAction* action : top->menu()->actions()) {
                // Only items whose text holds "&" are kept, so texts collects the three user names
                // in menu order: set, group, theme.
                if (!action->text().contains(u'&')) continue;
                texts.append(shown(action->text()));
                // QKeySequence::mnemonic returns an empty sequence when the text marks no mnemonic
                // key, so a lone "&" before a letter fails here.
                EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << qPrintable(action->text());
                if (shown(action->text()) == QStringLiteral("Black & White")) theme = action;
            }
        }
        // Returning the theme action chooses it; the choice must still apply the theme although
        // its text is escaped.
        return theme;
    };
    Doc doc;
    QTest::mouseClick(doc->SwitchContainer1, Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_NE(shownMenu, nullptr);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Tabs & Spaces"), QStringLiteral("Left & Right"),
                                  QStringLiteral("Black & White")}));
    // Black & White is Theme::ALL[1], so its ID as the view's parent shows the choice was carried
    // out.
    EXPECT_EQ(doc.view()->sc->ParentThemeID, Theme::ALL[1]->ID);
}
