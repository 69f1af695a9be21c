// The five buttons on a real document window, pressed with the mouse: what each finds or
// replaces, the message and beeps of every outcome, and one undo step per change.
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ui/SettingButton.h"
#include "controls/ui/TextAreaFind.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/Stock.h"
#include "find/ui/FindLinks.h"
#include "find/ui/FindPanel.h"
#include "shared/forPlefs.h"
#include "text/Installed.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A document window with text and the find panel, as a user has them.
struct Desk {
    tovtest::LowerLinksStandIn links;
    Desk() {
        links.beeper = [this] { ++beeps; };
        window = App::createNewWindow();
        view = window->myTextView;
        Installed<PanelServices>::get().showFindPanel();
        panel = FindPanel::existing();
    }
    // The panel is held by a QPointer, so if it is destroyed first this pointer reads null and the
    // delete does nothing.
    ~Desk() { delete panel.data(); }

    // The text is set before the selection so that the range is taken in the new text; Wrap Around
    // is not set here and keeps whatever it was, so tests that depend on it set the box
    // themselves.
    void setUp(const QString& text, TextRange selection, const QString& find, const QString& replace = {},
               bool regEx = false, bool ignoreCase = false, bool inSelection = false) {
        view->setString(text);
        view->setSelectedRange(selection.start, selection.length);
        panel->findTextArea->setString(find);
        panel->replaceTextArea->setString(replace);
        panel->CheckRegEx->setChecked(regEx);
        panel->CheckIgnoreCase->setChecked(ignoreCase);
        panel->CheckInSelection->setChecked(inSelection);
        // Beeps are zeroed last, so only what the next press makes is counted, not any beep from
        // filling the fields.
        beeps = 0;
    }
    void press(QPushButton* button) {
        // Clicks at the button's centre, as a user would, so the press goes through the button's
        // own click handling.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    // An empty string means either no bubble or a bubble with empty text; cases that expect ""
    // accept both.
    QString message() const { return panel->bubble() ? panel->bubble()->text() : QString(); }

    Window1* window = nullptr;
    QuimbrelTextView* view = nullptr;
    QPointer<FindPanel> panel;
    int beeps = 0;
};

} // namespace

