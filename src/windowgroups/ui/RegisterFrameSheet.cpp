// The window-group sheet.
#include "windowgroups/ui/RegisterFrameSheet.h"

#include "clipboard/ui/XSelectionOwner.h"
#include "controls/ListRows.h"
#include "controls/ui/AddRemoveButtons.h"
#include "document/ui/Shell.h"
#include "document/ui/SwitchBarMenu.h"
#include "document/ui/Window1.h"
#include "shared/Localized.h"
#include "shared/ui/WindowEx.h"
#include "text/NSFont.h"
#include "windowgroups/ui/WindowGroups.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUuid>

#include <algorithm>

namespace {

// The row payload is "<sourceId> <row>", so a drop can tell rows of this very list from those of
// any other list or program.
const QString kRowFormat = QStringLiteral("application/x-tovarel-window-group-row");
// The hidden column holds each row's key into groups_, which keeps row and group together when
// rows move.
constexpr int kKeyColumn = 1;

// The QPointer goes null when the sheet is destroyed; current() adds the visibility test.
QPointer<RegisterFrameSheet>& theSheet() {
    static QPointer<RegisterFrameSheet> sheet;
    return sheet;
}

// Without a window the document frame is all zeros.
RegisterFrame::FrameRect frameOf(QWidget* window) {
    if (!window) return {};
    const WindowPlacement::StoredFrame stored = WindowEx::storedFrameOf(window);
    return {double(stored.x), double(stored.y), double(stored.width), double(stored.height)};
}

} // namespace

// ---- The list -----------------------------------------------------------------------------------

