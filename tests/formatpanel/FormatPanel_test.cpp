// The formatting panel in the launched program, driven by real events offscreen, with
// Formatting.xml and RecentFormatting.xml under the test's HOME: the opening on the stored set,
// the captions, the unsaved-change line, the question before edits are left (click, keys, wheel),
// the real close and the next opening, and the run on a real document as one undo step.
#include "LowerLinksStandIn.h"
#include "PixelSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/ResponderItems.h"
#include "controls/ListRows.h"
#include "controls/RowDragText.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxQB.h"
#include "controls/ui/SettingButton.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatting/FormattingFile.h"
#include "shared/Localization.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/Installed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using Formatting::RowClass;

namespace {

// Same shape as a stored row: caseless is always "0", and use defaults to "1", so rows are ticked
// unless told otherwise.
RowClass row(const char* kind, const char* name, const char* find = "", const char* replace = "",
             const char* use = "1", const char* note = "") {
    RowClass r;
    r.kind = QString::fromUtf8(kind);
    r.name = QString::fromUtf8(name);
    r.find = QString::fromUtf8(find);
    r.replace = QString::fromUtf8(replace);
    r.caseless = QStringLiteral("0");
    r.note = QString::fromUtf8(note);
    r.use = QString::fromUtf8(use);
    return r;
}

Formatting::SetPtr set(const char* name, const char* id, QList<RowClass> rows) {
    auto s = std::make_shared<Formatting::SetClass>();
    s->setname = QString::fromUtf8(name);
    s->id = QString::fromUtf8(id);
    s->arrRow = std::move(rows);
    return s;
}

// These ids serve as set ids and as the note of UserSet rows that run a set; B's second row names
// an id that no set has, so it shows as a deleted set.
const char kIdA[] = "2020-01-01 00:00:01";
const char kIdB[] = "2020-01-01 00:00:03";
const char kIdC[] = "2020-01-01 00:00:04";

// Four sets: A with a named literal row and an unticked conversion, a separator, B running A and
// a deleted set, and C with one PCRE row.
void writeSets() {
    Formatting::ALL = {
        set("A", kIdA, {row("non-RegEx", "a to b", "a", "b"), row("EOL: DelWhite", "", "", "", "0")}),
        set("-", "2020-01-01 00:00:02", {}),
        set("B", kIdB,
            {row("UserSet", "", "", "", "1", kIdA), row("UserSet", "", "", "", "1", "1999-01-01 00:00:00")}),
        set("C", kIdC, {row("RegEx: PCRE", "", "x+", "y")}),
    };
    // The sets are saved to Formatting.xml and then dropped from memory, so the panel must read
    // them from the file.
    ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
    Formatting::ALL.clear();
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

class FormatPanelTest : public ::testing::Test {
protected:
    // Every test begins from the same four sets on disk.
    void SetUp() override { writeSets(); }
    void TearDown() override { links.menu = {}; }

    // Launches with one real file holding `text` (none for the empty text) and shows the panel
    // through Tools > Formatting Panel.
    FormatPanel* launch(const QString& text = QString()) {
        // An empty text starts the program with no document at all.
        if (text.isEmpty()) {
            App::startUp({});
        } else {
            const QString file = tovtest::freshFolder(QStringLiteral("docs")) + QStringLiteral("/doc.txt");
            EXPECT_TRUE(tovtest::writeFile(file, text.toUtf8()));
            App::startUp({file});
        }
        // The panel is opened through the menu command; FormatPanel::current() returns the one
        // panel the command showed.
        EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsFormatPanel")));
        FormatPanel* panel = FormatPanel::current();
        EXPECT_TRUE(panel && panel->isVisible());
        if (panel) {
            panel->activateWindow();
            // Waits until the panel is the active window before any key or focus step in the
            // tests.
            tovtest::waitUntil([panel] { return QApplication::activeWindow() == panel; },
                               tovtest::kPatientMs);
        }
        return panel;
    }
    // Quits and launches again (the next opening reads what the quit wrote).
    FormatPanel* relaunch() {
        App::quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Alive::myFormatPanel);
        Formatting::ALL.clear();
        App::resetForTesting();
        return launch();
    }

    // Column 0 of every list row, the caption.
    static QStringList captions(const FormatPanel* panel) {
        QStringList out;
        for (int r = 0; r < panel->Listbox1->rows()->count(); ++r)
            out << panel->Listbox1->rows()->cell(r, 0);
        return out;
    }
    // The check box of every list row, in list order.
    static QList<bool> ticks(const FormatPanel* panel) {
        QList<bool> out;
        for (int r = 0; r < panel->Listbox1->rows()->count(); ++r)
            out << panel->Listbox1->rows()->checkBox(r);
        return out;
    }
    // The colour of the pixel in the middle of the line above the list.
    static QColor upperLine(FormatPanel* panel) {
        // The panel is rendered to an image and the pixel just above the list's top edge is read.
        const QImage picture = panel->grab().toImage();
        const QRect list = panel->Listbox1->geometry();
        return QColor(picture.pixel(list.center().x(), list.top() - 1));
    }
    static QByteArray savedSetsFile() { return tovtest::readFile(Formatting::getFormattingFile()); }

    // Any question the program asks is answered Cancel unless a test sets another answer.
    tovtest::RecordingAlertSink alerts{Other::AlertButton::Cancel};
    tovtest::LowerLinksStandIn links;
};

} // namespace

