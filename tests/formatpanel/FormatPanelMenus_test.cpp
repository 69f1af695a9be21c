// The formatting panel's row list and its two menus, driven by real events offscreen with
// Formatting.xml under the test's HOME: +, −, Ctrl+Shift+D, drops, caption colours, the kind menu of
// a double-click (Ctrl and Alt held as the user holds them) and the gear menu's enabling and
// commands.
#include "FitSupport.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "controls/ListRows.h"
#include "controls/RowDragText.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatting/FormattingFile.h"
#include "formatting/OldUserSet.h"
#include "shared/Appearance.h"
#include "shared/ui/Alive.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using Formatting::RowClass;

namespace {

// Builds a row with find "f", replace "r" and caseless "0" fixed; `use` defaults to "1" so rows
// are ticked unless the caller passes "0", and `note` is left empty except where a caller passes
// one, as B's row does with kIdA.
RowClass row(const char* kind, const char* name, const char* use = "1", const char* note = "") {
    RowClass r;
    r.kind = QString::fromUtf8(kind);
    r.name = QString::fromUtf8(name);
    r.find = QStringLiteral("f");
    r.replace = QStringLiteral("r");
    r.caseless = QStringLiteral("0");
    r.note = QString::fromUtf8(note);
    r.use = QString::fromUtf8(use);
    return r;
}

// Wraps rows into a shared set with the given name and id; the kind menu's User Set items later
// carry a set's name and id together as their tag, as the User Set test chooses QStringList{"C",
// kIdC}.
Formatting::SetPtr set(const char* name, const char* id, QList<RowClass> rows) {
    auto s = std::make_shared<Formatting::SetClass>();
    s->setname = QString::fromUtf8(name);
    s->id = QString::fromUtf8(id);
    s->arrRow = std::move(rows);
    return s;
}

// Ids of sets A, B and C in SetUp; the separator set "-" gets its id inline, and no test refers to
// it.
const char kIdA[] = "2020-01-01 00:00:01";
const char kIdB[] = "2020-01-01 00:00:03";
const char kIdC[] = "2020-01-01 00:00:04";

// A menu as it was shown: each item's text, enabled state and tag, submenus by their title.
struct Shown {
    QString text;
    bool enabled = false;
    bool separator = false;
    // The action's data, compared with the panel's tags; for a separator it is not consulted by
    // enabled() or findTag().
    QVariant tag;
    // Filled only for an action that owns a submenu, recursively, with that submenu's visible
    // items.
    QList<Shown> sub;
};
// Walks the actions in menu order and drops hidden ones, so the result matches what the user sees;
// this is how the Alt-dependent variation-sequence items appear only once the panel makes them
// visible.
QList<Shown> describe(const QMenu* menu) {
    QList<Shown> out;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        Shown s{action->text(), action->isEnabled(), action->isSeparator(), action->data(), {}};
        if (action->menu()) s.sub = describe(action->menu());
        out << s;
    }
    return out;
}
// Depth-first search through submenus for the first non-separator action whose data equals `tag`;
// unlike describe() it also finds hidden actions, and it returns null when nothing matches.
QAction* findTag(QMenu* menu, const QVariant& tag) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* inner = findTag(action->menu(), tag)) return inner;
        } else if (!action->isSeparator() && action->data() == tag) {
            return action;
        }
    }
    return nullptr;
}
// Returns the first top-level item with exactly that text, or null; the pointer is valid only
// while `items` lives and is not changed, so callers reread it after each new menu.
const Shown* titled(const QList<Shown>& items, const QString& text) {
    for (const Shown& s : items)
        if (s.text == text) return &s;
    return nullptr;
}

class FormatPanelMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // A with a named literal row and an unticked conversion, a separator, B running A, C.
        Formatting::ALL = {
            set("A", kIdA, {row("non-RegEx", "a to b"), row("EOL: DelWhite", "", "0")}),
            set("-", "2020-01-01 00:00:02", {}),
            set("B", kIdB, {row("UserSet", "", "1", kIdA)}),
            set("C", kIdC, {row("RegEx: PCRE", "")}),
        };
        // Formatting.xml under the test's HOME is written first, so the panel built below reads
        // its sets from the file as the application would.
        ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
        // Emptying the in-memory list means the rows the panel shows can only have come from the
        // saved file.
        Formatting::ALL.clear();
        // The lambda reads the member on every call, so setting `quitting` in TearDown is seen by
        // the panel while it is being deleted.
        links.quitting = [this] { return quitting; };
        panel = new FormatPanel(links, links);
        panel->show();
        panel->activateWindow();
        // Key and focus tests need the panel to be the active window; this waits up to the patient
        // timeout instead of assuming activation is immediate.
        ASSERT_TRUE(tovtest::waitUntil([this] { return QApplication::activeWindow() == panel; },
                                       tovtest::kPatientMs));
    }
    void TearDown() override {
        // The hooks are cleared first because doubleClick's and gear's lambdas capture locals by
        // reference that no longer exist; delete through the QPointer does nothing if the panel is
        // already gone.
        links.menu = {};
        links.modifiers = {};
        quitting = true;
        delete panel.data();
    }

    ListRows* rows() const { return panel->Listbox1->rows(); }
    // Column 0 is the caption the list shows; column 1 holds the kind key, as the colour and
    // kind-menu tests set and read it.
    QStringList captions() const {
        QStringList out;
        for (int r = 0; r < rows()->count(); ++r)
            out << rows()->cell(r, 0);
        return out;
    }
    // Centre of row r's first cell in viewport coordinates, where the QTest mouse events on the
    // viewport are aimed.
    QPoint rowCentre(int r) const { return panel->Listbox1->visualRect(rows()->index(r, 0)).center(); }
    // The add/remove control is one widget: x = 8 at y = 9 falls on its + half and x = 26 on its −
    // half.
    void clickAdd() { QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, QPoint(8, 9)); }
    void clickRemove() { QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, QPoint(26, 9)); }
    // The panel reads modifier keys through links rather than from the keyboard, so any event
    // whose meaning depends on Ctrl, Shift or Alt must be preceded by hold().
    void hold(Qt::KeyboardModifiers keys) {
        links.modifiers = [keys] { return keys; };
    }

    // Double-clicks row r with `keys` held; the kind menu, if one shows, is described and the item
    // tagged `choose` is chosen (none: dismissed). Returns whether a menu showed.
    bool doubleClick(int r, Qt::KeyboardModifiers keys, const QVariant& choose = {}) {
        hold(keys);
        bool showed = false;
        // The hook takes the place of running the menu modally: it records where and what was
        // shown and returns the chosen action, where null means dismissed; a match that is
        // disabled also counts as dismissed.
        links.menu = [&](QMenu* menu, const QPoint& at) -> QAction* {
            showed = true;
            shownAt = at;
            kindMenu = describe(menu);
            QAction* chosen = choose.isValid() ? findTag(menu, choose) : nullptr;
            return chosen && chosen->isEnabled() ? chosen : nullptr;
        };
        // An index at or past the row count aims 3 pixels above the viewport's bottom, in the
        // empty area below the last row, at row 0's x; for example doubleClick(5, …) with two
        // rows.
        const QPoint at = r < rows()->count()
                              ? rowCentre(r)
                              : QPoint(rowCentre(0).x(), panel->Listbox1->viewport()->height() - 3);
        QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, keys, at);
        // Reset so that later events in the same test are not read as having modifiers held.
        links.modifiers = {};
        return showed;
    }

    // Presses the gear; the menu is described and the item tagged `choose` chosen (-1: dismissed).
    QList<Shown> gear(int choose = -1) {
        QList<Shown> shown;
        links.menu = [&](QMenu* menu, const QPoint&) -> QAction* {
            shown = describe(menu);
            QAction* chosen = choose >= 0 ? findTag(menu, choose) : nullptr;
            return chosen && chosen->isEnabled() ? chosen : nullptr;
        };
        // Point (5, 5) is inside the gear button; the hook runs during the click, so `shown` is
        // filled before mouseClick returns.
        QTest::mouseClick(panel->SettingButton1, Qt::LeftButton, {}, {5, 5});
        return shown;
    }
    // Looks up the first non-separator with that tag; a missing tag is recorded as a test failure
    // and reported as disabled, so an item dropped from the menu cannot pass the enabling checks
    // unnoticed.
    static bool enabled(const QList<Shown>& items, int tag) {
        for (const Shown& s : items)
            if (!s.separator && s.tag == QVariant(tag)) return s.enabled;
        ADD_FAILURE() << "no item tagged " << tag;
        return false;
    }

    bool quitting = false;
    QPointer<FormatPanel> panel;
    QList<Shown> kindMenu;
    QPoint shownAt;
    // Answers Cancel unless a test changes `answer`; each alert the panel raises is appended to
    // `alerts`, which the New and Import tests count and inspect.
    tovtest::RecordingAlertSink alerts{Other::AlertButton::Cancel};
    // The sheets as the application opens them, the menus' choices and the modifier keys the
    // test's.
    tovtest::LowerLinksStandIn links;
};

} // namespace

