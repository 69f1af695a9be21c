#include "formatsheets/ui/FormatManageSheet.h"

#include "controls/ListRows.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatpanel/ui/FormatPanelServices.h"
#include "formatsheets/SetNames.h"
#include "formatsheets/ui/SetExchangeDialogs.h"
#include "formatting/FormattingFile.h"
#include "shared/Localized.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"

FormatManageSheet::FormatManageSheet(FormatPanel* panel, FormatPanelServices& services)
    : ManagingSheet(panel, Alive::myFormatManageSheet, forPlefs::pFormatManageSheetWidth,
                    forPlefs::pFormatManageSheetHeight, QStringLiteral("FormatManageSheet"),
                    QStringLiteral("ListboxSets")),
      panel_(panel), services_(services) {
    setMaximumSize(32000, 32000);
    ListboxSets->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListboxSets->setFont(ListboxSets->myFont());
}

void FormatManageSheet::fillList() {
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
    sets_.insert(addKeyedRow(set ? set->setname : QString(), marked), set);
}

Formatting::SetPtr FormatManageSheet::setOf(int row) const {
    return sets_.value(rowKey(row));
}

QList<Formatting::SetPtr> FormatManageSheet::listSets() const {
    QList<Formatting::SetPtr> sets;
    for (int row = 0; row < ListboxSets->rows()->count(); ++row)
        sets.append(setOf(row));
    return sets;
}

QList<Formatting::SetPtr> FormatManageSheet::knownSets() const {
    return Formatting::ALL + listSets();
}

void FormatManageSheet::addDefaultRow() {
    addSetRow(SetNames::newSet(Localized::kUntitled(), knownSets()));
}

void FormatManageSheet::addSeparator() {
    // Always at the end, whatever is selected; the selection stays.
    addSetRow(SetNames::newSet(QStringLiteral("-"), knownSets()));
}

void FormatManageSheet::ExportSet() {
    ListboxSets->setFocus(Qt::OtherFocusReason);
    const int row = ListboxSets->selectedRow();
    if (row < 0 || !setOf(row)) return;
    SetExchangeDialogs::exportSet(this, setOf(row), services_);
}

void FormatManageSheet::ImxportSet() {
    // The file's id stays unless a set of the list or of Formatting::ALL has it already.
    QStringList takenIds;
    for (const Formatting::SetPtr& set : listSets())
        if (set) takenIds << set->id;
    // The dialog returns at once; the set arrives later, while the sheet may have closed.
    const QPointer<FormatManageSheet> self(this);
    SetExchangeDialogs::importSet(this, takenIds, services_, [self](Formatting::SetPtr set) {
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
    Formatting::SaveFormattingXML(services_.alertSink());
    // The panel loads the chosen set's rows and stores its index, as for the user's choice; with
    // no set left its pop-up and list stay empty.
    if (panel_) panel_->selectSet(SetNames::indexToSelect(names, marked));
    accept();
}