// The separator counts as an item, so the stored index 3 selects C, the fourth item, and B sits at
// index 2.
TEST_F(FormatPanelTest, ItOpensOnTheStoredSetWithASeparatorThatKeepsItsIndex) {
    forPlefs::pFormattingPopupID = 3;
    FormatPanel* panel = launch();
    ASSERT_TRUE(panel);
    EXPECT_EQ(Alive::myFormatPanel, panel);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Formatting"));
    EXPECT_EQ(panel->minimumSize(), QSize(230, 150));
    ASSERT_EQ(panel->PopupFormSet->count(), 4);
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 3);
    EXPECT_EQ(panel->PopupFormSet->currentText(), QStringLiteral("C"));
    EXPECT_EQ(panel->PopupFormSet->itemText(2), QStringLiteral("B"));
    // The separator is an item of its own that cannot be chosen.
    EXPECT_FALSE(panel->PopupFormSet->model()->flags(panel->PopupFormSet->model()->index(1, 0)) &
                 Qt::ItemIsEnabled);
    EXPECT_EQ(captions(panel), QStringList{QStringLiteral("RegEx\u3000PCRE")});
    // The cells run: caption, kind, name, find, replace, caseless, note, use.
    EXPECT_EQ(panel->Listbox1->rows()->cells(0),
              (QStringList{"RegEx\u3000PCRE", "RegEx: PCRE", "", "x+", "y", "0", "", "1"}));
    EXPECT_TRUE(panel->CanvasListAddRemove->AddEnabled());
    EXPECT_FALSE(panel->CheckBoxSelection->isChecked());
    EXPECT_TRUE(panel->isSame);
    // Showing the panel again returns the panel already open rather than building a second one.
    EXPECT_EQ(FormatPanel::showPanel(links, links), panel); // one panel

    // Choosing B by code refills the list and stores the index; captions by the row's kind.
    panel->PopupFormSet->setCurrentIndex(2);
    EXPECT_EQ(forPlefs::pFormattingPopupID, 2);
    EXPECT_EQ(captions(panel), (QStringList{"\u2794 \u2794 A", "\u2794 \u2794 User set deleted"}));
    panel->PopupFormSet->setCurrentIndex(0);
    EXPECT_EQ(captions(panel), (QStringList{"a to b", "EOL: Delete Whitespaces"}));
    EXPECT_EQ(ticks(panel), (QList<bool>{true, false}));
    // The unticked conversion keeps "0" in its use cell.
    EXPECT_EQ(panel->Listbox1->rows()->cell(1, 7), QStringLiteral("0"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// The stored index 5, the index 4 (one past the last item) and -1 all fall back to the first set,
// and the stored index is rewritten to 0. The panel is built directly, without launching the
// program.
TEST_F(FormatPanelTest, AStoredIndexOutsideTheSetsSelectsTheFirstSet) {
    for (const qint64 stored : {qint64(5), qint64(-1), qint64(4)}) {
        SCOPED_TRACE(stored);
        forPlefs::pFormattingPopupID = stored;
        FormatPanel* panel = new FormatPanel(links, links);
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
        EXPECT_EQ(forPlefs::pFormattingPopupID, 0);
        EXPECT_EQ(captions(panel), (QStringList{"a to b", "EOL: Delete Whitespaces"}));
        delete panel;
    }
}

TEST_F(FormatPanelTest, WithoutSetsThePanelIsEmptyAndPlusIsOff) {
    Formatting::ALL.clear();
    Formatting::SaveFormattingXML(
        tovtest::installedAlerts()); // no user file: the shipped defaults would be read
    // A root with no sets makes the read find zero sets.
    ASSERT_TRUE(tovtest::writeFile(Formatting::getFormattingFile(), "<Formatting/>"));
    forPlefs::pFormattingPopupID = 2;
    FormatPanel* panel = launch();
    EXPECT_EQ(panel->PopupFormSet->count(), 0);
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), -1);
    EXPECT_EQ(panel->Listbox1->rows()->count(), 0);
    EXPECT_FALSE(panel->CanvasListAddRemove->AddEnabled());
    // With nothing to choose, the stored index 2 is left as it was, unlike the reset to 0 that an
    // out-of-range index gets when sets exist.
    EXPECT_EQ(forPlefs::pFormattingPopupID, 2);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormatPanelTest, TheMenusAndTheSwitchBarReachTheOnePanel) {
    App::startUp({});
    QAction* show = App::menuAction(QStringLiteral("ToolsFormatPanel"));
    QAction* run = App::menuAction(QStringLiteral("ToolsRunFormattting"));
    App::Event_EnableMenuItems();
    EXPECT_TRUE(show->isEnabled());
    EXPECT_FALSE(run->isEnabled()); // no panel yet
    // Opening the panel through the installed panel services reaches the same panel as the menu.
    Installed<PanelServices>::get().showFormatPanel();
    FormatPanel* panel = FormatPanel::current();
    ASSERT_TRUE(panel);
    App::Event_EnableMenuItems();
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(show->isChecked());

    // The close box hides and keeps the panel with its edits; showing it again shows them.
    panel->Listbox1->rows()->moveRowsTo({1}, 0);
    panel->setDifferentMark();
    panel->close();
    // Deferred deletes are run so that a panel closed by deleteLater would be gone; the panel is
    // still current, so the close only hid it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(FormatPanel::current(), panel);
    EXPECT_FALSE(panel->isVisible());
    // Hiding writes no recent-state file; only the quit does.
    EXPECT_FALSE(QFile::exists(Formatting::getRecentFormattingFile()));
    App::Event_EnableMenuItems();
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsFormatPanel")));
    EXPECT_EQ(FormatPanel::current(), panel);
    EXPECT_EQ(captions(panel), (QStringList{"EOL: Delete Whitespaces", "a to b"}));
    EXPECT_FALSE(panel->isSame);
}