// Pressing + appends a ticked row captioned "empty" with blank cells, selects and focuses it, and
// setDifferentMark still finds the panel unchanged: a row without a kind does not count against
// the stored set.
TEST_F(FormatPanelMenus, PlusAddsATickedPlaceholderThatIsNoChange) {
    clickAdd();
    EXPECT_EQ(captions(), (QStringList{"a to b", "EOL: Delete Whitespaces", "empty"}));
    // Eight cells: caption, kind, then six more, the last of which (index 7) is the use flag that
    // the check box mirrors.
    EXPECT_EQ(rows()->cells(2), (QStringList{"empty", "", "", "", "", "", "", "1"}));
    EXPECT_TRUE(rows()->checkBox(2));
    EXPECT_EQ(panel->Listbox1->selectedRow(), 2);
    EXPECT_TRUE(panel->Listbox1->HasFocus());
    EXPECT_TRUE(panel->CanvasListAddRemove->RemoveEnabled());
    panel->setDifferentMark();
    EXPECT_TRUE(panel->isSame);
}

TEST_F(FormatPanelMenus, MinusRemovesTheSelectedRowAndSelectsItsSuccessor) {
    struct Case {
        const char* what;
        int selected;
        QStringList left;
        int selectedAfter;
        bool same;
    };
    // Removing the last of two rows moves the selection up to the new last row, 0; with nothing
    // selected − removes nothing and the panel stays unchanged.
    const Case cases[] = {
        {"nothing selected", -1, {"a to b", "EOL: Delete Whitespaces"}, -1, true},
        {"the first row", 0, {"EOL: Delete Whitespaces"}, 0, false},
        {"the last row", 1, {"a to b"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloads the list from the selected set so every case removes from the same two rows.
        panel->setListFromPopup();
        panel->Listbox1->setSelectedRow(c.selected);
        clickRemove();
        EXPECT_EQ(captions(), c.left);
        EXPECT_EQ(panel->Listbox1->selectedRow(), c.selectedAfter);
        EXPECT_EQ(panel->isSame, c.same);
    }
    // The list is cut to one row by hand, then that row is removed; once the list is empty the −
    // half is disabled.
    panel->setListFromPopup();
    rows()->removeRow(1);
    panel->Listbox1->setSelectedRow(0);
    clickRemove();
    EXPECT_EQ(rows()->count(), 0);
    EXPECT_FALSE(panel->CanvasListAddRemove->RemoveEnabled());
    EXPECT_FALSE(panel->isSame); // a stored set with rows and an empty list differ
}

TEST_F(FormatPanelMenus, CtrlShiftDDuplicatesTheSelectedRowBelowIt) {
    panel->Listbox1->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tovtest::waitUntil([this] { return panel->Listbox1->HasFocus(); }, tovtest::kPatientMs));
    // hold() gives the panel the same modifiers the key event carries, since the panel reads them
    // through links.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    hold(both);
    QTest::keyClick(panel->Listbox1, Qt::Key_D, both); // no row selected
    EXPECT_EQ(rows()->count(), 2);
    panel->Listbox1->setSelectedRow(1);
    hold(Qt::ControlModifier);
    QTest::keyClick(panel->Listbox1, Qt::Key_D, Qt::ControlModifier); // without Shift
    EXPECT_EQ(rows()->count(), 2);
    hold(both);
    QTest::keyClick(panel->Listbox1, Qt::Key_D, both);
    ASSERT_EQ(rows()->count(), 3);
    // Row 1 is the unticked EOL row, so its copy has equal cells, use "0" included, and lands at
    // index 2 directly below it.
    EXPECT_EQ(rows()->cells(2), rows()->cells(1));
    EXPECT_FALSE(rows()->checkBox(2)); // the copy keeps the tick of its row
    EXPECT_EQ(panel->Listbox1->selectedRow(), 2);
    EXPECT_FALSE(panel->isSame);
}

TEST_F(FormatPanelMenus, OnlyFindAndReplaceRowsAreTakenFromADrop) {
    // Sends enter, move and drop in the order the window system delivers them during a real drag,
    // all aimed at row 0's centre.
    const auto drop = [this](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPoint at = rowCentre(0);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &move);
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &event);
    };
    // A conversion row (kind EOL: DelWhite) is refused: the count stays at 2 and the panel is
    // still unchanged.
    drop(RowDragText::join({"EOL", "EOL: DelWhite", "", "", "", "0", "", "1"}));
    EXPECT_EQ(rows()->count(), 2);
    EXPECT_TRUE(panel->isSame);
    // A RegEx: PCRE row is a find-and-replace row, so it is appended; its trailing "1" leaves it
    // ticked, and the added row makes the list differ from the stored set.
    drop(RowDragText::join({"D", "RegEx: PCRE", "D", "d+", "", "1", "", "1"}));
    ASSERT_EQ(rows()->count(), 3);
    EXPECT_EQ(rows()->cell(2, 0), QStringLiteral("D"));
    EXPECT_TRUE(rows()->checkBox(2));
    EXPECT_FALSE(panel->isSame);
}