// Each row sets up the desk, presses one button and checks the text, selection, bubble message and
// beep count; a row that changes the text is then undone once.
TEST(FindCommands, ButtonsFindAndReplace) {
    Desk d;
    // These values index the buttons array in the loop below, so their order must match it.
    enum Button { Next, Previous, Replace, ReplaceFind, ReplaceAll };
    const struct {
        const char* name;
        Button button;
        const char16_t* text;
        TextRange selection;
        const char16_t* find;
        const char16_t* replace;
        // wrap is the Wrap Around box, set in the loop, not by setUp.
        bool regEx, ignoreCase, inSelection, wrap;
        // The expected text after the press; a row whose text stays the same skips the undo check.
        const char16_t* textAfter;
        // The expected selection as {start, length} in UTF-16 units. For example, replacing the
        // selected "aa" in "xaax" with two U+1F600 gives {1, 4}, because each of those characters
        // is two units. In "a-a-a", Replace & Find turns the selected first "a" into "bb" and then
        // selects the next "a" at 3, giving {3, 1}.
        TextRange after;
        // The expected bubble text; "" where no message is expected.
        const char* message;
        // The beep count differs between buttons for the same outcome in this table: Not found is
        // one beep for Next and two for Previous without wrap, and one more for each of them with
        // wrap.
        int beeps;
    } cases[] = {
        {"next", Next, u"a1a2", {0, 0}, u"a", u"", false, false, false, true, u"a1a2", {0, 1}, "", 0},
        {"next not found",
         Next,
         u"abc",
         {0, 0},
         u"z",
         u"",
         false,
         false,
         false,
         false,
         u"abc",
         {0, 0},
         "Not found",
         1},
        {"next wraps then nothing",
         Next,
         u"abc",
         {1, 0},
         u"z",
         u"",
         false,
         false,
         false,
         true,
         u"abc",
         {1, 0},
         "Not found",
         2},
        {"next wraps",
         Next,
         u"xab",
         {2, 0},
         u"x",
         u"",
         false,
         false,
         false,
         true,
         u"xab",
         {0, 1},
         "Wrapped around",
         1},
        {"previous not found beeps twice",
         Previous,
         u"abc",
         {3, 0},
         u"z",
         u"",
         false,
         false,
         false,
         false,
         u"abc",
         {3, 0},
         "Not found",
         2},
        {"previous wraps then nothing beeps three times",
         Previous,
         u"abc",
         {3, 0},
         u"z",
         u"",
         false,
         false,
         false,
         true,
         u"abc",
         {3, 0},
         "Not found",
         3},
        {"previous pattern",
         Previous,
         u"a1b2",
         {4, 0},
         u"\\d",
         u"",
         true,
         false,
         false,
         true,
         u"a1b2",
         {3, 1},
         "",
         0},
        {"replace the selection",
         Replace,
         u"xaax",
         {1, 2},
         u"a",
         u"\U0001F600",
         false,
         false,
         false,
         true,
         u"x\U0001F600\U0001F600x",
         {1, 4},
         "",
         0},
        {"replace with a caret",
         Replace,
         u"abc",
         {1, 0},
         u"b",
         u"x",
         false,
         false,
         false,
         true,
         u"abc",
         {1, 0},
         "No Change",
         2},
        {"replace anchored at the selection",
         Replace,
         u"ab\nab",
         {1, 1},
         u"^b",
         u"B",
         true,
         false,
         false,
         true,
         u"aB\nab",
         {1, 1},
         "",
         0},
        {"replace letter case only",
         Replace,
         u"ab",
         {0, 1},
         u"A",
         u"A",
         false,
         true,
         false,
         true,
         u"Ab",
         {0, 1},
         "",
         0},
        {"replace and find",
         ReplaceFind,
         u"a-a-a",
         {0, 1},
         u"a",
         u"bb",
         false,
         false,
         false,
         true,
         u"bb-a-a",
         {3, 1},
         "",
         0},
        {"replace and find wraps",
         ReplaceFind,
         u"a-a",
         {2, 1},
         u"a",
         u"c",
         false,
         false,
         false,
         true,
         u"a-c",
         {0, 1},
         "Wrapped around",
         1},
        {"replace all",
         ReplaceAll,
         u"a\r\nb\ra\nA",
         {1, 0},
         u"a",
         u"x",
         false,
         true,
         false,
         true,
         u"x\r\nb\rx\nx",
         {1, 0},
         "",
         0},
        {"replace all groups",
         ReplaceAll,
         u"k1 k22",
         {0, 0},
         u"k(\\d+)",
         u"<\\1>",
         true,
         false,
         false,
         true,
         u"<1> <22>",
         {0, 0},
         "",
         0},
        {"replace all in selection",
         ReplaceAll,
         u"aaaa",
         {1, 2},
         u"a",
         u"b",
         false,
         false,
         true,
         true,
         u"abba",
         {1, 2},
         "",
         0},
        {"replace all in selection, caret",
         ReplaceAll,
         u"aaaa",
         {1, 0},
         u"a",
         u"b",
         false,
         false,
         true,
         true,
         u"aaaa",
         {1, 0},
         "Not found",
         2},
        {"replace all, nothing there",
         ReplaceAll,
         u"abc",
         {0, 0},
         u"z",
         u"y",
         false,
         false,
         false,
         true,
         u"abc",
         {0, 0},
         "Not found",
         2},
        {"replace all, no change",
         ReplaceAll,
         u"abc",
         {0, 0},
         u"b",
         u"b",
         false,
         false,
         false,
         true,
         u"abc",
         {0, 0},
         "No Change",
         2},
        {"replace all to nothing",
         ReplaceAll,
         u"aaa",
         {0, 0},
         u"a",
         u"",
         false,
         false,
         false,
         true,
         u"",
         {0, 0},
         "",
         0},
        {"replace all of the selection to nothing",
         ReplaceAll,
         u"xaax",
         {1, 2},
         u"a+",
         u"",
         true,
         false,
         true,
         true,
         u"xx",
         {1, 0},
         "",
         0},
        {"bad find text refused",
         Next,
         u"a$\\nb",
         {0, 0},
         u"a$\\N",
         u"",
         true,
         false,
         false,
         true,
         u"a$\\nb",
         {0, 0},
         "$\\n cannot be used",
         1},
        {"bad find text searched plainly",
         Next,
         u"a$\\nb",
         {0, 0},
         u"$\\n",
         u"",
         false,
         false,
         false,
         true,
         u"a$\\nb",
         {1, 3},
         "",
         0},
        {"empty find text",
         ReplaceAll,
         u"abc",
         {0, 0},
         u"",
         u"x",
         false,
         false,
         false,
         true,
         u"abc",
         {0, 0},
         "Not found",
         1},
        {"empty document",
         Next,
         u"",
         {0, 0},
         u"a",
         u"",
         false,
         false,
         false,
         true,
         u"",
         {0, 0},
         "Not found",
         1},
    };
    // The order follows enum Button, which rows use to pick their button.
    QPushButton* buttons[] = {d.panel->ButtonNext, d.panel->ButtonPrevious, d.panel->ButtonReplace,
                              d.panel->ButtonReplaceFind, d.panel->ButtonReplaceAll};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.setUp(QString::fromUtf16(c.text), c.selection, QString::fromUtf16(c.find),
                QString::fromUtf16(c.replace), c.regEx, c.ignoreCase, c.inSelection);
        // Set after setUp, which resets beeps only, so changing this box must not itself beep.
        d.panel->CheckWrapAround->setChecked(c.wrap);
        d.press(buttons[c.button]);
        EXPECT_EQ(d.view->copyOfWholeText(), QString::fromUtf16(c.textAfter));
        EXPECT_EQ(d.view->selectedRange(), c.after);
        EXPECT_EQ(d.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(d.beeps, c.beeps);
        // Every change is one undo step.
        if (QString::fromUtf16(c.text) != QString::fromUtf16(c.textAfter)) {
            d.view->editing().undo();
            EXPECT_EQ(d.view->copyOfWholeText(), QString::fromUtf16(c.text));
            EXPECT_FALSE(d.view->model()->canUndo());
        }
    }
}