// Only the differing state turns the line red, with the same red in both themes; the grey while
// the list matches the stored set depends on the theme.
TEST_F(FormatPanelTest, TheLineAboveTheListTurnsRedWhileTheListDiffers) {
    FormatPanel* panel = launch();
    ListRows* rows = panel->Listbox1->rows();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        tovtest::setDark(dark);
        EXPECT_EQ(upperLine(panel), QColor(dark ? 0x666666 : 0xC0C0C0));
        tovtest::clickCheckBox(panel->Listbox1, 1); // the unticked conversion
        EXPECT_TRUE(rows->checkBox(1));
        EXPECT_EQ(rows->cell(1, 7), QStringLiteral("1"));
        EXPECT_FALSE(panel->isSame);
        EXPECT_EQ(upperLine(panel), QColor(0xEE220C));
        tovtest::clickCheckBox(panel->Listbox1, 1); // ticked back: the same again
        EXPECT_TRUE(panel->isSame);
        EXPECT_EQ(upperLine(panel), QColor(dark ? 0x666666 : 0xC0C0C0));
    }
    tovtest::setDark(false);
}

TEST_F(FormatPanelTest, EditCopyIsOffWhileTheListHasTheFocus) {
    FormatPanel* panel = launch();
    // Focus is first put on the Run button so that focusing the list is a real change of focus.
    panel->PushButton1->setFocus();
    ASSERT_TRUE(tovtest::waitUntil([panel] { return panel->PushButton1->hasFocus(); }, tovtest::kPatientMs));
    panel->Listbox1->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tovtest::waitUntil([panel] { return panel->Listbox1->HasFocus(); }, tovtest::kPatientMs));
    panel->Listbox1->setSelectedRow(0);
    // With the list focused and a row selected, Copy from the Edit menu is not offered.
    EXPECT_FALSE(ResponderItems::canEdit(QStringLiteral("EditCopy")));
}

