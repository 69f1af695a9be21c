// The stock window with real key and mouse events offscreen and Stock.xml under the test's HOME:
// filling, colours by kind, +, −, Ctrl+D against the menu's Ctrl+D, drops, the double-click, the
// close question, and Edit > Copy while the list has the focus.
#include "FitSupport.h"
#include "LowerLinksStandIn.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "app/ui/ResponderItems.h"
#include "controls/ListRows.h"
#include "controls/RowDragText.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxQB.h"
#include "find/Stock.h"
#include "find/ui/StockPanel.h"
#include "shared/Localization.h"
#include "shared/ResourcesFolder.h"
#include "shared/ui/Alive.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

using Formatting::RowClass;

namespace {

// Every item has replace "r", caseless "0", use "1" and an empty note, so the tests tell items
// apart only by name and kind.
RowClass item(const char* kind, const char* name, const char* find = "f") {
    RowClass row;
    row.kind = QString::fromUtf8(kind);
    row.name = QString::fromUtf8(name);
    row.find = QString::fromUtf8(find);
    row.replace = QStringLiteral("r");
    row.caseless = QStringLiteral("0");
    row.use = QStringLiteral("1");
    return row;
}

// Objects passed to deleteLater are destroyed only when DeferredDelete events are delivered.
// Sending them here lets a QPointer to a panel that really closed turn null at once.
void deleteLaterNow() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A stock of three items saved in Stock.xml, the real menu's shortcuts on every panel, and a
// fresh stock window (hidden) on it.
class StockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Bundle::setResourcesFolder(tovtest::freshFolder(QStringLiteral("no-resources")));
        MainMenuBar::build();
        links.quitting = [this] { return quitting; };
        ASSERT_TRUE(
            Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(item("non-RegEx", "A")),
                                                              Stock::cellsOfItem(item("RegEx: PCRE", "B")),
                                                              Stock::cellsOfItem(item("RegEx: Perl", "C"))}));
        panel = new StockPanel(links);
    }
    void TearDown() override {
        // With quitting true, a panel whose list is unchanged closes for real instead of hiding,
        // and deleteLaterNow then destroys it, so each test gets its own window.
        quitting = true;
        if (panel) panel->close();
        deleteLaterNow();
        QFile::remove(Stock::getStocktFile());
        Stock::ALL.clear();
        Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    }

    ListRows* rows() const { return panel->Listbox1->rows(); }
    // Column 0 holds the caption, the only column shown.
    QStringList captions() const {
        QStringList out;
        for (int row = 0; row < rows()->count(); ++row)
            out << rows()->cell(row, 0);
        return out;
    }
    // Names in the in-memory stock, which the panel rebuilds when it saves.
    QStringList stockNames() const {
        QStringList out;
        for (const RowClass& row : std::as_const(Stock::ALL))
            out << row.name;
        return out;
    }
    // The stock as the next launch reads it.
    QStringList savedNames() const {
        // ReadStockFile replaces ALL, so the stock is copied first and put back afterwards.
        // Checking the file then leaves the in-memory stock as the panel left it.
        const QList<RowClass> kept = Stock::ALL;
        Stock::ReadStockFile(tovtest::installedAlerts());
        const QStringList names = stockNames();
        Stock::ALL = kept;
        return names;
    }
    // Key events and focus need an active window even offscreen. waitUntil polls for up to
    // kPatientMs until the window becomes active.
    void showActive() {
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(tovtest::waitUntil([this] { return QApplication::activeWindow() == panel; },
                                       tovtest::kPatientMs));
    }
    void focusList() {
        showActive();
        panel->Listbox1->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(tovtest::waitUntil([this] { return panel->Listbox1->HasFocus(); }, tovtest::kPatientMs));
    }
    // The centre of a row's caption cell in viewport coordinates, which is where mouse events to
    // the viewport are sent.
    QPoint rowCentre(int row) const { return panel->Listbox1->visualRect(rows()->index(row, 0)).center(); }
    // The points (8, 9) and (26, 9) inside the add-remove control are where the tests click + and
    // −.
    void clickAdd() { QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, QPoint(8, 9)); }
    void clickRemove() { QTest::mouseClick(panel->CanvasListAddRemove, Qt::LeftButton, {}, QPoint(26, 9)); }

    bool quitting = false;
    // The quit and the row editor are the test's.
    tovtest::LowerLinksStandIn links;
    // A QPointer, so tests can see the panel turn null once a real close has deleted it.
    QPointer<StockPanel> panel;
    tovtest::RecordingAlertSink alerts;
};

} // namespace