// Replace All over the whole text keeps the selection and the scroll position, and does not join
// the typing before it.
TEST(FindCommands, ReplaceAllIsItsOwnUndoStep) {
    Desk d;
    QString text;
    // 300 lines give the view enough height to scroll, so the check on the scroll value means
    // something.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 foo\n").arg(i);
    d.setUp(text, {0, 0}, QStringLiteral("foo"), QStringLiteral("bar"));
    d.window->resize(500, 300);
    // Selects two characters six units from the end and scrolls them into view, so the scroll
    // value read later is away from the top.
    d.view->setSelectedRange(text.size() - 6, 2);
    d.view->scrollRangeToVisible(text.size() - 6, 2);
    // Typing "zz" over the two selected characters keeps the length, so offsets taken from
    // text.size() still hold. It also leaves "foo" on that line untouched, so Replace All has
    // every "foo" to replace.
    d.view->editing().insertAsTyped(QStringLiteral("zz"));
    d.view->setSelectedRange(text.size() - 20, 3);
    // The value is read after the selection is moved, so it is the value Replace All must leave
    // unchanged.
    const int scroll = d.view->verticalScrollBar()->value();
    d.press(d.panel->ButtonReplaceAll);
    EXPECT_FALSE(d.view->copyOfWholeText().contains(QStringLiteral("foo")));
    // "foo" and "bar" are the same length, so the range set before the press is expected at the
    // same offsets.
    EXPECT_EQ(d.view->selectedRange(), (TextRange{text.size() - 20, 3}));
    EXPECT_EQ(d.view->verticalScrollBar()->value(), scroll);
    // One undo brings "foo" back while "zz" stays, so Replace All took an undo step apart from the
    // typing before it.
    d.view->editing().undo();
    EXPECT_TRUE(d.view->copyOfWholeText().contains(QStringLiteral("foo")));
    EXPECT_TRUE(d.view->copyOfWholeText().contains(QStringLiteral("zz")));
}

TEST(FindCommands, WithoutADocumentWindowEveryButtonSaysNotFound) {
    Desk d;
    d.setUp(QStringLiteral("abc"), {0, 0}, QStringLiteral("a"));
    // With App::w set to null, each of the five buttons is expected to show Not found with exactly
    // one beep.
    App::w = nullptr;
    for (QPushButton* button : {d.panel->ButtonNext, d.panel->ButtonPrevious, d.panel->ButtonReplace,
                                d.panel->ButtonReplaceFind, d.panel->ButtonReplaceAll}) {
        // setUp zeroes beeps only once, so the count is reset for each button.
        d.beeps = 0;
        d.press(button);
        EXPECT_EQ(d.message(), QStringLiteral("Not found"));
        EXPECT_EQ(d.beeps, 1);
    }
    EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("abc"));
}

