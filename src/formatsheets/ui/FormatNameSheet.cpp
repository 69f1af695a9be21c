#include "formatsheets/ui/FormatNameSheet.h"

#include "app/LocalizedMenu.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/SetNames.h"
#include "formatting/FormattingFile.h"
#include "shared/Localized.h"
#include "shared/NameRules.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FormatNameSheet::FormatNameSheet(FormatPanel* panel) : SheetWindow(panel), panel_(panel) {
    setObjectName(QStringLiteral("FormatNameSheet"));
    setFixedSize(300, 110);

    TextFieldSetName = new QLineEdit(this);
    TextFieldSetName->setObjectName(QStringLiteral("TextFieldSetName"));
    TextFieldSetName->setGeometry(20, 24, 260, 22);
    TextFieldSetName->setPlaceholderText(Localized::kInputSetName());
    TextFieldSetName->installEventFilter(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(20, 50, 260, 18);
    Label1->setFont(NSFont::getSmallSystemFont());

    CancelButton = new QPushButton(Localized::kCancel(), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(82, 70, 93, 20);
    // Escape rejects the sheet as Cancel does.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SaveButton = new QPushButton(LocalizedMenu::kSave(), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setGeometry(187, 70, 93, 20);
    SaveButton->setEnabled(false);
    connect(SaveButton, &QPushButton::clicked, this, &FormatNameSheet::SaveButton_Action);

    connect(TextFieldSetName, &QLineEdit::textChanged, this,
            [this](const QString& text) { showCheck(text); });
}

FormatNameSheet::~FormatNameSheet() {
    if (Alive::myFormatNameSheet == this) Alive::myFormatNameSheet = nullptr;
}

void FormatNameSheet::Event_Open() {
    Alive::myFormatNameSheet = this;
    const int mode = Formatting::SetNameSheetMode;
    QString currentName;
    if (!Formatting::ALL.isEmpty() && panel_) {
        const int current = panel_->PopupFormSet->currentIndex();
        if (current >= 0 && current < Formatting::ALL.size() && Formatting::ALL.at(current))
            currentName = Formatting::ALL.at(current)->setname;
        arrSetNames = SetNames::takenNames(Formatting::ALL, mode, current);
    }
    const QString proposal =
        SetNames::proposal(mode, currentName, arrSetNames, LocalizedMenu::kCopy(), Localized::kUntitled());
    TextFieldSetName->setText(proposal);
    // An empty proposal is no change of the field's text; the check runs all the same.
    showCheck(proposal);
}

bool FormatNameSheet::showCheck(const QString& text) {
    const NameRules::NameCheck check = NameRules::checkName(text, arrSetNames);
    Label1->setText(check == NameRules::NameCheck::Taken ? Localized::kThis_name_is_used() : QString());
    SaveButton->setEnabled(check == NameRules::NameCheck::Free);
    return check == NameRules::NameCheck::Free;
}

bool FormatNameSheet::eventFilter(QObject* watched, QEvent* event) {
    // A typed period is refused; one that is pasted stays, and Save removes a leading one.
    if (watched == TextFieldSetName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("."))
        return true;
    return SheetWindow::eventFilter(watched, event);
}

void FormatNameSheet::SaveButton_Action() {
    const QString name = NameRules::cleanName(TextFieldSetName->text());
    // What cleaning leaves is checked again: an empty, "-" or taken name is not saved and the
    // sheet stays open showing why.
    if (!showCheck(name)) return;
    const int current = panel_ ? panel_->PopupFormSet->currentIndex() : -1;
    switch (Formatting::SetNameSheetMode) {
    case SetNames::New:
        appendSet(name, {});
        break;
    case SetNames::SaveAs:
        // The stored rows of the current set, not the panel's working rows.
        appendSet(name, current >= 0 ? panel_->PopupFormSet->rowTag(current) : QList<Formatting::RowClass>());
        break;
    case SetNames::Rename:
        renameSet(current, name);
        break;
    default:
        break;
    }
    accept();
}

void FormatNameSheet::appendSet(const QString& name, const QList<Formatting::RowClass>& rows) {
    const Formatting::SetPtr set = SetNames::newSet(name, Formatting::ALL);
    set->arrRow = rows;
    Formatting::ALL.append(set);
    Formatting::SaveFormattingXML(); // reports its own failure; the new set stays in the list
    if (!panel_) return;
    panel_->PopupFormSet->addSet(set->setname, set->arrRow);
    panel_->selectSet(panel_->PopupFormSet->count() - 1);
}

void FormatNameSheet::renameSet(int index, const QString& name) {
    // The panel offers renaming only with a set chosen; without one there is nothing to rename.
    if (index < 0 || index >= Formatting::ALL.size() || !Formatting::ALL.at(index)) return;
    const Formatting::SetPtr set = Formatting::ALL.at(index);
    if (!SetNames::renameChanges(set->setname, name)) return;
    set->setname = name;
    Formatting::SaveFormattingXML();
    if (!panel_) return;
    // The item is made anew, so that its text and row tag follow the set.
    panel_->PopupFormSet->clearSets();
    for (const Formatting::SetPtr& each : std::as_const(Formatting::ALL))
        panel_->PopupFormSet->addSet(each ? each->setname : QString(),
                                     each ? each->arrRow : QList<Formatting::RowClass>());
    panel_->selectSet(index);
}

void FormatNameSheet::done(int result) {
    if (Alive::myFormatNameSheet == this) Alive::myFormatNameSheet = nullptr;
    SheetWindow::done(result);
}