TEST_F(FormatPanelMenus, CaptionsTakeTheirColourFromKindTickAndAppearance) {
    struct Case {
        const char* kind;
        bool ticked;
        QRgb light;
        QRgb dark;
    };
    // Literal and regex kinds take 0x800080 in light and 0xFF99FF in dark, user sets 0x008080 or
    // 0x99FFFF, other conversions black or white, and an empty kind or an unticked row 0x999999 in
    // both; "regex: pcre" shows that kinds are matched without regard to case.
    const Case cases[] = {
        {"", true, 0x999999, 0x999999},
        {"non-RegEx", true, 0x800080, 0xFF99FF},
        {"regex: pcre", true, 0x800080, 0xFF99FF},
        {"RegEx: Perl", false, 0x999999, 0x999999},
        {"UserSet", true, 0x008080, 0x99FFFF},
        {"Katakana: RepAllWithFull", true, 0x000000, 0xFFFFFF},
    };
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = before;
        // The Window colour decides the appearance: (30, 30, 30) gives the dark colours and (240,
        // 240, 240) the light ones.
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        QApplication::setPalette(palette);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + (dark ? " dark" : " light"));
            rows()->setCell(0, 1, QString::fromUtf8(c.kind));
            rows()->setCheckBox(0, c.ticked);
            ListBoxGeneral::CellText text;
            // The paint signal is emitted by hand with a blank CellText, and the handler the panel
            // connected fills in colour and strike-through.
            Q_EMIT panel->Listbox1->CellTextPaint(0, 0, &text);
            EXPECT_EQ(text.colour, QColor(dark ? c.dark : c.light));
            EXPECT_FALSE(text.strikeLine);
        }
    }
    // Restores the palette so the checks below and later tests start from the default appearance.
    QApplication::setPalette(before);
    // A row running a deleted set is grey and struck through, whatever its tick.
    rows()->setCell(0, 1, QStringLiteral("UserSet"));
    // The tick left by the last case is on, yet this caption alone makes the row grey and struck
    // through.
    rows()->setCell(0, 0, QStringLiteral("\u2794 \u2794 user SET deleted"));
    ListBoxGeneral::CellText text;
    Q_EMIT panel->Listbox1->CellTextPaint(0, 0, &text);
    EXPECT_EQ(text.colour, QColor(0x999999));
    EXPECT_TRUE(text.strikeLine);
}

TEST_F(FormatPanelMenus, CtrlDoubleClickOpensTheRowEditorOnTheClickedRow) {
    // The menu offers the row editor as its Find & Replace item.
    ASSERT_TRUE(doubleClick(1, Qt::NoModifier));
    // A plain double-click shows the kind menu; its first item, tag 1, is enabled.
    ASSERT_FALSE(kindMenu.isEmpty());
    EXPECT_EQ(kindMenu[0].tag, QVariant(1));
    EXPECT_TRUE(kindMenu[0].enabled);

    QList<int> openedOn;
    QWidget editor;
    // The hook records the selection at the moment it is called, which shows the clicked row was
    // selected before the editor opened; the widget it returns becomes panel->CFS.
    links.rowEditor = [&](FormatPanel* p) {
        openedOn << p->Listbox1->selectedRow();
        return &editor;
    };
    panel->Listbox1->setSelectedRow(0);
    EXPECT_FALSE(doubleClick(1, Qt::ControlModifier)); // Ctrl's click deselects; the row is found
    EXPECT_EQ(openedOn, QList<int>{1});
    EXPECT_EQ(panel->CFS, &editor);
    // Below the last row nothing opens.
    EXPECT_FALSE(doubleClick(5, Qt::ControlModifier));
    EXPECT_FALSE(doubleClick(5, Qt::NoModifier));
    EXPECT_EQ(openedOn, QList<int>{1});
}