TEST(FindCommands, PatternThatDoesNotCompile) {
    Desk d;
    tovtest::RecordingAlertSink alerts;
    // "a(" is an unbalanced group with the pattern box on. The selection {0, 1} gives Replace
    // something selected, yet it still ends with No Change.
    d.setUp(QStringLiteral("abc"), {0, 1}, QStringLiteral("a("), QStringLiteral("x"), true);
    d.press(d.panel->ButtonNext);
    // Each press of a button raises one more alert in the recording sink, so the count grows 1, 2,
    // 3 across the three presses.
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(d.message(), QStringLiteral("Not found"));
    d.press(d.panel->ButtonReplace);
    EXPECT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(d.message(), QStringLiteral("No Change"));
    d.press(d.panel->ButtonReplaceAll);
    EXPECT_EQ(alerts.alerts.size(), 3);
    EXPECT_EQ(d.message(), QStringLiteral("Not found"));
    EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("abc"));
}

// A stock item chosen from the gear menu fills the fields as typed text and sets the two boxes;
// Perl items and items without names are not listed; nothing is searched.
TEST(FindCommands, GearMenuStockItems) {
    Desk d;
    // In these rows, the checks below show the first field going to the replace text, the fourth
    // to the find text, the sixth to Ignore Case and the seventh giving the menu item's name.
    Formatting::RowClass perl{
        QString(),           QString(),           QStringLiteral("RegEx: Perl"), QStringLiteral("s/a/b/"),
        QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Perl")};
    Formatting::RowClass noName{
        QString(),           QString(), QStringLiteral("non-RegEx"), QStringLiteral("a"), QStringLiteral("1"),
        QStringLiteral("0"), QString()};
    Formatting::RowClass pcre{
        QString(),           QString(),           QStringLiteral("RegEx: PCRE"), QStringLiteral("b+"),
        QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Bs")};
    Formatting::RowClass plain{QStringLiteral("y"), QString(),           QStringLiteral("non-RegEx"),
                               QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("0"),
                               QStringLiteral("Xs")};
    // With only a Perl item and an unnamed item, the menu holds its fixed actions and separators
    // and no stock item. The 5 actions, with separators at 3 and 4, show that neither row was
    // listed.
    Stock::ALL = {perl, noName};
    QMenu* menu = d.panel->buildSettingMenu(d.panel);
    QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items.at(3)->isSeparator());
    EXPECT_TRUE(items.at(4)->isSeparator());
    // The menu is built here only to be counted, so it is deleted at once.
    delete menu;

    Stock::ALL = {perl, pcre, plain};
    // "old" in both fields lets the checks show that a chosen item replaces them and that one undo
    // in the field brings the old text back.
    d.setUp(QStringLiteral("bbb"), {0, 0}, QStringLiteral("old"), QStringLiteral("old"), false, false);
    QStringList seen;
    QString pick = QStringLiteral("Bs");
    // Records each item the menu offers, with "-" for a separator, and returns the one named pick.
    // It returns nullptr when no item has that name.
    d.links.menu = [&](QMenu* m, const QPoint&) -> QAction* {
        seen.clear();
        QAction* chosen = nullptr;
        for (QAction* a : m->actions()) {
            seen.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->text() == pick) chosen = a;
        }
        return chosen;
    };
    QTest::mouseClick(d.panel->SettingButton1, Qt::LeftButton);
    // The Perl row is absent while both named non-Perl rows are listed after the last separator
    // but one.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Add to Formatting Set"), QStringLiteral("-"),
                                 QStringLiteral("Save To Stock"), QStringLiteral("-"), QStringLiteral("Bs"),
                                 QStringLiteral("Xs"), QStringLiteral("-")}));
    EXPECT_EQ(d.panel->findTextArea->string(), QStringLiteral("b+"));
    // The PCRE row's first field is empty, so the replace field is emptied, not left at "old".
    EXPECT_TRUE(d.panel->replaceTextArea->string().isEmpty());
    EXPECT_TRUE(d.panel->CheckRegEx->isChecked());
    EXPECT_TRUE(d.panel->CheckIgnoreCase->isChecked());
    // Choosing the item also updates the stored setting, not only the box.
    EXPECT_TRUE(forPlefs::pFindUseRegEx);
    // "bbb" matches "b+", yet the caret stays at {0, 0}, so choosing an item runs no search.
    EXPECT_EQ(d.view->selectedRange(), (TextRange{0, 0})); // nothing searched
    // As typed: one undo step in the field brings the old text back.
    d.panel->findTextArea->editing().undo();
    EXPECT_EQ(d.panel->findTextArea->string(), QStringLiteral("old"));

    pick = QStringLiteral("Xs");
    QTest::mouseClick(d.panel->SettingButton1, Qt::LeftButton);
    EXPECT_EQ(d.panel->findTextArea->string(), QStringLiteral("x"));
    EXPECT_EQ(d.panel->replaceTextArea->string(), QStringLiteral("y"));
    EXPECT_FALSE(d.panel->CheckRegEx->isChecked());
    EXPECT_FALSE(d.panel->CheckIgnoreCase->isChecked());
    EXPECT_FALSE(forPlefs::pFindIgnoreCase);
    // The hook captures seen and pick by reference, so it is cleared before those locals go out of
    // scope.
    d.links.menu = {};
}

