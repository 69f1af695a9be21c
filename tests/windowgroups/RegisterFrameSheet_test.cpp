// The window-group sheet on a real document window: opened through Window > Window Group >
// Register..., its enabling and renaming rules, captures, removal, reordering by a drop, applying
// by double-click, and what Close and Cancel leave in RegisterFrame.xml and the submenu.
#include "FitSupport.h"
#include "TestSupport.h"
#include "app/ui/App.h"
#include "app/ui/MainMenuBar.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "shared/Localization.h"
#include "shared/ui/WindowEx.h"
#include "text/Installed.h"
#include "windowgroups/ui/RegisterFrameSheet.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace RegisterFrame;

namespace {

QMenu* groupMenu() {
    return MainMenuBar::menu(QStringLiteral("WindowGroup"));
}

WindowPlacement::StoredFrame frameAt(int x, int y, int width, int height) {
    return {y, x, width, height};
}

WindowGroupPtr namedGroup(const QString& name, int x) {
    return std::make_shared<WindowGroupClass>(WindowGroupClass{
        {FrameClass{QStringLiteral("Document"), double(x), 40, 600, 400, QStringLiteral("1")}}, name});
}

// A document window and an open sheet on it, opened by the window's Register... command.
struct Opened {
    Window1* window = nullptr;
    RegisterFrameSheet* sheet = nullptr;
};

Opened openSheet() {
    App::Event_Open();
    Opened o;
    o.window = App::w ? App::w.data() : App::createNewWindow();
    o.window->ShowRegisterFrameSheet(); // what the menu item and the switch bar's item call
    o.sheet = RegisterFrameSheet::current();
    return o;
}

QStringList names(const RegisterFrameSheet* sheet) {
    QStringList out;
    for (int row = 0; row < sheet->ListBox1->rows()->count(); ++row)
        out << sheet->ListBox1->rows()->cell(row, 0);
    return out;
}

QStringList fileNames() {
    QStringList out;
    for (const WindowGroupPtr& group : ReadFile(tovtest::installedAlerts()))
        out << group->Name;
    return out;
}

QStringList groupItems() {
    QStringList out;
    for (QAction* action : groupMenu()->actions())
        out << (action->isSeparator() ? QStringLiteral("-")
                                      : action->text() + QLatin1Char('|') + action->shortcut().toString());
    return out;
}

// Enabling of Add, Remove and Update, and the name field.
struct Controls {
    bool add, remove, update;
    QString name;
    bool operator==(const Controls&) const = default;
};

Controls controlsOf(const RegisterFrameSheet* sheet) {
    return {sheet->CanvasListAddRemove->AddEnabled(), sheet->CanvasListAddRemove->RemoveEnabled(),
            sheet->UpdateButton->isEnabled(), sheet->TextField1->text()};
}

// A drag over the list that ends in a drop at `position`, as the window system delivers it (the drop
// goes to the widget that accepted the drag's entry).
void dragAndDrop(RegisterFrameList* list, const QMimeData* data, const QPoint& position) {
    QWidget* viewport = list->viewport();
    QDragEnterEvent enter(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
}

void clickBelowTheRows(RegisterFrameSheet* sheet) {
    QWidget* viewport = sheet->ListBox1->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 3));
}

} // namespace