TEST_F(FormatPanelTest, TheQuitWritesTheRecentStateAndTheNextOpeningShowsTheEditsMarked) {
    FormatPanel* panel = launch();
    tovtest::clickCheckBox(panel->Listbox1, 0);                                              // unticked: an edit
    // The click at (8, 9) on the add/remove buttons adds a placeholder row, so the list grows from
    // two rows to three.
    QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, {8, 9}); // a placeholder
    ASSERT_EQ(panel->Listbox1->rows()->count(), 3);
    ASSERT_FALSE(panel->isSame);

    App::quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Alive::myFormatPanel);
    const QByteArray recent = tovtest::readFile(Formatting::getRecentFormattingFile());
    // The recent file records the shown set by its name and its id.
    EXPECT_TRUE(recent.contains("name=\"A\" id=\"2020-01-01 00:00:01\"")) << recent.constData();
    EXPECT_EQ(recent.count("<Row "), 2);  // the placeholder is not stored
    EXPECT_TRUE(alerts.alerts.isEmpty()); // unsaved edits are kept, not asked about

    // Clearing the sets and resetting the program copies a fresh start, while the recent file from
    // the quit stays on disk.
    Formatting::ALL.clear();
    App::resetForTesting();
    panel = launch();
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
    EXPECT_EQ(captions(panel), (QStringList{"a to b", "EOL: Delete Whitespaces"}));
    // Both rows come back unticked: the unticked first row from the recent file, and the
    // conversion that was already unticked in A.
    EXPECT_EQ(ticks(panel), (QList<bool>{false, false}));
    EXPECT_EQ(panel->Listbox1->rows()->cell(0, 7), QStringLiteral("0"));
    EXPECT_FALSE(panel->isSame);
    EXPECT_EQ(upperLine(panel), QColor(0xEE220C));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// The recent file finds its set by id, not by name or position. When A is renamed and moved to the
// end, index 3 is chosen and the one-row edit comes back; when A is deleted, the user is told and
// index 0 stays.
TEST_F(FormatPanelTest, TheRecentSetIsFoundByItsIdOrTheUserIsTold) {
    struct Case {
        const char* what;
        // What happens to A in Formatting.xml between the quit and the next launch.
        std::function<void()> change;
        int selected;
        QStringList captions;
        bool told;
    };
    const Case cases[] = {
        {"renamed and moved to the end",
         [] {
             Formatting::SetPtr a = Formatting::ALL.takeFirst();
             a->setname = QStringLiteral("A renamed");
             Formatting::ALL.append(a);
         },
         3,
         {"a to b"},
         false},
        // The stored index 0 now names the separator, which has no rows.
        {"deleted", [] { Formatting::ALL.removeFirst(); }, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSets();
        forPlefs::pFormattingPopupID = 0;
        FormatPanel* panel = launch();
        // Removing the conversion leaves one row, an unsaved edit for the quit to write.
        panel->Listbox1->rows()->removeRow(1);
        App::quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reads the sets the quit left on disk, changes A, and saves, so the next launch sees the
        // change.
        Formatting::ReadFormattingXML(tovtest::installedAlerts());
        c.change();
        ASSERT_TRUE(Formatting::SaveFormattingXML(tovtest::installedAlerts()));
        Formatting::ALL.clear();
        App::resetForTesting();
        // Only the alert from the next launch is counted.
        alerts.alerts.clear();
        panel = launch();
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), c.selected);
        EXPECT_EQ(forPlefs::pFormattingPopupID, c.selected);
        EXPECT_EQ(captions(panel), c.captions);
        ASSERT_EQ(alerts.alerts.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(alerts.alerts[0].icon, Other::AlertIcon::Caution);
            EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("Recent state was not reproduced."));
            EXPECT_EQ(alerts.alerts[0].explanation, QStringLiteral("There was no recent formatting set."));
            EXPECT_EQ(alerts.alerts[0].parent, panel);
        } else {
            EXPECT_FALSE(panel->isSame); // one row of two: the edit is back, marked
        }
        // The quit and reset leave the next case a fresh program.
        App::quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Formatting::ALL.clear();
        App::resetForTesting();
    }
}

