// The managing sheets' common window: list, buttons, layout, gear menu and row keys.
#include "controls/ui/ManagingSheet.h"

#include "controls/ListRows.h"
#include "controls/ui/AdvanceButton.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/NameRules.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// Hidden cells of a row: the key of its entry and the mark of the entry selected on opening.
constexpr int kKeyColumn = 1;
constexpr int kMarkColumn = 2;
const QString kMarked = QStringLiteral("true");

} // namespace

ManagingSheet::ManagingSheet(QWidget* parent, QPointer<PanelWindow>& alive, qint64& storedWidth,
                             qint64& storedHeight, const QString& sheetName, const QString& listName)
    : SheetWindow(parent), alive_(alive), storedWidth_(storedWidth), storedHeight_(storedHeight) {
    setObjectName(sheetName);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(270, 250);

    list = new SheetListBox(this);
    list->setObjectName(listName);
    list->installEventFilter(this);

    CancelButton = new QPushButton(Localized::kCancel(), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SaveButton = new QPushButton(LocalizedMenu::kSave(), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    connect(SaveButton, &QPushButton::clicked, this, &ManagingSheet::SaveButton_Action);

    SettingButton1 = new AdvanceButton(this);
    SettingButton1->setObjectName(QStringLiteral("SettingButton1"));
    // A click with Ctrl held (CommandkeyAction) does nothing.
    connect(SettingButton1, &SettingButton::Action, this, [this](int, int) { SettingButton1_Action(); });
    // Tab goes as the sheet reads: the list, then the gear at the bottom left, Cancel and Save.
    // Space and Return press the gear; Escape stays the sheet's.
    setTabOrder(list, SettingButton1);
    setTabOrder(SettingButton1, CancelButton);
    setTabOrder(CancelButton, SaveButton);
}

ManagingSheet::~ManagingSheet() {
    if (alive_ == this) alive_ = nullptr;
}

void ManagingSheet::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    list->setGeometry(12, 20, w - 24, h - 72);
    CancelButton->setGeometry(w - 210, h - 40, 93, 20);
    SaveButton->setGeometry(w - 105, h - 40, 93, 20);
    SettingButton1->setGeometry(14, h - 40, 20, 20);
    SheetWindow::resizeEvent(event);
}

void ManagingSheet::Event_Open() {
    alive_ = this;
    fillList();
}

QString ManagingSheet::addKeyedRow(const QString& name, bool marked) {
    const QString key = QString::number(++nextKey_);
    list->rows()->addRow({name, key, marked ? kMarked : QString()});
    return key;
}

QString ManagingSheet::rowKey(int row) const {
    return list->rows()->cell(row, kKeyColumn);
}

bool ManagingSheet::isMarkedRow(int row) const {
    return list->rows()->cell(row, kMarkColumn) == kMarked;
}

QStringList ManagingSheet::rowNames() const {
    QStringList names;
    for (int row = 0; row < list->rows()->count(); ++row)
        names.append(list->rows()->cell(row, 0));
    return names;
}

bool ManagingSheet::eventFilter(QObject* watched, QEvent* event) {
    // Backspace deletes; in an empty list the key is left to the list.
    if (watched == list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace && list->rows()->count() > 0) {
        DeletSelectRow();
        return true;
    }
    return SheetWindow::eventFilter(watched, event);
}

void ManagingSheet::SettingButton1_Action() {
    const bool hasSelection = list->selectedRow() >= 0;
    QMenu menu(this);
    const auto item = [&menu](const QString& text, int tag, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(tag);
        action->setEnabled(enabled);
    };
    item(Localized::kDelete(), TagDelete, hasSelection);
    menu.addSeparator();
    item(Localized::kAddSeparator(), TagAddSeparator, separatorAllowed());
    menu.addSeparator();
    item(Localized::kExportMenu(), TagExport, hasSelection);
    item(Localized::kImportMenu(), TagImport, true);
    QAction* chosen = SettingButton1->popUpMenu(&menu);
    if (!chosen) return;
    switch (chosen->data().toInt()) {
    case TagDelete:
        return DeletSelectRow();
    case TagAddSeparator:
        return addSeparator();
    case TagExport:
        return exportSelected();
    case TagImport:
        return importEntry();
    }
}

void ManagingSheet::DeletSelectRow() {
    list->setFocus(Qt::OtherFocusReason);
    const int row = list->selectedRow();
    if (row < 0) return;
    ListRows* rows = list->rows();
    forgetEntry(rowKey(row));
    rows->removeRow(row);
    if (rows->count() > 0) list->setSelectedRow(qMin(row, rows->count() - 1));
    // A list without an entry gets the default one; several separators alone stay as they are.
    if (NameRules::needsDefaultEntry(rowNames())) addDefaultRow();
}

void ManagingSheet::done(int result) {
    if (alive_ == this) alive_ = nullptr;
    storedWidth_ = width();
    storedHeight_ = height();
    SheetWindow::done(result);
}