TEST_F(StockWindow, ItOpensOnTheStockWithNoRowSelected) {
    EXPECT_EQ(Alive::myStockPanel, panel);
    EXPECT_EQ(StockPanel::current(), panel);
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(rows()->cells(1), Stock::cellsOfItem(item("RegEx: PCRE", "B")));
    // A new window selects no row, so − stays off until a row is selected.
    EXPECT_EQ(panel->Listbox1->selectedRow(), -1);
    EXPECT_TRUE(panel->CanvasListAddRemove->AddEnabled());
    EXPECT_FALSE(panel->CanvasListAddRemove->RemoveEnabled());
    // Only the caption column shows, without a check box.
    EXPECT_FALSE(rows()->showsCheckBoxes());
    // Columns 1 to 7 hold the item's fields and stay hidden.
    for (int column = 1; column < 8; ++column)
        EXPECT_TRUE(panel->Listbox1->isColumnHidden(column));
    // showPanel hands back and shows the existing window instead of building a second one.
    EXPECT_EQ(StockPanel::showPanel(links), panel); // one window
    EXPECT_TRUE(panel->isVisible());

    // A real click on row 2's centre selects it and turns − on.
    QTest::mouseClick(panel->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(panel->Listbox1->selectedRow(), 2);
    EXPECT_TRUE(panel->CanvasListAddRemove->RemoveEnabled());
}

TEST_F(StockWindow, UnselectedRowsTakeTheirColourFromTheirKindAndTheAppearance) {
    struct Case {
        const char* kind;
        QRgb dark;
        QRgb light;
    };
    // Kinds are matched without letter case: "regex: pcre" gets the same colours as the other find
    // kinds. An empty kind, as on a blank row, has a colour of its own.
    const Case cases[] = {
        {"", 0x999999, 0x999999},
        {"non-RegEx", 0xFF99FF, 0x800080},
        {"regex: pcre", 0xFF99FF, 0x800080},
        {"RegEx: Perl", 0xFF99FF, 0x800080},
        {"UserSet", 0x99FFFF, 0x000000},
        {"Katakana: RepAllWithFull", 0xFFFFFF, 0x000000},
    };
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QPalette palette = before;
        // Changing only the window colour is enough to move between the dark and the light set of
        // colours.
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
        QApplication::setPalette(palette);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + (dark ? " dark" : " light"));
            rows()->setCell(0, 1, QString::fromUtf8(c.kind));
            ListBoxGeneral::CellText text;
            // Emitting the signal runs the panel's handler directly, which fills text.colour
            // without any painting.
            Q_EMIT panel->Listbox1->CellTextPaint(0, 0, &text);
            EXPECT_EQ(text.colour, QColor(dark ? c.dark : c.light));
        }
    }
    // Puts the application palette back for the tests that follow.
    QApplication::setPalette(before);
}

TEST_F(StockWindow, PlusAddsABlankRowThatIsNoItemAndIsNotSaved) {
    showActive();
    const QByteArray saved = tovtest::readFile(Stock::getStocktFile());
    // A click on +, which selects the new row and puts the focus in the list.
    clickAdd();
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "empty"}));
    EXPECT_EQ(rows()->cells(3), (QStringList{"empty", "", "", "", "", "", "", "1"}));
    EXPECT_EQ(panel->Listbox1->selectedRow(), 3);
    EXPECT_TRUE(panel->Listbox1->HasFocus());
    EXPECT_TRUE(panel->CanvasListAddRemove->RemoveEnabled());
    // The file is byte for byte the same and ALL still has three names: a blank row is not an
    // item, so adding one stores nothing.
    EXPECT_EQ(tovtest::readFile(Stock::getStocktFile()), saved);
    EXPECT_EQ(stockNames(), (QStringList{"A", "B", "C"}));

    // The list still holds the stock's items: the close box only hides, without a question.
    panel->close();
    deleteLaterNow();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "empty"})); // kept while hidden
}