TEST(RegisterFrameSheet, EditingRulesOnANewList) {
    QFile::remove(getFile());
    const Opened o = openSheet();
    ASSERT_TRUE(o.sheet);
    RegisterFrameSheet* sheet = o.sheet;
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), o.window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->ListBox1->rows()->count(), 0);
    EXPECT_EQ(controlsOf(sheet), (Controls{true, false, false, QStringLiteral("Untitled")}));

    // Add: the layout under the field's name, selected, the document window last and shown.
    WindowEx::applyStoredFrame(o.window, frameAt(30, 50, 640, 420));
    sheet->CanvasListAddRemove_Add();
    EXPECT_EQ(names(sheet), QStringList{"Untitled"});
    EXPECT_EQ(sheet->ListBox1->selectedRow(), 0);
    EXPECT_EQ(controlsOf(sheet), (Controls{true, true, true, QStringLiteral("Untitled")}));
    const WindowGroupPtr first = sheet->groupOfRow(0);
    ASSERT_EQ(first->Frames.size(), 7);
    EXPECT_EQ(first->Frames.last(), (FrameClass{"Document", 30, 50, 640, 420, "1"}));
    EXPECT_EQ(first->Frames.first().Kind, QStringLiteral("ThemePanel"));

    // Add with a row selected: the new row takes that name; typing then renames only the new row.
    sheet->CanvasListAddRemove_Add();
    EXPECT_EQ(sheet->ListBox1->selectedRow(), 1);
    QTest::keyClicks(sheet->TextField1, QStringLiteral(" 2"));
    EXPECT_EQ(names(sheet), (QStringList{"Untitled", "Untitled 2"}));
    EXPECT_EQ(sheet->groupOfRow(1)->Name, QStringLiteral("Untitled 2"));
    EXPECT_EQ(first->Name, QStringLiteral("Untitled"));

    // A press below the rows selects nothing: the field empties and only typing enables Add.
    clickBelowTheRows(sheet);
    EXPECT_EQ(sheet->ListBox1->selectedRow(), -1);
    EXPECT_EQ(controlsOf(sheet), (Controls{false, false, false, QString()}));
    QTest::keyClicks(sheet->TextField1, QStringLiteral("x"));
    EXPECT_EQ(controlsOf(sheet), (Controls{true, false, false, QStringLiteral("x")}));
    EXPECT_EQ(names(sheet), (QStringList{"Untitled", "Untitled 2"})); // it only waits for a new group
    sheet->UpdateButton_Action();                                     // no row: nothing
    EXPECT_EQ(sheet->groupOfRow(0), first);

    // Emptying the field names the selected row and its group "".
    sheet->ListBox1->setSelectedRow(0);
    EXPECT_EQ(controlsOf(sheet), (Controls{true, true, true, QStringLiteral("Untitled")}));
    sheet->TextField1->clear();
    EXPECT_EQ(names(sheet), (QStringList{"", "Untitled 2"}));
    EXPECT_EQ(first->Name, QString());
    EXPECT_EQ(controlsOf(sheet), (Controls{false, true, true, QString()}));
    sheet->CanvasListAddRemove_Add(); // disabled with an empty name
    EXPECT_EQ(sheet->ListBox1->rows()->count(), 2);

    // Removing the last row selects the new last one; removing the only one leaves no selection.
    sheet->ListBox1->setSelectedRow(1);
    sheet->CanvasListAddRemove_Remove();
    EXPECT_EQ(names(sheet), QStringList{""});
    EXPECT_EQ(sheet->ListBox1->selectedRow(), 0);
    EXPECT_EQ(sheet->groupOfRow(0), first);
    sheet->CanvasListAddRemove_Remove();
    EXPECT_EQ(sheet->ListBox1->rows()->count(), 0);
    EXPECT_EQ(controlsOf(sheet), (Controls{false, false, false, QString()}));

    // Escape in the field cancels, as Cancel does: nothing is written.
    QTest::keyClick(sheet->TextField1, Qt::Key_Escape);
    EXPECT_FALSE(RegisterFrameSheet::current());
    EXPECT_FALSE(QFile::exists(getFile()));
}

