// The stock window: its opening, list handlers, saving and close question.
#include "find/ui/StockPanel.h"

#include "controls/ListRows.h"
#include "controls/RowListColumns.h"
#include "controls/ui/AddRemoveButtons.h"
#include "controls/ui/ListBoxQB.h"
#include "find/Stock.h"
#include "find/ui/FindServices.h"
#include "shared/Alerts.h"
#include "shared/Appearance.h"
#include "shared/Localization.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

namespace C = RowListColumns;

// True for D with Control among the modifiers; other held modifiers do not stop it, so
// Ctrl+Shift+D counts too.
bool isDuplicateKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_D && (event->modifiers() & Qt::ControlModifier);
}

} // namespace

// The four preference values given to ToolPanel hold the window's stored frame, which
// placeAtStoredFrame applies once the controls exist.
StockPanel::StockPanel(FindServices& services)
    : ToolPanel({&forPlefs::pStockPanelY, &forPlefs::pStockPanelX, &forPlefs::pStockPanelWidth,
                 &forPlefs::pStockPanelHeight}),
      services_(services) {
    setWindowTitle(Localized::kStock());
    // Only the close box is left in the title bar: the minimize, maximize and help buttons are all
    // turned off.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    resize(290, 258);
    setMinimumSize(200, 100);
    setMaximumSize(32000, 32000);

    // Rows can be dragged to a new place; a drop reports DropObject, which stores the new order at
    // once.
    Listbox1 = new ListBoxQB(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Listbox1->setDragEnabled(true);
    Listbox1->setRowsReorderable(true);
    Listbox1->setDropIndicatorShown(false);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Listbox1->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Only the size comes from the system font; the family is the list's own.
    QFont listFont = NSFont::getSystemFont(12);
    listFont.setFamily(Listbox1->myFont().family());
    Listbox1->setFont(listFont);
    Listbox1->setRowHeight(20);
    CanvasListAddRemove = new AddRemoveButtons(this);
    CanvasListAddRemove->setObjectName(QStringLiteral("CanvasListAddRemove"));
    CanvasListAddRemove->setFixedSize(35, 18);
    // Tab reaches the + − pair after the list.
    // The list follows all four edges, the buttons the left and bottom ones.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 13);
    layout->setSpacing(7);
    layout->addWidget(Listbox1, 1);
    layout->addWidget(CanvasListAddRemove, 0, Qt::AlignLeft);

    connect(Listbox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StockPanel::Listbox1_Change);
    connect(Listbox1, &ListBoxGeneral::CellTextPaint, this, &StockPanel::Listbox1_CellTextPaint);
    connect(Listbox1, &QAbstractItemView::doubleClicked, this, &StockPanel::Listbox1_DoubleClick);
    connect(Listbox1, &ListBoxQB::DropObject, this, &StockPanel::Listbox1_DropObject);
    connect(CanvasListAddRemove, &AddRemoveButtons::Add, this, &StockPanel::CanvasListAddRemove_Add);
    connect(CanvasListAddRemove, &AddRemoveButtons::Remove, this, &StockPanel::CanvasListAddRemove_Remove);
    // The filter lets the panel see Ctrl+D and Return before the list handles them; see
    // eventFilter.
    Listbox1->installEventFilter(this);

    // Opening, once the controls have opened.
    openControls(this);
    // Registration is what current() and showPanel find; the destructor and Event_Close undo it.
    Alive::myStockPanel = this;
    placeAtStoredFrame();
    // Fills the list from Stock::ALL as it stands at this moment.
    SetList();
}

StockPanel::~StockPanel() {
    // Cleared only when it still points here, so a newer window's registration is left alone.
    if (Alive::myStockPanel == this) Alive::myStockPanel = nullptr;
}

StockPanel* StockPanel::current() {
    // qobject_cast gives null both when nothing is registered and when the registered object is
    // not a StockPanel.
    return qobject_cast<StockPanel*>(Alive::myStockPanel.data());
}

StockPanel* StockPanel::showPanel(FindServices& services) {
    return showSingle<StockPanel>(Alive::myStockPanel, services);
}

// A copy of the cells in list order; SaveStock and the close check both work from it rather than
// from the list itself.
QList<QStringList> StockPanel::listRows() const {
    QList<QStringList> rows;
    const ListRows* list = Listbox1->rows();
    rows.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        rows.append(list->cells(row));
    return rows;
}

void StockPanel::SetList() {
    ListRows* list = Listbox1->rows();
    list->clear();
    for (const Formatting::RowClass& item : std::as_const(Stock::ALL))
        list->addRow(Stock::cellsOfItem(item));
    // No row is selected after a refill; the handler is called directly so the + and − states
    // follow even if no selection signal fires.
    Listbox1->setSelectedRow(-1);
    Listbox1_Change();
}

void StockPanel::SaveStock() {
    // The whole list is passed on every save, never a single changed row.
    Stock::saveStockList(services_.alertSink(), listRows());
}

QColor StockPanel::kindColour(const QString& kind, bool dark) {
    const auto is = [&kind](const char* key) {
        return kind.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
    };
    // An empty kind marks a placeholder row added by +, which is drawn grey.
    if (kind.isEmpty()) return QColor(0x999999);
    // Kinds match ignoring letter case, so "regex: pcre" gets the same colour as "RegEx: PCRE".
    if (is("non-RegEx") || is("RegEx: PCRE") || is("RegEx: Perl")) return QColor(dark ? 0xFF99FF : 0x800080);
    if (is("UserSet")) return QColor(dark ? 0x99FFFF : 0x000000);
    return QColor(dark ? 0xFFFFFF : 0x000000);
}

void StockPanel::Listbox1_Change() {
    CanvasListAddRemove->SetAddEnabled(true);
    // Add is always available; Remove only while a row is selected, since selectedRow is -1 for
    // none.
    CanvasListAddRemove->SetRemoveEnabled(Listbox1->selectedRow() >= 0);
}

void StockPanel::Listbox1_CellTextPaint(int row, int column, ListBoxGeneral::CellText* text) {
    Q_UNUSED(column);
    // The column is ignored, so every cell of a row takes its kind's colour.
    text->colour = kindColour(Listbox1->rows()->cell(row, C::Kind), Appearance::isDark());
}

void StockPanel::Listbox1_DoubleClick() {
    const int row = Listbox1->selectedRow();
    // A selection past the last row is cleared rather than opened; with no row selected nothing
    // opens.
    if (row >= Listbox1->rows()->count()) {
        Listbox1->setSelectedRow(-1);
        return;
    }
    if (row < 0) return;
    // The row editor is opened through the services with this window passed in; CFS is a QPointer,
    // so it goes null once that editor is destroyed.
    CFS = services_.showRowEditorOnStock(this);
}

void StockPanel::Listbox1_KeyDown(QKeyEvent* event) {
    const int row = Listbox1->selectedRow();
    // Only Ctrl+D with a row selected duplicates; every other key is left to the list.
    if (row < 0 || !isDuplicateKey(event)) return;
    ListRows* list = Listbox1->rows();
    // The copy goes directly below the original and becomes the selection: duplicating row 2
    // inserts at 3 and selects 3. It is then stored at once.
    list->insertRow(row + 1, list->cells(row));
    Listbox1->setSelectedRow(row + 1);
    SaveStock();
}

void StockPanel::Listbox1_DropObject() {
    // A drag within the list reorders rows, so the new order is stored at once.
    SaveStock();
}

void StockPanel::CanvasListAddRemove_Add() {
    // Focus goes back to the list so that keys act on the row about to be added.
    Listbox1->setFocus(Qt::OtherFocusReason);
    // No kind: no item until the row editor fills it, so nothing is saved.
    QStringList cells(C::Count);
    cells[C::Caption] = QStringLiteral("empty");
    cells[C::Use] = QStringLiteral("1");
    Listbox1->rows()->addRow(cells);
    // The new row is last, so it becomes the selection: index 4 when the list had four rows.
    Listbox1->setSelectedRow(Listbox1->rows()->count() - 1);
}

void StockPanel::CanvasListAddRemove_Remove() {
    Listbox1->setFocus(Qt::OtherFocusReason);
    const int row = Listbox1->selectedRow();
    if (row < 0) return;
    ListRows* list = Listbox1->rows();
    list->removeRow(row);
    // The selection stays at the same index, or moves to the new last row when the last one went:
    // removing row 4 of 5 selects row 3. Once the list is empty, no row is selected again.
    if (list->count() > 0) Listbox1->setSelectedRow(std::min(row, list->count() - 1));
    Listbox1_Change();
    SaveStock();
}

int StockPanel::ShowAlertWillChange() {
    // The texts follow the Japanese or English interface; the code from ShowAlertSaveCancelDiscard
    // is returned unchanged.
    const bool japanese = Localization::isJapanese();
    return Other::ShowAlertSaveCancelDiscard(
        services_.alertSink(), LocalizedMenu::kSave(),
        japanese ? QStringLiteral("倉庫を保存しますか？")
                 : QStringLiteral("Do you want to save the changes made to the Stock?"),
        japanese ? QStringLiteral("保存しないと、変更内容は失われます。")
                 : QStringLiteral("Your changes will be lost if you don\u2019t save them."),
        this);
}

bool StockPanel::Event_CancelClose(bool quitting) {
    // A list equal to the stock needs no question, so the base class decides about the close.
    if (Stock::isSameStockList(listRows())) return ToolPanel::Event_CancelClose(quitting);
    // Returning true cancels the close. Save stores the list and lets the window close, Discard
    // lets it close without storing, and any other answer keeps it open.
    switch (ShowAlertWillChange()) {
    case 0:
        SaveStock();
        return false;
    case 2:
        return false;
    default:
        return true;
    }
}

void StockPanel::Event_Close() {
    // Unregistered on close, so current() gives null from then on even while the object still
    // exists.
    if (Alive::myStockPanel == this) Alive::myStockPanel = nullptr;
}

namespace {

bool isOpenKey(const QKeyEvent* key) {
    // The keypad flag is masked out so Enter on the number pad counts; any other modifier, such as
    // Shift+Return, keeps the key from opening.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool StockPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Listbox1) {
        // Ctrl+D is also a menu shortcut every panel carries; while the list has the focus the
        // key is the list's, so that it duplicates the row instead.
        if (event->type() == QEvent::ShortcutOverride && isDuplicateKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        // Return opens the selected row in the row editor, as a double-click does.
        if (event->type() == QEvent::KeyPress && isOpenKey(static_cast<QKeyEvent*>(event)) &&
            Listbox1->selectedRow() >= 0) {
            // Return with nothing selected falls through, and the list handles it itself.
            Listbox1_DoubleClick();
            return true;
        }
        // The list's own key handling runs afterwards in every case.
        if (event->type() == QEvent::KeyPress) Listbox1_KeyDown(static_cast<QKeyEvent*>(event));
    }
    return ToolPanel::eventFilter(watched, event);
}