TEST_F(FormatPanelMenus, AltAtTheDoubleClickOffersTheVariationSequenceItems) {
    struct Case {
        Qt::KeyboardModifiers keys;
        QList<QVariant> ideograph; // tags; an invalid one for a separator
    };
    // Without Alt only tag 26 sits under Ideograph; with Alt four more, 27 to 30, appear as two
    // pairs, each pair preceded by a separator.
    const Case cases[] = {
        {Qt::NoModifier, {26}},
        {Qt::AltModifier, {26, {}, 27, 28, {}, 29, 30}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(doubleClick(0, c.keys));
        const Shown* ideograph = titled(kindMenu, QStringLiteral("Ideograph"));
        ASSERT_TRUE(ideograph);
        QList<QVariant> tags;
        for (const Shown& s : ideograph->sub)
            tags << (s.separator ? QVariant() : s.tag);
        EXPECT_EQ(tags, c.ideograph);
    }
    // The menu shows under the clicked row, on the list's left edge.
    const QPoint rowBottom = panel->Listbox1->viewport()->mapToGlobal(
        panel->Listbox1->visualRect(rows()->index(0, 0)).bottomLeft());
    // shownAt comes from the last case, the double-click on row 0; its x is taken from the list
    // widget itself while rowBottom is mapped from the viewport, and its y must fall 1 to 8 pixels
    // below the row's bottom edge.
    EXPECT_EQ(shownAt.x(), panel->Listbox1->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GT(shownAt.y(), rowBottom.y());
    EXPECT_LE(shownAt.y(), rowBottom.y() + 8);
}

TEST_F(FormatPanelMenus, AKindChosenForAPlaceholderGivesItItsKeyAndCaption) {
    clickAdd();
    // Tag 10 chosen on the placeholder at row 2 fills in both its kind key and its long caption;
    // the tick and the use "1" stay as + set them.
    ASSERT_TRUE(doubleClick(2, Qt::NoModifier, 10));
    EXPECT_EQ(rows()->cell(2, 1), QStringLiteral("Bracket: DelWhiteFrontAndBack"));
    EXPECT_EQ(rows()->cell(2, 0),
              QStringLiteral("Bracket: Delete Whitespaces at Front and Back of the Full Bracket"));
    EXPECT_TRUE(rows()->checkBox(2));
    EXPECT_EQ(rows()->cell(2, 7), QStringLiteral("1"));
    EXPECT_FALSE(panel->isSame);

    // A named row shows the new kind's caption and keeps every other cell.
    const QStringList before = rows()->cells(0);
    // Tag 25 on row 0, which has a name, replaces only cells 0 and 1.
    ASSERT_TRUE(doubleClick(0, Qt::NoModifier, 25));
    QStringList expected = before;
    expected[0] = QStringLiteral("Merge Duplicate Rows");
    expected[1] = QStringLiteral("MergeDuplicateRows");
    EXPECT_EQ(rows()->cells(0), expected);

    // Dismissing changes nothing.
    const QStringList now = rows()->cells(1);
    ASSERT_TRUE(doubleClick(1, Qt::NoModifier));
    EXPECT_EQ(rows()->cells(1), now);
}

TEST_F(FormatPanelMenus, TheUserSetSubmenuLeavesOutTheShownSetAndSetsThatRunSets) {
    ASSERT_TRUE(doubleClick(0, Qt::NoModifier));
    const Shown* userSets = titled(kindMenu, QStringLiteral("User Set"));
    ASSERT_TRUE(userSets);
    EXPECT_TRUE(userSets->enabled);
    // The items keep the sets' order A, -, B, C, with "-" as the separator; A, the shown set, and
    // B, which runs A, are marked with a prefix character and disabled, and C alone is enabled.
    ASSERT_EQ(userSets->sub.size(), 4);
    EXPECT_EQ(userSets->sub[0].text, QStringLiteral("\uFF65A")); // the shown set
    EXPECT_FALSE(userSets->sub[0].enabled);
    EXPECT_TRUE(userSets->sub[1].separator);
    EXPECT_EQ(userSets->sub[2].text, QStringLiteral("\uFF65B")); // runs A
    EXPECT_FALSE(userSets->sub[2].enabled);
    EXPECT_EQ(userSets->sub[3].text, QStringLiteral("C"));
    EXPECT_TRUE(userSets->sub[3].enabled);

    // A set item's tag is its name and id; choosing C makes row 0 a UserSet row whose cell 6 holds
    // C's id and whose cell 2 holds "a to b", row 0's former caption.
    ASSERT_TRUE(doubleClick(0, Qt::NoModifier, QStringList{"C", kIdC}));
    EXPECT_EQ(rows()->cell(0, 1), QStringLiteral("UserSet"));
    EXPECT_EQ(rows()->cell(0, 0), QStringLiteral("\u2794 \u2794 C"));
    EXPECT_EQ(rows()->cell(0, 6), QString::fromLatin1(kIdC));
    EXPECT_EQ(rows()->cell(0, 2), QStringLiteral("a to b"));
    EXPECT_FALSE(panel->isSame);

    // With one set the submenu is off and empty.
    Formatting::ALL = {set("A", kIdA, {row("non-RegEx", "a to b")})};
    ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
    // Makes the panel take up the one-set file just saved before the next double-click builds its
    // kind menu.
    panel->setFormattingSet();
    ASSERT_TRUE(doubleClick(0, Qt::NoModifier));
    userSets = titled(kindMenu, QStringLiteral("User Set"));
    ASSERT_TRUE(userSets);
    EXPECT_FALSE(userSets->enabled);
    EXPECT_TRUE(userSets->sub.isEmpty());
}

TEST_F(FormatPanelMenus, TheGearMenuEnablesItsItemsByTheState) {
    using T = FormatPanel::GearTag;
    struct Case {
        const char* what;
        std::function<void()> make;
        QList<int> on;
    };
    const Case cases[] = {
        {"unchanged",
         [] {},
         {T::kNew, T::kSaveAs, T::kChangeName, T::kManage, T::kCheckAll, T::kUncheckAll, T::kCharacterClass}},
        {"edited",
         [&] {
             // Moving row 1 to the top and marking makes the list differ from the stored set; Save
             // and Discard turn on, and Save As, Change Name and Manage turn off.
             rows()->moveRowsTo({1}, 0);
             panel->setDifferentMark();
         },
         {T::kNew, T::kSave, T::kDiscard, T::kCheckAll, T::kUncheckAll, T::kCharacterClass}},
        {"a row selected",
         [&] { panel->Listbox1->setSelectedRow(0); },
         {T::kNew, T::kSaveAs, T::kChangeName, T::kManage, T::kDuplicate, T::kCheckAll, T::kUncheckAll,
          T::kCharacterClass}},
        {"no set selected",
         [&] { panel->PopupFormSet->setCurrentIndex(-1); },
         {T::kNew, T::kChangeName, T::kManage, T::kCheckAll, T::kUncheckAll, T::kCharacterClass}},
        {"old sets to import",
         [] {
             // An .vornset file in the old user-set folder is what turns Import Old on.
             tovtest::writeFile(forOldUserSet::oldUserSetFolder() + QStringLiteral("/Old.vornset"), "Old\n");
         },
         {T::kNew, T::kSaveAs, T::kChangeName, T::kManage, T::kCheckAll, T::kUncheckAll, T::kCharacterClass,
          T::kImportOld}},
    };
    const QList<int> all = {T::kNew,        T::kSave,           T::kSaveAs,    T::kChangeName,
                            T::kDiscard,    T::kManage,         T::kDuplicate, T::kCheckAll,
                            T::kUncheckAll, T::kCharacterClass, T::kImportOld};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reselecting set 0 reloads its rows, so the edit and selection of one case are gone
        // before the next; the old-set file, written by the last case, is not removed.
        panel->selectSet(0);
        c.make();
        const QList<Shown> menu = gear();
        // Seventeen visible items counting separators; the item at index 10 shows Ctrl+Shift+D
        // after a tab.
        ASSERT_EQ(menu.size(), 17);
        EXPECT_EQ(menu[0].text, QStringLiteral("New..."));
        EXPECT_TRUE(menu[10].text.endsWith(QStringLiteral("\tCtrl+Shift+D")));
        // Each tag is checked both ways: those in `on` must be enabled and all others disabled.
        for (const int tag : all)
            EXPECT_EQ(enabled(menu, tag), c.on.contains(tag)) << "tag " << tag;
    }
}

// A placeholder is added and two rows swapped before Save; the file gets only A's two rows with a
// kind, under A's id and name, while the list keeps showing the placeholder.
TEST_F(FormatPanelMenus, SaveStoresTheRowsWithAKindAndKeepsThePlaceholders) {
    clickAdd();
    rows()->moveRowsTo({1}, 0);
    panel->setDifferentMark();
    gear(FormatPanel::kSave);
    EXPECT_TRUE(panel->isSame);
    EXPECT_EQ(captions(), (QStringList{"EOL: Delete Whitespaces", "a to b", "empty"}));
    // Rereading the file gives four sets, with A first and the moved EOL row now at index 0.
    Formatting::ReadFormattingXML(tovtest::installedAlerts());
    ASSERT_EQ(Formatting::ALL.size(), 4);
    ASSERT_EQ(Formatting::ALL[0]->arrRow.size(), 2);
    EXPECT_EQ(Formatting::ALL[0]->arrRow[0].kind, QStringLiteral("EOL: DelWhite"));
    EXPECT_EQ(Formatting::ALL[0]->id, QString::fromLatin1(kIdA));
    EXPECT_EQ(Formatting::ALL[0]->setname, QStringLiteral("A"));
}

TEST_F(FormatPanelMenus, CheckAllUncheckAllAndDiscardChanges) {
    // Check All ticks row 1, which was unticked, and sets its use cell to "1"; Uncheck All then
    // clears row 0; Discard brings back the stored ticks, row 0 on and row 1 off.
    gear(FormatPanel::kCheckAll);
    EXPECT_EQ(rows()->cell(1, 7), QStringLiteral("1"));
    EXPECT_TRUE(rows()->checkBox(1));
    EXPECT_FALSE(panel->isSame);
    gear(FormatPanel::kUncheckAll);
    EXPECT_FALSE(rows()->checkBox(0));
    EXPECT_EQ(rows()->cell(0, 7), QStringLiteral("0"));
    gear(FormatPanel::kDiscard);
    EXPECT_TRUE(panel->isSame);
    EXPECT_TRUE(rows()->checkBox(0));
    EXPECT_FALSE(rows()->checkBox(1));
}

TEST_F(FormatPanelMenus, NewAsksFirstAndOnlyDiscardOpensTheNamingSheet) {
    struct Case {
        const char* what;
        Other::AlertButton answer;
        bool sheetShown;
        bool sameAfter;
        bool saved;
    };
    // Cancel keeps the edit and writes nothing; Save (Action) writes the edit and leaves the panel
    // unchanged without opening the sheet; Discard Changes (Alternate) opens the sheet, which is
    // never completed here, so the edit stays unsaved.
    const Case cases[] = {
        {"Cancel", Other::AlertButton::Cancel, false, false, false},
        {"Save", Other::AlertButton::Action, false, true, true},
        {"Discard Changes, then the sheet cancelled", Other::AlertButton::Alternate, true, false, false},
    };
    int shown = 0;
    qint64 mode = -1;
    // Counts sheet openings and records the mode; the completion callback is never called, which
    // leaves the sheet cancelled.
    links.nameSheet = [&](FormatPanel*, int sheetMode, std::function<void()>) {
        ++shown;
        mode = sheetMode;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites A's rows in the file and reloads the panel, because the Save case
        // writes the ticked row 1 back.
        Formatting::ReadFormattingXML(tovtest::installedAlerts());
        Formatting::ALL[0]->arrRow = {row("non-RegEx", "a to b"), row("EOL: DelWhite", "", "0")};
        ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
        panel->setFormattingSet();
        panel->selectSet(0);
        // Ticking row 1 gives an unsaved edit, so New must ask before anything else.
        gear(FormatPanel::kCheckAll);
        ASSERT_FALSE(panel->isSame);
        shown = 0;
        alerts.alerts.clear();
        alerts.answer = c.answer;
        gear(FormatPanel::kNew);
        EXPECT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(shown, c.sheetShown ? 1 : 0);
        if (c.sheetShown) {
            EXPECT_EQ(mode, 2);
        }
        EXPECT_EQ(panel->isSame, c.sameAfter);
        EXPECT_TRUE(rows()->checkBox(1)); // the edits stay in the list
        Formatting::ReadFormattingXML(tovtest::installedAlerts());
        // Row 1's use in the file is "1" only after Save; QList::value gives an empty row if the
        // set has fewer rows, so a short set fails the check instead of indexing out of range.
        EXPECT_EQ(Formatting::ALL[0]->arrRow.value(1).use, QString::fromLatin1(c.saved ? "1" : "0"));
    }
    // Without edits the sheet opens at once.
    panel->setListFromPopup();
    shown = 0;
    alerts.alerts.clear();
    gear(FormatPanel::kNew);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(shown, 1);
}

TEST_F(FormatPanelMenus, ImportingOldSetsAppendsThemWithoutChangingTheShownSet) {
    ASSERT_TRUE(
        tovtest::writeFile(forOldUserSet::oldUserSetFolder() + QStringLiteral("/Old.vornset"), "Old\n"));
    // Set 3 is C, whose only row has the kind RegEx: PCRE and no name.
    panel->selectSet(3);
    gear(FormatPanel::kImportOld);
    // Importing appends "Old" as the popup's last item and brings the set list to six, while C
    // stays selected with its own caption, and the result is reported in one alert parented to the
    // panel.
    ASSERT_EQ(panel->PopupFormSet->count(), 6);
    EXPECT_EQ(panel->PopupFormSet->itemText(5), QStringLiteral("Old"));
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 3);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("RegEx\u3000PCRE")});
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].parent, panel);
    EXPECT_EQ(Formatting::ALL.size(), 6);
}