// Whatever the recent file holds, an unreadable file leaves the panel on the stored set with no
// edits; only text that is not XML raises an alert, and its "XML error: " text may be in the
// message or in the explanation.
TEST_F(FormatPanelTest, ARecentFileThatDoesNotReadChangesNothing) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool xmlError;
    };
    const Case cases[] = {
        {"zero bytes", "", false},
        {"a set without rows", "<Formatting><Set name=\"C\" id=\"2020-01-01 00:00:04\"/></Formatting>",
         false},
        {"not XML", "<Formatting><Set", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(tovtest::writeFile(Formatting::getRecentFormattingFile(), c.bytes));
        alerts.alerts.clear();
        forPlefs::pFormattingPopupID = 0;
        auto* panel = new FormatPanel(links, links);
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
        EXPECT_EQ(captions(panel), (QStringList{"a to b", "EOL: Delete Whitespaces"}));
        EXPECT_TRUE(panel->isSame);
        ASSERT_EQ(alerts.alerts.size(), c.xmlError ? 1 : 0);
        if (c.xmlError) {
            EXPECT_TRUE(alerts.alerts[0].message.startsWith(QStringLiteral("XML error: ")) ||
                        alerts.alerts[0].explanation.startsWith(QStringLiteral("XML error: ")));
        }
        delete panel;
    }
}

TEST_F(FormatPanelTest, RowsWithoutASetCloseIntoAnEmptyRecentFile) {
    FormatPanel* panel = launch();
    // Index -1 selects no set: the stored index follows it, and adding rows is switched off.
    panel->PopupFormSet->setCurrentIndex(-1);
    EXPECT_EQ(forPlefs::pFormattingPopupID, -1);
    EXPECT_FALSE(panel->CanvasListAddRemove->AddEnabled());
    // A row added by code still ends up in the list, yet with no set chosen the quit writes a
    // recent file that exists with zero bytes.
    panel->Listbox1->rows()->addRow({"a to b", "non-RegEx", "a to b", "a", "b", "0", "", "1"}, true);
    App::quit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Alive::myFormatPanel);
    EXPECT_TRUE(QFile::exists(Formatting::getRecentFormattingFile()));
    EXPECT_EQ(tovtest::readFile(Formatting::getRecentFormattingFile()), QByteArray());
}

TEST_F(FormatPanelTest, RunPutsTheTickedRowsResultIntoTheDocumentAsOneUndoStep) {
    // The text "a  \nxa" has two spaces at the end of its first line, for the whitespace
    // conversion to remove.
    FormatPanel* panel = launch(QStringLiteral("a  \nxa"));
    Window1* doc = App::w;
    ASSERT_TRUE(doc);
    ListRows* rows = panel->Listbox1->rows();
    // The unsaved tick of the conversion runs with it; a ticked placeholder is left out.
    tovtest::clickCheckBox(panel->Listbox1, 1);
    QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, {8, 9});
    ASSERT_EQ(rows->count(), 3);
    click(panel->PushButton1);
    // "a" becomes "b" on both lines and the trailing spaces go, giving "b\nxb"; the placeholder
    // added above ran nothing.
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("b\nxb"));
    EXPECT_TRUE(doc->isWindowModified());
    EXPECT_EQ(panel->w, doc);
    EXPECT_FALSE(panel->isSame); // a run saves nothing
    // One undo restores the whole text, and a second finds nothing left to undo, so the run was a
    // single step.
    ASSERT_TRUE(doc->myTextView->model()->undo().has_value());
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("a  \nxa"));
    EXPECT_FALSE(doc->myTextView->model()->undo().has_value());

    // Only the selection, when Selection is ticked; an empty selection runs nothing.
    click(panel->CheckBoxSelection);
    // The range starting at 4 with length 2 selects "xa", so only it becomes "xb"; the spaces on
    // the first line lie outside the selection and stay.
    doc->myTextView->setSelectedRange(4, 2);
    click(panel->PushButton1);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("a  \nxb"));
    doc->myTextView->setSelectedRange(0, 0);
    click(panel->PushButton1);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("a  \nxb"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormatPanelTest, RowsRunInListOrderAndARowRunningTheShownSetEndsThere) {
    FormatPanel* panel = launch(QStringLiteral("a"));
    Window1* doc = App::w;
    ListRows* rows = panel->Listbox1->rows();
    rows->clear();
    // Run in this order, "a" becomes "b" and then "c"; after the swap below, "b" to "c" finds
    // nothing first and "a" to "b" then gives "b".
    rows->addRow({"", "non-RegEx", "", "a", "b", "0", "", "1"}, true);
    rows->addRow({"", "non-RegEx", "", "b", "c", "0", "", "1"}, true);
    click(panel->PushButton1);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("c"));
    doc->myTextView->model()->undo();
    rows->moveRowsTo({1}, 0);
    click(panel->PushButton1);
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("b"));
    doc->myTextView->model()->undo();

    // A row running A, the shown set, leaves the text as it is; one running C runs C.
    doc->myTextView->setSelectedRange(1, 0);
    // The inserted "x" gives C's pattern "x+" something to match.
    doc->myTextView->editing().insertText(QStringLiteral("x"));
    ASSERT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("ax"));
    rows->clear();
    rows->addRow({"", "UserSet", "", "", "", "0", kIdA, "1"}, true);
    rows->addRow({"", "UserSet", "", "", "", "0", kIdC, "1"}, true);
    rows->addRow({"", "non-RegEx", "", "b", "q", "0", "", "1"}, true);
    click(panel->PushButton1);
    // C's PCRE row turns "x" into "y"; the text holds no "b", so the last row changes nothing.
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("ay"));
}

