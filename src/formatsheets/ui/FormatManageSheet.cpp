#include "formatsheets/ui/FormatManageSheet.h"

#include "app/LocalizedMenu.h"
#include "controls/ListRows.h"
#include "controls/ui/AdvanceButton.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/SetNames.h"
#include "formatsheets/ui/SetExchangeDialogs.h"
#include "formatting/FormattingFile.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// Hidden cells of a row: the key of its set and the mark of the panel's current set.
constexpr int kKeyColumn = 1;
constexpr int kMarkColumn = 2;
const QString kMarked = QStringLiteral("true");

constexpr int kMinimumWidth = 270;
constexpr int kMinimumHeight = 150;

} // namespace

FormatManageSheet::FormatManageSheet(FormatPanel* panel) : SheetWindow(panel), panel_(panel) {
    setObjectName(QStringLiteral("FormatManageSheet"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(32000, 32000);
    resize(270, 250);

    ListboxSets = new SheetListBox(this);
    ListboxSets->setObjectName(QStringLiteral("ListboxSets"));
    ListboxSets->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListboxSets->setFont(ListboxSets->myFont());
    ListboxSets->installEventFilter(this);

    CancelButton = new QPushButton(Localized::kCancel(), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SaveButton = new QPushButton(LocalizedMenu::kSave(), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    connect(SaveButton, &QPushButton::clicked, this, &FormatManageSheet::SaveButton_Action);

    SettingButton1 = new AdvanceButton(this);
    SettingButton1->setObjectName(QStringLiteral("SettingButton1"));
    // A click with Ctrl held (CommandkeyAction) does nothing.
    connect(SettingButton1, &SettingButton::Action, this, [this](int, int) { SettingButton1_Action(); });
}

FormatManageSheet::~FormatManageSheet() {
    if (Alive::myFormatManageSheet == this) Alive::myFormatManageSheet = nullptr;
}

void FormatManageSheet::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    ListboxSets->setGeometry(12, 20, w - 24, h - 72);
    CancelButton->setGeometry(w - 210, h - 40, 93, 20);
    SaveButton->setGeometry(w - 105, h - 40, 93, 20);
    SettingButton1->setGeometry(14, h - 40, 20, 20);
    SheetWindow::resizeEvent(event);
}

void FormatManageSheet::Event_Open() {
    Alive::myFormatManageSheet = this;
    if (Formatting::ALL.isEmpty()) return;
    const int current = panel_ ? panel_->PopupFormSet->currentIndex() : -1;
    for (qsizetype i = 0; i < Formatting::ALL.size(); ++i)
        addSetRow(Formatting::ALL.at(i), i == current);
    forPlefs::pFormatManageSheetWidth = qMax<qint64>(forPlefs::pFormatManageSheetWidth, kMinimumWidth);
    forPlefs::pFormatManageSheetHeight = qMax<qint64>(forPlefs::pFormatManageSheetHeight, kMinimumHeight);
    resize(int(qMin<qint64>(forPlefs::pFormatManageSheetWidth, 32000)),
           int(qMin<qint64>(forPlefs::pFormatManageSheetHeight, 32000)));
}

void FormatManageSheet::addSetRow(const Formatting::SetPtr& set, bool marked) {
    const QString key = QString::number(++nextKey_);
    sets_.insert(key, set);
    ListboxSets->rows()->addRow({set ? set->setname : QString(), key, marked ? kMarked : QString()});
}

Formatting::SetPtr FormatManageSheet::setOf(int row) const {
    return sets_.value(ListboxSets->rows()->cell(row, kKeyColumn));
}

bool FormatManageSheet::isMarkedRow(int row) const {
    return ListboxSets->rows()->cell(row, kMarkColumn) == kMarked;
}

QList<Formatting::SetPtr> FormatManageSheet::listSets() const {
    QList<Formatting::SetPtr> sets;
    for (int row = 0; row < ListboxSets->rows()->count(); ++row)
        sets.append(setOf(row));
    return sets;
}

QStringList FormatManageSheet::rowNames() const {
    QStringList names;
    for (int row = 0; row < ListboxSets->rows()->count(); ++row)
        names.append(ListboxSets->rows()->cell(row, 0));
    return names;
}

QList<Formatting::SetPtr> FormatManageSheet::knownSets() const {
    return Formatting::ALL + listSets();
}

bool FormatManageSheet::eventFilter(QObject* watched, QEvent* event) {
    // Backspace deletes; in an empty list the key is left to the list.
    if (watched == ListboxSets && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace && ListboxSets->rows()->count() > 0) {
        DeletSelectRow();
        return true;
    }
    return SheetWindow::eventFilter(watched, event);
}

void FormatManageSheet::SettingButton1_Action() {
    const bool hasSelection = ListboxSets->selectedRow() >= 0;
    QMenu menu(this);
    const auto item = [&menu](const QString& text, int tag, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(tag);
        action->setEnabled(enabled);
    };
    item(Localized::kDelete(), TagDelete, hasSelection);
    menu.addSeparator();
    item(Localized::kAddSeparator(), TagAddSeparator, true);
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
        return ExportSet();
    case TagImport:
        return ImxportSet();
    }
}

void FormatManageSheet::DeletSelectRow() {
    ListboxSets->setFocus(Qt::OtherFocusReason);
    const int row = ListboxSets->selectedRow();
    if (row < 0) return;
    ListRows* rows = ListboxSets->rows();
    sets_.remove(rows->cell(row, kKeyColumn));
    rows->removeRow(row);
    if (rows->count() > 0) ListboxSets->setSelectedRow(qMin(row, rows->count() - 1));
    if (SetNames::needsUntitled(rowNames())) addSetRow(SetNames::newSet(Localized::kUntitled(), knownSets()));
}

void FormatManageSheet::addSeparator() {
    // Always at the end, whatever is selected; the selection stays.
    addSetRow(SetNames::newSet(QStringLiteral("-"), knownSets()));
}

void FormatManageSheet::ExportSet() {
    ListboxSets->setFocus(Qt::OtherFocusReason);
    const int row = ListboxSets->selectedRow();
    if (row < 0 || !setOf(row)) return;
    SetExchangeDialogs::exportSet(this, setOf(row));
}

void FormatManageSheet::ImxportSet() {
    // The file's id stays unless a set of the list or of Formatting::ALL has it already.
    QStringList takenIds;
    for (const Formatting::SetPtr& set : listSets())
        if (set) takenIds << set->id;
    // The dialog returns at once; the set arrives later, while the sheet may have closed.
    const QPointer<FormatManageSheet> self(this);
    SetExchangeDialogs::importSet(this, takenIds, [self](Formatting::SetPtr set) {
        if (self && set) self->addSetRow(set);
    });
}

void FormatManageSheet::SaveButton_Action() {
    ListRows* rows = ListboxSets->rows();
    if (SetNames::onlySeparators(rowNames())) rows->clear();
    const QStringList names = rowNames();
    int marked = -1;
    Formatting::ALL.clear();
    if (panel_) {
        panel_->PopupFormSet->clearSets();
        panel_->Listbox1->rows()->clear();
    }
    for (int row = 0; row < rows->count(); ++row) {
        const Formatting::SetPtr set = setOf(row);
        Formatting::ALL.append(set);
        if (panel_)
            panel_->PopupFormSet->addSet(names.at(row), set ? set->arrRow : QList<Formatting::RowClass>());
        if (isMarkedRow(row)) marked = row;
    }
    // Written on every Save; a failure has been reported and the new order stands all the same.
    Formatting::SaveFormattingXML();
    // The panel loads the chosen set's rows and stores its index, as for the user's choice; with
    // no set left its pop-up and list stay empty.
    if (panel_) panel_->selectSet(SetNames::indexToSelect(names, marked));
    accept();
}

void FormatManageSheet::done(int result) {
    if (Alive::myFormatManageSheet == this) Alive::myFormatManageSheet = nullptr;
    forPlefs::pFormatManageSheetWidth = width();
    forPlefs::pFormatManageSheetHeight = height();
    SheetWindow::done(result);
}
