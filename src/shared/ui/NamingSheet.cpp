// The naming sheets' common window: field, message line, Cancel and Save, and the name check.
#include "shared/ui/NamingSheet.h"

#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/NameRules.h"
#include "text/NSFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NamingSheet::NamingSheet(QWidget* parent, QPointer<PanelWindow>& alive, const QString& sheetName,
                         const QString& fieldName, const QString& placeholder)
    : SheetWindow(parent), alive_(alive) {
    setObjectName(sheetName);
    setFixedSize(300, 110);

    nameField = new QLineEdit(this);
    nameField->setObjectName(fieldName);
    nameField->setGeometry(20, 24, 260, 22);
    nameField->setPlaceholderText(placeholder);
    nameField->installEventFilter(this);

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
    connect(SaveButton, &QPushButton::clicked, this, &NamingSheet::SaveButton_Action);

    connect(nameField, &QLineEdit::textChanged, this, [this](const QString& text) { showCheck(text); });
}

NamingSheet::~NamingSheet() {
    leaveAlive();
}

void NamingSheet::leaveAlive() {
    if (alive_ == this) alive_ = nullptr;
}

void NamingSheet::Event_Open() {
    alive_ = this;
    const QString proposal = proposeName();
    nameField->setText(proposal);
    // An empty proposal is no change of the field's text; the check runs all the same.
    showCheck(proposal);
}

bool NamingSheet::showCheck(const QString& text) {
    const NameRules::NameCheck check = NameRules::checkName(text, takenNames);
    Label1->setText(check == NameRules::NameCheck::Taken ? Localized::kThis_name_is_used() : QString());
    SaveButton->setEnabled(check == NameRules::NameCheck::Free);
    return check == NameRules::NameCheck::Free;
}

bool NamingSheet::eventFilter(QObject* watched, QEvent* event) {
    // A typed period is refused; one that is pasted stays, and Save removes a leading one.
    if (watched == nameField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("."))
        return true;
    return SheetWindow::eventFilter(watched, event);
}

void NamingSheet::SaveButton_Action() {
    const QString name = NameRules::cleanName(nameField->text());
    // What cleaning leaves is checked again: an empty, "-" or taken name is not saved.
    if (!showCheck(name)) return;
    saveName(name);
    accept();
}
