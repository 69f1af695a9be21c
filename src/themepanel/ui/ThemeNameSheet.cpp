#include "themepanel/ui/ThemeNameSheet.h"

#include "app/LocalizedMenu.h"
#include "shared/Localized.h"
#include "shared/NameRules.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"
#include "themepanel/ui/ThemeMenu.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ThemeNameSheet::ThemeNameSheet(ThemePanelHost::Host* host) : SheetWindow(host->sheetParent()), host_(host) {
    setObjectName(QStringLiteral("ThemeNameSheet"));
    setFixedSize(300, 110);

    TextFieldThemeName = new QLineEdit(this);
    TextFieldThemeName->setObjectName(QStringLiteral("TextFieldThemeName"));
    TextFieldThemeName->setGeometry(20, 24, 260, 22);
    TextFieldThemeName->setPlaceholderText(Localized::kInputThemeName());
    TextFieldThemeName->installEventFilter(this);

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
    connect(SaveButton, &QPushButton::clicked, this, &ThemeNameSheet::SaveButton_Action);

    connect(TextFieldThemeName, &QLineEdit::textChanged, this,
            [this](const QString& text) { showCheck(text); });
}

ThemeNameSheet::~ThemeNameSheet() {
    if (Alive::myThemeNameSheet == this) Alive::myThemeNameSheet = nullptr;
}

void ThemeNameSheet::Event_Open() {
    Alive::myThemeNameSheet = this;
    if (Theme::ALL.isEmpty()) return;
    const int mode = Theme::SetNameSheetMode;
    const int selected = host_->popupSelectedIndex();
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i) {
        // In mode 1 the theme's own name is not taken by itself.
        if (mode == 1 && i == selected) continue;
        arrThemeNames.append(Theme::ALL.at(i) ? Theme::ALL.at(i)->Name : QString());
    }
    QString proposal;
    if (mode == 0)
        proposal = NameRules::proposeName(host_->popupText() + u' ' + LocalizedMenu::kCopy(), arrThemeNames);
    else if (mode == 1)
        proposal = host_->popupText();
    TextFieldThemeName->setText(proposal);
    // An empty proposal is no change of the field's text; the check runs all the same.
    showCheck(proposal);
}

bool ThemeNameSheet::showCheck(const QString& text) {
    const NameRules::NameCheck check = NameRules::checkName(text, arrThemeNames);
    Label1->setText(check == NameRules::NameCheck::Taken ? Localized::kThis_name_is_used() : QString());
    SaveButton->setEnabled(check == NameRules::NameCheck::Free);
    return check == NameRules::NameCheck::Free;
}

bool ThemeNameSheet::eventFilter(QObject* watched, QEvent* event) {
    // A typed period is refused; one that is pasted stays, and Save removes a leading one.
    if (watched == TextFieldThemeName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("."))
        return true;
    return SheetWindow::eventFilter(watched, event);
}

void ThemeNameSheet::SaveButton_Action() {
    const int selected = host_->popupSelectedIndex();
    const QString name = NameRules::cleanName(TextFieldThemeName->text());
    // What cleaning leaves is checked again: an empty, "-" or taken name is not saved and the
    // sheet stays open showing why.
    if (!showCheck(name)) return;
    if (Theme::SetNameSheetMode == 0)
        saveNewTheme(name);
    else if (Theme::SetNameSheetMode == 1)
        renameTheme(selected, name);
    accept();
}

void ThemeNameSheet::saveNewTheme(const QString& name) {
    const Theme::ThemePtr copy = host_->workingCopy();
    if (!copy) return;
    Theme::ALL.append(Theme::makeNewThemeClassParent(name, *copy));
    const int last = int(Theme::ALL.size() - 1);
    // Adding the row must not apply a theme by itself; selecting it does, as the user's choice.
    const bool opening = host_->isOpening();
    host_->setOpening(true);
    host_->popupAddRow(name);
    host_->setOpening(opening);
    host_->popupSetSelectedIndex(last);
    Theme::SaveThemeXMLFile();
    ThemeMenu::RefrashViewThemeMenu(last);
}

void ThemeNameSheet::renameTheme(int index, const QString& name) {
    if (host_->popupText() == name) return;
    if (index < 0 || index >= Theme::ALL.size() || !Theme::ALL.at(index)) return;
    Theme::ALL.at(index)->Name = name;
    Theme::SaveThemeXMLFile();
    const bool opening = host_->isOpening();
    host_->setOpening(true);
    host_->popupRemoveAllRows();
    for (const Theme::ThemePtr& theme : Theme::ALL)
        host_->popupAddRow(theme ? theme->Name : QString());
    host_->setOpening(opening);
    host_->popupSetSelectedIndex(index);
}

void ThemeNameSheet::hideEvent(QHideEvent* event) {
    if (Alive::myThemeNameSheet == this) Alive::myThemeNameSheet = nullptr;
    SheetWindow::hideEvent(event);
}