TEST_F(FormatPanelTest, ToolsRunFormattingRunsOnlyWhileThePanelIsVisible) {
    FormatPanel* panel = launch(QStringLiteral("a"));
    Window1* doc = App::w;
    // While the panel is hidden, the menu command is accepted but the text stays "a".
    panel->close(); // hidden
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsRunFormattting")));
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("a"));
    panel->show();
    // Every row unticked: the document stays as it is, not even marked changed.
    panel->Listbox1->rows()->setCheckBox(0, false);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsRunFormattting")));
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("a"));
    EXPECT_FALSE(doc->isWindowModified());
    panel->Listbox1->rows()->setCheckBox(0, true);
    EXPECT_TRUE(App::menuCommand(QStringLiteral("ToolsRunFormattting")));
    // With row 0, "a to b", ticked again and the panel shown, the command runs it.
    EXPECT_EQ(doc->myTextView->copyOfWholeText(), QStringLiteral("b"));
}

TEST_F(FormatPanelTest, WithoutADocumentWindowRunDoesNothing) {
    FormatPanel* panel = launch(QStringLiteral("a"));
    // Closing the only document window and running deferred deletes leaves no document window.
    App::w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(App::w);
    click(panel->PushButton1);
    // A run with no document window clears the panel's window pointer and alerts no one.
    EXPECT_FALSE(panel->w);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormatPanelTest, EveryChangeOfThePopUpAsksFirstWhileTheListHasUnsavedEdits) {
    enum class How { Click, Key, Wheel };
    struct Case {
        const char* what;
        How how;
        Other::AlertButton answer;
        QList<bool> ticksAfter;
        bool sameAfter;
        bool saved; // Formatting.xml holds the unticked row afterwards
    };
    using B = Other::AlertButton;
    // Save writes the unticked row to Formatting.xml and keeps it in the list as the stored state.
    // Cancel keeps the edit unsaved. Discard Changes brings back the stored ticks.
    const Case cases[] = {
        {"click, Save", How::Click, B::Action, {false, false}, true, true},
        {"click, Cancel", How::Click, B::Cancel, {false, false}, false, false},
        {"click, Discard Changes", How::Click, B::Alternate, {true, false}, true, false},
        {"arrow key, Save", How::Key, B::Action, {false, false}, true, true},
        {"arrow key, Cancel", How::Key, B::Cancel, {false, false}, false, false},
        {"wheel, Discard Changes", How::Wheel, B::Alternate, {true, false}, true, false},
        {"wheel, Cancel", How::Wheel, B::Cancel, {false, false}, false, false},
    };
    FormatPanel* panel = launch();
    const QByteArray original = savedSetsFile();
    const auto change = [panel](How how) {
        FormatSetPopup* popup = panel->PopupFormSet;
        switch (how) {
        case How::Click:
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->rect().center());
            break;
        case How::Key:
            QTest::keyClick(popup, Qt::Key_Down);
            break;
        case How::Wheel: {
            // A wheel delta of -120 is one notch downward.
            const QPointF at = popup->rect().center();
            QWheelEvent wheel(at, popup->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(popup, &wheel);
            break;
        }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores the original file and reloads set A, so it starts on index 0 with no
        // edits.
        ASSERT_TRUE(tovtest::writeFile(Formatting::getFormattingFile(), original));
        panel->setFormattingSet();
        ASSERT_EQ(panel->PopupFormSet->currentIndex(), 0);
        tovtest::clickCheckBox(panel->Listbox1, 0);
        ASSERT_FALSE(panel->isSame);
        alerts.alerts.clear();
        alerts.answer = c.answer;
        change(c.how);
        ASSERT_EQ(alerts.alerts.size(), 1);
        const Other::AlertRequest& asked = alerts.alerts[0];
        EXPECT_EQ(asked.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(asked.message, QStringLiteral("Do you want to save the changes made to the format set?"));
        EXPECT_EQ(asked.explanation,
                  QStringLiteral("Your changes will be lost if you don\u2019t save them."));
        EXPECT_EQ(asked.actionCaption, QStringLiteral("Save"));
        EXPECT_TRUE(asked.showCancel);
        EXPECT_EQ(asked.alternateCaption, QStringLiteral("Discard Changes"));
        EXPECT_EQ(asked.parent, panel);
        // Whatever the answer, the choice stays and the menu stays closed.
        EXPECT_EQ(panel->PopupFormSet->currentIndex(), 0);
        EXPECT_FALSE(panel->PopupFormSet->view()->isVisible());
        EXPECT_EQ(ticks(panel), c.ticksAfter);
        EXPECT_EQ(panel->isSame, c.sameAfter);
        // Formatting.xml is read again to see whether the unticked row reached it; four sets show
        // that no set was added or lost.
        Formatting::ReadFormattingXML(tovtest::installedAlerts());
        ASSERT_FALSE(Formatting::ALL.isEmpty());
        EXPECT_EQ(Formatting::ALL[0]->arrRow.value(0).use, QString::fromLatin1(c.saved ? "0" : "1"));
        EXPECT_EQ(Formatting::ALL.size(), 4);
    }
}

TEST_F(FormatPanelTest, WithoutEditsThePopUpChangesAtOnce) {
    FormatPanel* panel = launch();
    // Down from A steps over the separator at index 1 to B at index 2.
    QTest::keyClick(panel->PopupFormSet, Qt::Key_Down); // over the separator
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 2);
    EXPECT_EQ(forPlefs::pFormattingPopupID, 2);
    const QPointF at = panel->PopupFormSet->rect().center();
    QWheelEvent wheel(at, panel->PopupFormSet->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel->PopupFormSet, &wheel);
    EXPECT_EQ(panel->PopupFormSet->currentIndex(), 3);
    EXPECT_EQ(captions(panel), QStringList{QStringLiteral("RegEx\u3000PCRE")});
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(FormatPanelTest, TheQuestionSpeaksTheInterfaceLanguageAndReportsTheButton) {
    FormatPanel* panel = launch();
    struct Case {
        Other::AlertButton answer;
        int result;
    };
    // The question returns 0 for Save, 1 for Cancel and 2 for Discard Changes; an alert closed
    // with no button counts as Cancel.
    const Case cases[] = {{Other::AlertButton::Action, 0},
                          {Other::AlertButton::Cancel, 1},
                          {Other::AlertButton::Alternate, 2},
                          {Other::AlertButton::None, 1}};
    for (const Case& c : cases) {
        alerts.answer = c.answer;
        EXPECT_EQ(panel->ShowAlertWillChange(), c.result);
    }
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    alerts.alerts.clear();
    panel->ShowAlertWillChange();
    // The language is reset before the checks, so a failed check cannot leave it Japanese for
    // later tests.
    Localization::setInterfaceLanguage(QString());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("整形セットを保存しますか？"));
    EXPECT_EQ(alerts.alerts[0].explanation,
              QStringLiteral("整形セットが変更されています。このまま切り替えると変更内容は失われます。"));
    EXPECT_EQ(alerts.alerts[0].actionCaption, QStringLiteral("保存"));
    EXPECT_EQ(alerts.alerts[0].alternateCaption, QStringLiteral("変更を破棄"));
}