TEST_F(StockWindow, MinusRemovesTheSelectedRowSelectsItsSuccessorAndSaves) {
    struct Case {
        const char* what;
        int selected;
        QStringList left;
        int selectedAfter;
    };
    // After a removal the row now at the same index is selected, or the new last row if the last
    // row went. With nothing selected, nothing is removed.
    const Case cases[] = {
        {"nothing selected", -1, {"A", "B", "C"}, -1},
        {"the middle row", 1, {"A", "C"}, 1},
        {"the last row", 2, {"A", "B"}, 1},
    };
    showActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetList refills the list from ALL, which the end of the previous case restored by saving
        // the three items again.
        panel->SetList();
        panel->Listbox1->setSelectedRow(c.selected);
        clickRemove();
        EXPECT_EQ(captions(), c.left);
        EXPECT_EQ(panel->Listbox1->selectedRow(), c.selectedAfter);
        EXPECT_TRUE(panel->Listbox1->HasFocus());
        // A removal saves at once: both the file and ALL hold what is left.
        EXPECT_EQ(savedNames(), c.left);
        EXPECT_EQ(stockNames(), c.left);
        Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(item("non-RegEx", "A")),
                                                          Stock::cellsOfItem(item("RegEx: PCRE", "B")),
                                                          Stock::cellsOfItem(item("RegEx: Perl", "C"))});
    }

    // Removing the only row leaves no list and no Stock.xml.
    Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(item("non-RegEx", "A"))});
    // The list is refilled from the one-item stock just saved, so removing its row saves an empty
    // list, which deletes the file.
    panel->SetList();
    panel->Listbox1->setSelectedRow(0);
    clickRemove();
    EXPECT_EQ(rows()->count(), 0);
    EXPECT_FALSE(panel->CanvasListAddRemove->RemoveEnabled());
    EXPECT_FALSE(QFile::exists(Stock::getStocktFile()));
    EXPECT_TRUE(Stock::ALL.isEmpty());
}