TEST_F(FormatPanelMenus, DraggingARowAwayIsAChangeAndDraggingItBackIsNone) {
    // A drag started by the mouse; its drag item is kept and dropped by hand, as the window system
    // would deliver it.
    QMimeData dragged;
    // The view's DragRow request is answered here: the drag data is copied into `dragged`, which
    // the hand-made drop later carries, and answering true lets the drag go ahead.
    QObject::connect(panel->Listbox1, &ListBoxQB::DragRow, panel, [&](QMimeData* item, int, bool* answer) {
        for (const QString& format : item->formats())
            dragged.setData(format, item->data(format));
        *answer = true;
    });
    const auto drag = [&](int from, int to) {
        QWidget* viewport = panel->Listbox1->viewport();
        const QPoint start = rowCentre(from);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Three times the start-drag distance straight down is far enough for the view to treat
        // the move as a drag.
        const QPoint away = start + QPoint(0, 3 * QApplication::startDragDistance());
        QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &move); // the view begins to drag
        QApplication::sendEvent(viewport, &move); // and starts the drag
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
        const QRect target = panel->Listbox1->visualRect(rows()->index(to, 0));
        // Aiming 2 pixels above the target row's bottom puts the drop in its lower part, so row 0
        // lands after row 1.
        const QPoint at(target.center().x(), target.bottom() - 2);
        QDragEnterEvent enter(at, Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent over(at, Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &over);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    };
    drag(0, 1);
    EXPECT_EQ(captions(), (QStringList{"EOL: Delete Whitespaces", "a to b"}));
    EXPECT_FALSE(panel->isSame);
    // Dragging the new first row below the second restores the stored order, and the panel counts
    // that as no change.
    drag(0, 1);
    EXPECT_EQ(captions(), (QStringList{"a to b", "EOL: Delete Whitespaces"}));
    EXPECT_TRUE(panel->isSame);
}