// The sheet opens with the focus in its name field, the name selected: what is typed first
// replaces the name, and a Space registers no group.
TEST(RegisterFrameSheet, OpensWithTheFocusInTheNameField) {
    QFile::remove(getFile());
    const Opened o = openSheet();
    ASSERT_TRUE(o.sheet);
    QPointer<RegisterFrameSheet> sheet = o.sheet;
    sheet->activateWindow();
    ASSERT_TRUE(
        tovtest::waitUntil([&] { return QApplication::activeWindow() == sheet; }, tovtest::kPatientMs));
    EXPECT_EQ(QApplication::focusWidget(), sheet->TextField1);
    EXPECT_EQ(sheet->TextField1->selectedText(), QStringLiteral("Untitled"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(sheet->ListBox1->rows()->count(), 0);
    EXPECT_EQ(sheet->TextField1->text(), QStringLiteral(" "));
    sheet->PushButton2->click();
    EXPECT_FALSE(QFile::exists(getFile()));
}

TEST(RegisterFrameSheet, CloseSavesTheRowsInOrderAndCancelDiscards) {
    ASSERT_TRUE(SaveFile(tovtest::installedAlerts(),
                         {namedGroup("A", 10), namedGroup("B", 20), namedGroup("C", 30)}));
    Opened o = openSheet();
    ASSERT_TRUE(o.sheet);
    EXPECT_EQ(names(o.sheet), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(o.sheet->ListBox1->selectedRow(), -1);

    // A second opening while the sheet is open raises it with its edits kept.
    o.sheet->ListBox1->setSelectedRow(1);
    o.sheet->TextField1->setText(QStringLiteral("B2"));
    Installed<PanelServices>::get().ShowRegisterFrameSheet(o.window);
    EXPECT_EQ(RegisterFrameSheet::current(), o.sheet);
    EXPECT_EQ(names(o.sheet), (QStringList{"A", "B2", "C"}));

    // C dragged above A: its group moves with it.
    RegisterFrameList* list = o.sheet->ListBox1;
    const WindowGroupPtr c = o.sheet->groupOfRow(2);
    std::unique_ptr<QMimeData> data(list->rowDragData(2));
    const QPoint top = list->visualRect(list->rows()->index(0, 0)).topLeft() + QPoint(5, 1);
    ASSERT_EQ(list->dropTarget(top), 0);
    dragAndDrop(list, data.get(), top);
    EXPECT_EQ(names(o.sheet), (QStringList{"C", "A", "B2"}));
    EXPECT_EQ(o.sheet->groupOfRow(0), c);
    // Text from elsewhere is no row of this list.
    QMimeData foreign;
    foreign.setText(QStringLiteral("D"));
    dragAndDrop(list, &foreign, top);
    EXPECT_EQ(names(o.sheet), (QStringList{"C", "A", "B2"}));

    // Close: the file in row order and the submenu rebuilt from it, numbers following the order.
    o.sheet->PushButton1_Action();
    EXPECT_FALSE(RegisterFrameSheet::current());
    EXPECT_EQ(fileNames(), (QStringList{"C", "A", "B2"}));
    EXPECT_EQ(ReadFile(tovtest::installedAlerts()).first()->Frames.first().X, 30);
    const QStringList saved = {"Register...|Ctrl+Alt+R", "-", "C|Ctrl+1", "A|Ctrl+2", "B2|Ctrl+3"};
    EXPECT_EQ(groupItems(), saved);

    // Cancel after removing everything: the file and the submenu stay; a new opening starts from
    // the file.
    o = openSheet();
    ASSERT_TRUE(o.sheet);
    while (o.sheet->ListBox1->rows()->count() > 0) {
        o.sheet->ListBox1->setSelectedRow(0);
        o.sheet->CanvasListAddRemove_Remove();
    }
    o.sheet->PushButton2_Action();
    EXPECT_EQ(fileNames(), (QStringList{"C", "A", "B2"}));
    EXPECT_EQ(groupItems(), saved);

    // Close with no rows removes the file and every group item.
    o = openSheet();
    ASSERT_TRUE(o.sheet);
    EXPECT_EQ(names(o.sheet), (QStringList{"C", "A", "B2"})); // each group once
    while (o.sheet->ListBox1->rows()->count() > 0) {
        o.sheet->ListBox1->setSelectedRow(0);
        o.sheet->CanvasListAddRemove_Remove();
    }
    o.sheet->PushButton1_Action();
    EXPECT_FALSE(QFile::exists(getFile()));
    EXPECT_EQ(groupItems(), QStringList{"Register...|Ctrl+Alt+R"});
}

TEST(RegisterFrameSheet, DoubleClickAppliesAndUpdateRecaptures) {
    QFile::remove(getFile());
    const Opened o = openSheet();
    ASSERT_TRUE(o.sheet);
    RegisterFrameSheet* sheet = o.sheet;
    WindowEx::applyStoredFrame(o.window, frameAt(40, 60, 640, 420));
    sheet->CanvasListAddRemove_Add();

    // Moved away, then put back by a double-click on the unsaved group.
    WindowEx::applyStoredFrame(o.window, frameAt(200, 150, 500, 380));
    QWidget* viewport = sheet->ListBox1->viewport();
    const QPoint onRow = sheet->ListBox1->visualRect(sheet->ListBox1->rows()->index(0, 0)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow); // a double-click's first press and release
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onRow);
    EXPECT_EQ(WindowEx::storedFrameOf(o.window), frameAt(40, 60, 640, 420));
    EXPECT_EQ(names(sheet), QStringList{"Untitled"});

    // Update takes the present layout into the selected row, which keeps its place and name.
    WindowEx::applyStoredFrame(o.window, frameAt(90, 80, 560, 400));
    const WindowGroupPtr before = sheet->groupOfRow(0);
    sheet->UpdateButton->click();
    EXPECT_NE(sheet->groupOfRow(0), before);
    EXPECT_EQ(sheet->groupOfRow(0)->Frames.last(), (FrameClass{"Document", 90, 80, 560, 400, "1"}));
    EXPECT_EQ(names(sheet), QStringList{"Untitled"});

    // Without a selection a double-click applies nothing.
    clickBelowTheRows(sheet);
    WindowEx::applyStoredFrame(o.window, frameAt(10, 20, 600, 400));
    sheet->ListBox1_DoubleClick();
    EXPECT_EQ(WindowEx::storedFrameOf(o.window), frameAt(10, 20, 600, 400));

    // Cancel keeps where the windows were put, and writes nothing.
    sheet->PushButton2_Action();
    EXPECT_FALSE(QFile::exists(getFile()));
    EXPECT_EQ(groupItems(), QStringList{"Register...|Ctrl+Alt+R"});
}

// The group list draws its names in the small system font, 11 points, on rows 19 points high, a
// point to a pixel.
TEST(RegisterFrameSheet, TheListsFontAndRowsAreInPoints) {
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        Localization::setInterfaceLanguage(QString::fromLatin1(language));
        QFile::remove(getFile());
        const Opened o = openSheet();
        ASSERT_TRUE(o.sheet);
        ListBoxGeneral* list = o.sheet->ListBox1;
        list->rows()->addRow({QStringLiteral("Layout_g")});
        QCoreApplication::processEvents();
        EXPECT_EQ(list->font().pixelSize(), 11);
        EXPECT_EQ(tovtest::rowHeight(list), 19);
        EXPECT_LE(tovtest::lineHeight(list->font(), QStringLiteral("Layout_g グループ")), 19.0);
        o.sheet->PushButton2->click(); // Cancel
        o.window->closeWithoutAsking();
    }
}