TEST_F(StockWindow, CtrlDInTheListDuplicatesAndSavesInsteadOfTrimmingTheClipboard) {
    // Every panel carries the menu's Ctrl+D.
    bool carried = false;
    // Looks for an action on the panel itself whose shortcut is Ctrl+D.
    for (QAction* action : panel->actions())
        carried = carried || action->shortcut() == QKeySequence(QStringLiteral("Ctrl+D"));
    ASSERT_TRUE(carried);
    focusList();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString untrimmed = QStringLiteral("  kept as it is \n");
    // The text has spaces around it, so any trimming would show.
    clipboard->setText(untrimmed);

    // With no row selected, Ctrl+D adds no row.
    QTest::keyClick(panel->Listbox1, Qt::Key_D, Qt::ControlModifier); // nothing selected
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C"}));

    panel->Listbox1->setSelectedRow(2);
    // The copy goes right after the original, takes the selection, and is saved at once.
    QTest::keyClick(panel->Listbox1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "C"}));
    EXPECT_EQ(rows()->cells(3), rows()->cells(2));
    EXPECT_EQ(panel->Listbox1->selectedRow(), 3);
    EXPECT_EQ(savedNames(), (QStringList{"A", "B", "C", "C"}));

    panel->Listbox1->setSelectedRow(0);
    // Ctrl+Shift+D duplicates too. The clipboard still holds its untrimmed text, so the list
    // handled the key and the menu's command never ran.
    QTest::keyClick(panel->Listbox1, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(captions(), (QStringList{"A", "A", "B", "C", "C"}));
    EXPECT_EQ(panel->Listbox1->selectedRow(), 1);
    EXPECT_EQ(clipboard->text(), untrimmed);

    // A blank row duplicates into another blank row; neither is stored nor asked about.
    clickAdd();
    QTest::keyClick(panel->Listbox1, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(captions(), (QStringList{"A", "A", "B", "C", "C", "empty", "empty"}));
    EXPECT_EQ(savedNames(), (QStringList{"A", "A", "B", "C", "C"}));
    // Only blank rows differ from the stock, so the close just hides and asks nothing.
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockWindow, ADropSavesWhetherOrNotItAddedARow) {
    showActive();
    // As a drag from another list arrives: enter (which makes the viewport the drag's target),
    // move, then drop.
    const auto drop = [this](const QString& text) {
        QMimeData data;
        data.setText(text);
        const QPointF at(rowCentre(0));
        // The enter event comes first, since it makes the viewport the drag's target for the move
        // and the drop.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &move);
        // Unlike the enter and move events, the drop event takes a QPointF position.
        QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->Listbox1->viewport(), &event);
    };
    // The eight cells of a stock row, caption first and kind second. join turns them into the text
    // that a row drag carries.
    const QStringList dropped = {"D", "RegEx: PCRE", "D", "d+", "", "1", "", "1"};
    // Although the drop lands on the first row, the new row goes to the end of the list, and the
    // list is saved.
    drop(RowDragText::join(dropped));
    EXPECT_EQ(captions(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(savedNames(), (QStringList{"A", "B", "C", "D"}));

    // A refused drop adds nothing, and still stores what the list holds.
    rows()->moveRowsTo({3}, 0);
    // Plain text is not a joined row, so the drop adds nothing but still saves the list's order.
    drop(QStringLiteral("plain text"));
    EXPECT_EQ(captions(), (QStringList{"D", "A", "B", "C"}));
    EXPECT_EQ(savedNames(), (QStringList{"D", "A", "B", "C"}));
}

TEST_F(StockWindow, ADoubleClickOpensTheRowEditorOnTheSelectedRow) {
    showActive();
    QList<int> openedOn;
    QWidget editor;
    links.stockRowEditor = [&](StockPanel* p) {
        openedOn << p->Listbox1->selectedRow();
        return &editor;
    };
    // The first double-click selects the row; nothing opens yet.
    QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_TRUE(openedOn.isEmpty());
    // Below the last row no row is selected: nothing opens.
    QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, {},
                       QPoint(rowCentre(2).x(), panel->Listbox1->viewport()->height() - 3));
    EXPECT_TRUE(openedOn.isEmpty());
    // Only this double-click opens the editor, once, with row 1 selected, and the panel keeps the
    // returned widget in CFS.
    QTest::mouseDClick(panel->Listbox1->viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(openedOn, QList<int>{1});
    EXPECT_EQ(panel->CFS, &editor);
}

TEST_F(StockWindow, ClosingAListThatDiffersFromTheStockAsksWhetherToSave) {
    struct Case {
        const char* what;
        bool quitting;
        Other::AlertButton answer;
        bool stillOpen;
        QStringList stock; // the saved stock afterwards
    };
    const QStringList original = {"A", "B", "C"};
    const QStringList swapped = {"B", "A", "C"};
    // Save stores the swapped order and closes. Cancel keeps the window and the file as they were.
    // Discard Changes closes without saving. Quitting does not change what an answer does.
    const Case cases[] = {
        {"Save", false, Other::AlertButton::Action, false, swapped},
        {"Cancel", false, Other::AlertButton::Cancel, true, original},
        {"Discard Changes", false, Other::AlertButton::Alternate, false, original},
        {"Save while quitting", true, Other::AlertButton::Action, false, swapped},
        {"Cancel while quitting", true, Other::AlertButton::Cancel, true, original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first restores the file to the original three items.
        Stock::saveStockList(tovtest::installedAlerts(), {Stock::cellsOfItem(item("non-RegEx", "A")),
                                                          Stock::cellsOfItem(item("RegEx: PCRE", "B")),
                                                          Stock::cellsOfItem(item("RegEx: Perl", "C"))});
        // A Save or Discard in the previous case deleted the window, so a new one is built.
        // SetList then refills the list from the stock.
        if (!panel) panel = new StockPanel(links);
        panel->SetList();
        showActive();
        rows()->moveRowsTo({1}, 0); // an order of its own that was never stored
        alerts.alerts.clear();
        alerts.answer = c.answer;
        quitting = c.quitting;
        // The question's parent is compared with this raw pointer, because panel may be null by
        // the time of the check.
        const StockPanel* asking = panel;
        panel->close();
        deleteLaterNow();
        ASSERT_EQ(alerts.alerts.size(), 1);
        const Other::AlertRequest& asked = alerts.alerts[0];
        EXPECT_EQ(asked.icon, Other::AlertIcon::Caution);
        EXPECT_EQ(asked.message, QStringLiteral("Do you want to save the changes made to the Stock?"));
        EXPECT_EQ(asked.explanation,
                  QStringLiteral("Your changes will be lost if you don\u2019t save them."));
        EXPECT_EQ(asked.actionCaption, QStringLiteral("Save"));
        EXPECT_TRUE(asked.showCancel);
        EXPECT_EQ(asked.alternateCaption, QStringLiteral("Discard Changes"));
        EXPECT_EQ(asked.parent, asking);
        // After Save or Discard the window is deleted and Alive::myStockPanel is cleared with it;
        // after Cancel both remain.
        EXPECT_EQ(bool(panel), c.stillOpen);
        EXPECT_EQ(bool(Alive::myStockPanel), c.stillOpen);
        if (panel) {
            EXPECT_TRUE(panel->isVisible());
        }
        // Both the file and the in-memory stock must show the answer's effect.
        EXPECT_EQ(savedNames(), c.stock);
        EXPECT_EQ(stockNames(), c.stock);
    }
    quitting = false;
    // A new window after Discard Changes shows the stock's own order again.
    if (panel) {
        quitting = true;
        alerts.answer = Other::AlertButton::Alternate;
        panel->close();
        deleteLaterNow();
        quitting = false;
    }
    ASSERT_FALSE(panel);
    // The new window fills from the stock, which Discard Changes left in its original order.
    panel = StockPanel::showPanel(links);
    EXPECT_EQ(captions(), original);
}

TEST_F(StockWindow, AnUnchangedListOnlyHidesUnlessTheProgramQuits) {
    showActive();
    // The list matches the stock, so the close only hides, with no question.
    panel->close();
    deleteLaterNow();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    // While quitting, the same close deletes the window and clears Alive::myStockPanel, still
    // without a question.
    quitting = true;
    panel->close();
    deleteLaterNow();
    EXPECT_FALSE(panel);
    EXPECT_FALSE(Alive::myStockPanel);
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(StockWindow, EditCopyIsOffWhileTheListHasTheFocus) {
    // A field with selected text elsewhere takes Copy while it has the focus.
    QLineEdit field(QStringLiteral("some text"));
    field.selectAll();
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(
        tovtest::waitUntil([&] { return QApplication::focusWidget() == &field; }, tovtest::kPatientMs));
    // The line edit has the focus and selected text, so Copy is on.
    EXPECT_TRUE(ResponderItems::canEdit(QStringLiteral("EditCopy")));

    focusList();
    panel->Listbox1->setSelectedRow(0);
    ASSERT_EQ(QApplication::focusWidget(), panel->Listbox1);
    // Once the list has the focus, Copy is off even with a row selected.
    EXPECT_FALSE(ResponderItems::canEdit(QStringLiteral("EditCopy")));
}

TEST_F(StockWindow, TheQuestionSpeaksTheInterfaceLanguageAndReportsTheButton) {
    struct Case {
        Other::AlertButton answer;
        int result;
    };
    // Save gives 0, Cancel 1 and Discard Changes 2. No answer at all counts as Cancel.
    const Case cases[] = {{Other::AlertButton::Action, 0},
                          {Other::AlertButton::Cancel, 1},
                          {Other::AlertButton::Alternate, 2},
                          {Other::AlertButton::None, 1}};
    for (const Case& c : cases) {
        alerts.answer = c.answer;
        EXPECT_EQ(panel->ShowAlertWillChange(), c.result);
    }
    // The fixture's resources folder is empty, so the test resources are put back before the
    // Japanese interface language is chosen.
    Bundle::setResourcesFolder(QStringLiteral(TOVAREL_TEST_RESOURCES));
    Localization::setInterfaceLanguage(QStringLiteral("ja"));
    alerts.alerts.clear();
    panel->ShowAlertWillChange();
    // The language is reset straight after the call and before the assertions, so a failing ASSERT
    // cannot leave Japanese set for later tests.
    Localization::setInterfaceLanguage(QString());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, QStringLiteral("倉庫を保存しますか？"));
    EXPECT_EQ(alerts.alerts[0].explanation, QStringLiteral("保存しないと、変更内容は失われます。"));
    EXPECT_EQ(alerts.alerts[0].actionCaption, QStringLiteral("保存"));
    EXPECT_EQ(alerts.alerts[0].alternateCaption, QStringLiteral("変更を破棄"));
}

// The list's rows are 20 points high in the 12-point font, a point to a pixel, and an underscore's
// stroke lies inside its row in either language.
TEST_F(StockWindow, RowsTakeTheirHeightAndUnderscoresStayInside) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        panel->show();
        rows()->setCell(0, 0, QStringLiteral("snake_case_g"));
        // Processing events lets the new language and caption take effect before the font and row
        // heights are read.
        QCoreApplication::processEvents();
        const QFont font = panel->Listbox1->font();
        EXPECT_EQ(font.pixelSize(), 12);
        for (int row = 0; row < rows()->count(); ++row)
            EXPECT_EQ(tovtest::rowHeight(panel->Listbox1, row), 20);
        const QFontMetrics metrics(font);
        // Integer division centres the text: a font height of 15 gives (20 − 15) / 2 = 2.
        const int top = (20 - metrics.height()) / 2; // the text is centred in its row
        EXPECT_GE(top, 0);
        // The underscore's tight rectangle is measured from the baseline, so top + ascent + bottom
        // is its lowest pixel row. For example, 2 + 12 + 2 = 16, which stays under 20.
        EXPECT_LT(top + metrics.ascent() + metrics.tightBoundingRect(QStringLiteral("_")).bottom(), 20);
    }
}