RegisterFrameList::RegisterFrameList(QWidget* parent)
    : ListBoxGeneral(parent), sourceId_(QUuid::createUuid().toByteArray(QUuid::WithoutBraces)) {
    rows()->setColumnCount(2);
    // The key column stays hidden; only the name column shows.
    setColumnHidden(kKeyColumn, true);
    setSelectionMode(SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(DragDrop);
}

// Other programs see the group's name as plain text; only this list reads the custom format.
QMimeData* RegisterFrameList::rowDragData(int row) const {
    auto* data = new QMimeData;
    data->setText(rows()->cell(row, 0));
    data->setData(kRowFormat, QByteArray(sourceId_ + ' ' + QByteArray::number(row)));
    return data;
}

// Gives the index the row is moved to. Below the last row it is the count, an append. On a row,
// the upper half means before it and the lower half after: a drop low on row 2 gives 3.
int RegisterFrameList::dropTarget(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return rows()->count();
    return position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

bool RegisterFrameList::isOwnRow(const QMimeData* data) const {
    return data && data->data(kRowFormat).startsWith(QByteArray(sourceId_ + ' '));
}

void RegisterFrameList::startDrag(Qt::DropActions) {
    const int row = currentIndex().row();
    // With no current row there is nothing to drag.
    if (row < 0) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(rowDragData(row));
    // The drag data is also offered through XSelectionOwner while the drag runs.
    XSelectionOwner::offerDrag(drag->mimeData());
    // Move is the only action offered and the default, so a drop never copies a row.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void RegisterFrameList::dragEnterEvent(QDragEnterEvent* event) {
    // Anything but a row of this list is refused before the base class sees it.
    if (!isOwnRow(event->mimeData())) return event->ignore();
    ListBoxGeneral::dragEnterEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void RegisterFrameList::dragMoveEvent(QDragMoveEvent* event) {
    if (!isOwnRow(event->mimeData())) return event->ignore();
    ListBoxGeneral::dragMoveEvent(event); // the indicator between the rows
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void RegisterFrameList::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!isOwnRow(data)) return event->ignore();
    // The row number follows "<sourceId> "; for a payload ending in " 3", row 3 moves.
    const int row = data->data(kRowFormat).mid(sourceId_.size() + 1).toInt();
    // The row moves with its hidden key, and so with its group; the selection follows it.
    rows()->moveRowsTo({row}, dropTarget(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The base dropEvent is not called, so its auto-scroll and drag state are ended here and the
    // indicator is cleared.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void RegisterFrameList::mousePressEvent(QMouseEvent* event) {
    // Below the last row: no row stays selected.
    if (!indexAt(event->position().toPoint()).isValid()) {
        selectionModel()->clearSelection();
        setCurrentIndex(QModelIndex());
    }
    ListBoxGeneral::mousePressEvent(event);
}

// ---- The sheet ----------------------------------------------------------------------------------

RegisterFrameSheet::RegisterFrameSheet(Window1* window, const WindowGroups::Links& links)
    : SheetWindow(window), links_(links) {
    setTitleShown(false);
    setMinimumSize(220, 150);
    resize(316, 222);

    CanvasListAddRemove = new AddRemoveButtons(this);
    CanvasListAddRemove->setObjectName(QStringLiteral("CanvasListAddRemove"));
    // Tab reaches the + − pair first, as it reads; Return there adds a group, as Space does.
    // Creation order is the reading order, and so the Tab order.

    TextField1 = new QLineEdit(this);
    TextField1->setObjectName(QStringLiteral("TextField1"));

    UpdateButton = new QPushButton(Localized::kUpdate(), this);
    UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    UpdateButton->setFont(NSFont::getSmallSystemFont());
    UpdateButton->setEnabled(false);

    ListBox1 = new RegisterFrameList(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(NSFont::getSmallSystemFont());
    ListBox1->setRowHeight(19);

    PushButton2 = new QPushButton(Localized::kCancel(), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton1 = new QPushButton(Localized::kClose(), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    // Return and Escape are the sheet's own (keyPressEvent), but a focused button or the pair
    // takes Return; Close, which Return presses elsewhere, shows as the default button.
    for (QPushButton* button : {UpdateButton, PushButton2, PushButton1}) {
        // No button becomes default on focus, so keyPressEvent keeps its own Return and Escape
        // handling.
        button->setAutoDefault(false);
        button->setDefault(button == PushButton1);
    }
    placeControls();

    connect(CanvasListAddRemove, &AddRemoveButtons::Add, this, &RegisterFrameSheet::CanvasListAddRemove_Add);
    connect(CanvasListAddRemove, &AddRemoveButtons::Remove, this,
            &RegisterFrameSheet::CanvasListAddRemove_Remove);
    connect(TextField1, &QLineEdit::textChanged, this, &RegisterFrameSheet::TextField1_TextChange);
    connect(UpdateButton, &QPushButton::clicked, this, &RegisterFrameSheet::UpdateButton_Action);
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RegisterFrameSheet::ListBox1_Change);
    connect(ListBox1, &QAbstractItemView::doubleClicked, this, &RegisterFrameSheet::ListBox1_DoubleClick);
    connect(PushButton1, &QPushButton::clicked, this, &RegisterFrameSheet::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &RegisterFrameSheet::PushButton2_Action);

    // Registers this sheet as the one that current() and ShowRegisterFrameSheet find.
    theSheet() = this;
}

RegisterFrameSheet::~RegisterFrameSheet() = default;

RegisterFrameSheet* RegisterFrameSheet::current() {
    RegisterFrameSheet* sheet = theSheet();
    // A sheet that exists but is hidden counts as none.
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

RegisterFrameSheet* RegisterFrameSheet::ShowRegisterFrameSheet(Window1* window,
                                                               const WindowGroups::Links& links) {
    // A visible sheet is brought to the front, with its host window, rather than a second one
    // being opened.
    if (RegisterFrameSheet* open = current()) {
        if (QWidget* host = open->parentWidget()) {
            host->raise();
            host->activateWindow();
        }
        open->raise();
        open->activateWindow();
        return open;
    }
    if (!window) return nullptr;
    auto* sheet = new RegisterFrameSheet(window, links);
    // No row is selected yet, so the text change only enables Add.
    sheet->TextField1->setText(Localized::kUntitled());
    sheet->win = window;
    // The list is filled from the file after the name is set; a read failure shows its message and
    // leaves the list empty.
    sheet->SetList();
    sheet->openSheet();
    return sheet;
}

// At 316 by 222: the name field is 180 wide, Update sits at x 247, the list is 296 by 127, and the
// bottom buttons sit at y 185, Cancel at x 124 and Close at x 226.
void RegisterFrameSheet::placeControls() {
    // The layout is 316 by 222; each control keeps its distances to the edges it is anchored to.
    const int w = width();
    const int h = height();
    CanvasListAddRemove->setGeometry(10, 16, 35, 18);
    TextField1->setGeometry(57, 16, w - 57 - 79, 22);
    UpdateButton->setGeometry(w - 69, 20, 59, 18);
    ListBox1->setGeometry(10, 46, w - 20, h - 46 - 49);
    PushButton2->setGeometry(w - 192, h - 37, 90, 20);
    PushButton1->setGeometry(w - 90, h - 37, 80, 20);
}

void RegisterFrameSheet::resizeEvent(QResizeEvent* event) {
    SheetWindow::resizeEvent(event);
    placeControls();
}

void RegisterFrameSheet::keyPressEvent(QKeyEvent* event) {
    // Escape cancels; Return applies the group selected in the list, as a double-click does, and
    // elsewhere closes the sheet with its changes kept, as Close does.
    if (event->modifiers() & ~Qt::KeypadModifier) return SheetWindow::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        PushButton2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Return applies a group only when the list has focus and a row is selected.
        if (ListBox1->hasFocus() && ListBox1->selectedRow() >= 0)
            ListBox1_DoubleClick();
        else
            PushButton1->click();
        return;
    default:
        SheetWindow::keyPressEvent(event);
    }
}

// An out-of-range row, or a key not in groups_, gives null.
RegisterFrame::WindowGroupPtr RegisterFrameSheet::groupOfRow(int row) const {
    if (row < 0 || row >= ListBox1->rows()->count()) return nullptr;
    return groups_.value(ListBox1->rows()->cell(row, kKeyColumn));
}

void RegisterFrameSheet::addRow(const RegisterFrame::WindowGroupPtr& group) {
    // Keys only ever count up and are never reused, so a removed row's key cannot come back for a
    // new row.
    const QString key = QString::number(nextKey_++);
    groups_.insert(key, group);
    ListBox1->rows()->addRow({group ? group->Name : QString(), key});
}

void RegisterFrameSheet::emptyList() {
    ListBox1->selectionModel()->clearSelection();
    ListBox1->rows()->clear();
    // Rows and groups are emptied together, so no key is left without its group.
    groups_.clear();
}

void RegisterFrameSheet::SetList() {
    emptyList();
    for (const RegisterFrame::WindowGroupPtr& group : RegisterFrame::ReadFile(links_.shell.alertSink()))
        if (group) addRow(group);
}

void RegisterFrameSheet::SaveFile() {
    QList<RegisterFrame::WindowGroupPtr> groups;
    // Groups are gathered in row order, so the order after dragging is the order written.
    for (int row = 0; row < ListBox1->rows()->count(); ++row)
        if (const RegisterFrame::WindowGroupPtr group = groupOfRow(row)) groups.append(group);
    // The result is not looked at; the sheet closes either way.
    RegisterFrame::SaveFile(links_.shell.alertSink(), groups); // reports its own failure
}

void RegisterFrameSheet::SetGroup(bool add) {
    // The captured layout comes from the live windows, with the name in the field and the document
    // window's stored frame.
    const WindowGroups::AppWindowHost host(links_);
    const RegisterFrame::WindowGroupPtr group =
        RegisterFrame::captureGroup(host, TextField1->text(), frameOf(win));
    if (add) {
        // A new group is appended, selected, and shown through ListBox1_Change, which also sets
        // the buttons.
        addRow(group);
        ListBox1->setSelectedRow(ListBox1->rows()->count() - 1);
        ListBox1_Change();
        return;
    }
    const int row = ListBox1->selectedRow();
    if (row < 0) return;
    // Update puts the new group under the selected row's key, replacing the old one; the row text
    // already matches the field.
    groups_.insert(ListBox1->rows()->cell(row, kKeyColumn), group);
}

void RegisterFrameSheet::ListBox1_Change() {
    const int row = ListBox1->selectedRow();
    // Setting the name writes the same name back to the row and its group.
    TextField1->setText(row < 0 ? QString() : ListBox1->rows()->cell(row, 0));
    CanvasListAddRemove->SetRemoveEnabled(row >= 0);
    CanvasListAddRemove->SetAddEnabled(!TextField1->text().isEmpty());
    UpdateButton->setEnabled(row >= 0);
}

void RegisterFrameSheet::TextField1_TextChange() {
    const QString name = TextField1->text();
    CanvasListAddRemove->SetAddEnabled(!name.isEmpty());
    const int row = ListBox1->selectedRow();
    if (row < 0) return; // the name waits for the next new group
    ListBox1->rows()->setCell(row, 0, name);
    // The group object is renamed in place, so the list, the field and the next save agree.
    if (const RegisterFrame::WindowGroupPtr group = groupOfRow(row)) group->Name = name;
}

void RegisterFrameSheet::CanvasListAddRemove_Add() {
    if (TextField1->text().isEmpty()) return; // Add is disabled then
    SetGroup(true);
}

void RegisterFrameSheet::CanvasListAddRemove_Remove() {
    // Focus goes back to the list, so keys act on the new selection.
    ListBox1->setFocus();
    const int row = ListBox1->selectedRow();
    if (row < 0) return;
    groups_.remove(ListBox1->rows()->cell(row, kKeyColumn));
    ListBox1->rows()->removeRow(row);
    const int count = ListBox1->rows()->count();
    // The selection stays at the same index, or moves to the new last row. Removing index 2 of 3
    // selects index 1; removing the only row selects none.
    ListBox1->setSelectedRow(count == 0 ? -1 : std::min(row, count - 1));
    ListBox1_Change();
}

void RegisterFrameSheet::UpdateButton_Action() {
    if (ListBox1->selectedRow() < 0) return;
    SetGroup(false);
}

void RegisterFrameSheet::ListBox1_DoubleClick() {
    const RegisterFrame::WindowGroupPtr group = groupOfRow(ListBox1->selectedRow());
    if (!group) return;
    // The same order as the submenu and the switch bar: the window to the front, both passes, and
    // the window to the front again once the windows have settled. The list, the file and the
    // submenu stay as they are.
    SwitchBarMenu::applyGroupInOrder(win, [links = links_, group](bool firstPass) {
        WindowGroups::setGroup(links, group.get(), firstPass);
    });
}

void RegisterFrameSheet::PushButton1_Action() {
    // The file is written, then the submenu is rebuilt, then the list is emptied and the sheet
    // closed.
    SaveFile();
    WindowGroups::RefrashGroupMenu(links_);
    emptyList();
    accept();
}

void RegisterFrameSheet::PushButton2_Action() {
    // Nothing is written, and the sheet's changes are dropped with its list.
    emptyList();
    reject();
}