namespace {

// The tags of a menu's visible items; an invalid one for a separator.
QList<QVariant> visibleTags(const QMenu* menu) {
    QList<QVariant> tags;
    // Hidden actions are left out, so the result changes as Alt shows or hides items.
    for (QAction* action : menu->actions())
        if (action->isVisible()) tags << (action->isSeparator() ? QVariant() : action->data());
    return tags;
}

// Alt going down or up as the keyboard sends it to the open menu.
void sendAlt(QEvent::Type type) {
    // The key goes to the popup Qt treats as active, the topmost open one: the kind menu, or the
    // Ideograph submenu once it is shown.
    QWidget* open = QApplication::activePopupWidget();
    ASSERT_TRUE(open);
    // A press carries AltModifier and a release none, as the keyboard reports modifiers after the
    // key changes state.
    QKeyEvent key(type, Qt::Key_Alt, type == QEvent::KeyPress ? Qt::AltModifier : Qt::NoModifier);
    QApplication::sendEvent(open, &key);
}

} // namespace

// Alt pressed while the kind menu is open shows the variation-sequence items at once, and
// released hides them, whether the top menu or the Ideograph submenu is the open one: nothing
// depends on Alt being held at the double-click, which window managers take for moving windows.
TEST_F(FormatPanelMenus, AltPressedAndReleasedWhileTheKindMenuIsOpenShowsAndHidesTheItems) {
    const QList<QVariant> without = {26};
    const QList<QVariant> with = {26, {}, 27, 28, {}, 29, 30};
    QList<QList<QVariant>> seen;
    int heightWithout = 0, heightWith = 0;
    bool stillOpen = true;
    // The hook opens the menus with popup() rather than running them modally, so Alt can be sent
    // while they are open; the Ideograph items are sampled before and after each press and
    // release, first on the top menu and then on the submenu.
    links.menu = [&](QMenu* menu, const QPoint& at) -> QAction* {
        QMenu* ideograph = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() && action->text() == QStringLiteral("Ideograph")) ideograph = action->menu();
        // Without an Ideograph submenu the hook dismisses the menu, `seen` stays empty and the
        // check below fails.
        if (!ideograph) return nullptr;
        menu->popup(at);
        seen << visibleTags(ideograph);
        sendAlt(QEvent::KeyPress); // to the top menu
        seen << visibleTags(ideograph);
        sendAlt(QEvent::KeyRelease);
        seen << visibleTags(ideograph);
        ideograph->popup(at + QPoint(120, 0));
        // Height before Alt, compared below with the height after it to show the open submenu was
        // resized and not just given more actions.
        heightWithout = ideograph->height();
        sendAlt(QEvent::KeyPress); // to the open submenu
        seen << visibleTags(ideograph);
        heightWith = ideograph->height();
        stillOpen = ideograph->isVisible() && menu->isVisible();
        QAction* chosen = nullptr;
        for (QAction* action : ideograph->actions())
            if (action->data() == QVariant(29)) chosen = action;
        sendAlt(QEvent::KeyRelease);
        seen << visibleTags(ideograph);
        // Both menus are hidden before returning, so no popup stays open once the hook has given
        // its answer.
        ideograph->hide();
        menu->hide();
        return chosen;
    };
    // No modifiers are held at the double-click; only the Alt events sent inside the hook change
    // which items show.
    QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(seen, (QList<QList<QVariant>>{without, with, without, with, without}));
    EXPECT_GT(heightWith, heightWithout); // the open submenu grew at once
    EXPECT_TRUE(stillOpen);               // Alt closes no menu
    EXPECT_EQ(rows()->cell(0, 1), QStringLiteral("CJKCompatibilityIdeographToAdobeIVS"));
}

// The list's rows are 20 points high in the 12-point font.
TEST_F(FormatPanelMenus, RowsAreTwentyPointsHighInTheTwelvePointFont) {
    // The font is sized in pixels, 12, and every row is measured by tovtest::rowHeight at 20.
    EXPECT_EQ(panel->Listbox1->font().pixelSize(), 12);
    for (int row = 0; row < rows()->count(); ++row)
        EXPECT_EQ(tovtest::rowHeight(panel->Listbox1, row), 20);
}