// Each item of the shipped stock, chosen from the gear menu and run by Replace All, does what its
// name says.
TEST(FindCommands, ShippedStockThroughThePanel) {
    // The shipped stock file is read first; the assert stops the test if it yields no items, since
    // every row below needs one.
    Stock::ReadStockFile(tovtest::installedAlerts());
    ASSERT_FALSE(Stock::ALL.isEmpty());
    Desk d;
    const struct {
        const char* name;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {"Ideographic space to space", u"a\u3000b", u"a b"},
        {"... to \u2026", u"wait...", u"wait\u2026"},
        {"\u301C to \uFF5E", u"1\u301C2", u"1\uFF5E2"},
        {"Delete blanks at line ends", u"a \t\nb\u3000\r\nc", u"a\nb\r\nc"},
        {"Delete spaces between Japanese and Latin text", u"\u65E5\u672C Japan \u3067\u3059",
         u"\u65E5\u672CJapan\u3067\u3059"},
        {"Three or more line breaks to one empty line", u"a\n\n\n\nb\r\n\r\n\r\nc", u"a\n\nb\r\n\r\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields start empty, so the assert after the click shows the chosen item filled the
        // find text.
        d.setUp(QString::fromUtf16(c.before), {0, 0}, QString(), QString());
        const QString name = QString::fromUtf8(c.name);
        // Picks the stock item whose menu text equals this row's name. If none matches it returns
        // nullptr, and the assert on the find field then fails.
        d.links.menu = [&](QMenu* m, const QPoint&) -> QAction* {
            for (QAction* a : m->actions())
                if (a->text() == name) return a;
            return nullptr;
        };
        QTest::mouseClick(d.panel->SettingButton1, Qt::LeftButton);
        ASSERT_FALSE(d.panel->findTextArea->string().isEmpty());
        d.press(d.panel->ButtonReplaceAll);
        EXPECT_EQ(d.view->copyOfWholeText(), QString::fromUtf16(c.after));
    }
    // Cleared because the hook refers to name, a local of the last loop pass.
    d.links.menu = {};
}

// Typing before and after a replacement stays out of its undo step, for Replace (whose insertion
// goes in as typed text does) and Replace All in the selection.
TEST(FindCommands, TypingAroundAReplacementIsUndoneApart) {
    Desk d;
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "Replace All in the selection" : "Replace");
        // With all true, In Selection is on, so Replace All acts only on the selected "aa" typed
        // next.
        d.setUp(QStringLiteral("x"), {1, 0}, QStringLiteral("a"), QStringLiteral("b"), false, false, all);
        QTest::keyClicks(d.view, QStringLiteral("aa"));
        // Selects the two typed "a" after "x", so both presses replace exactly those two
        // characters.
        d.view->setSelectedRange(1, 2);
        d.press(all ? d.panel->ButtonReplaceAll : d.panel->ButtonReplace);
        EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("xbb"));
        d.view->setSelectedRange(3, 0);
        QTest::keyClicks(d.view, QStringLiteral("z"));
        EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("xbbz"));
        // Three undos peel off, in order, the typed "z", the replacement and the typed "aa". Any
        // step that merged with its neighbour would make one of these checks fail.
        d.view->editing().undo();
        EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("xbb"));
        d.view->editing().undo();
        EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("xaa"));
        d.view->editing().undo();
        EXPECT_EQ(d.view->copyOfWholeText(), QStringLiteral("x"));
    }
}
