#include "themepanel/ui/ThemeManageSheet.h"

#include "app/FileTypes1.h"
#include "app/LocalizedMenu.h"
#include "controls/ListRows.h"
#include "controls/ui/AdvanceButton.h"
#include "shared/Localized.h"
#include "shared/NameRules.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "text/NSFont.h"
#include "themepanel/ThemeNames.h"
#include "themepanel/ui/ThemeMenu.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace {

// Hidden cells of a row: the key of its entry and the mark of the pop-up's entry.
constexpr int kKeyColumn = 1;
constexpr int kMarkColumn = 2;
const QString kMarked = QStringLiteral("true");

// The gear menu's item tags.
enum GearTag { TagDelete = 0, TagExport = 1, TagImport = 2, TagAddSeparator = 3 };

} // namespace

std::function<QString(QFileDialog*)> ThemeManageSheet::fileDialogRunner = [](QFileDialog* dialog) {
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
};

ThemeManageSheet::ThemeManageSheet(ThemePanelHost::Host* host)
    : SheetWindow(host->sheetParent()), host_(host) {
    setObjectName(QStringLiteral("ThemeManageSheet"));
    setMinimumSize(270, 150);
    resize(270, 250);

    ListboxTheme = new SheetListBox(this);
    ListboxTheme->setObjectName(QStringLiteral("ListboxTheme"));
    ListboxTheme->installEventFilter(this);

    CancelButton = new QPushButton(Localized::kCancel(), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    SaveButton = new QPushButton(LocalizedMenu::kSave(), this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    connect(SaveButton, &QPushButton::clicked, this, &ThemeManageSheet::SaveButton_Action);

    SettingButton1 = new AdvanceButton(this);
    SettingButton1->setObjectName(QStringLiteral("SettingButton1"));
    connect(SettingButton1, &SettingButton::Action, this, [this](int, int) { SettingButton1_Action(); });
}

ThemeManageSheet::~ThemeManageSheet() {
    if (Alive::myThemeManageSheet == this) Alive::myThemeManageSheet = nullptr;
}

void ThemeManageSheet::resizeEvent(QResizeEvent* event) {
    const int w = width();
    const int h = height();
    ListboxTheme->setGeometry(12, 20, w - 24, h - 72);
    CancelButton->setGeometry(w - 210, h - 40, 93, 20);
    SaveButton->setGeometry(w - 105, h - 40, 93, 20);
    SettingButton1->setGeometry(14, h - 40, 20, 20);
    SheetWindow::resizeEvent(event);
}

void ThemeManageSheet::Event_Open() {
    Alive::myThemeManageSheet = this;
    if (Theme::ALL.isEmpty()) return;
    const int selected = host_->popupSelectedIndex();
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i)
        addEntryRow(Theme::ALL.at(i), i == selected);
    resize(int(forPlefs::pThemeManageSheetWidth), int(forPlefs::pThemeManageSheetHeight));
}

void ThemeManageSheet::addEntryRow(const Theme::ThemePtr& theme, bool marked) {
    const QString key = QString::number(++nextKey_);
    entries_.insert(key, theme);
    ListboxTheme->rows()->addRow({theme ? theme->Name : QString(), key, marked ? kMarked : QString()});
}

Theme::ThemePtr ThemeManageSheet::entryOf(int row) const {
    return entries_.value(ListboxTheme->rows()->cell(row, kKeyColumn));
}

bool ThemeManageSheet::isMarkedRow(int row) const {
    return ListboxTheme->rows()->cell(row, kMarkColumn) == kMarked;
}

QList<Theme::ThemePtr> ThemeManageSheet::knownEntries() const {
    QList<Theme::ThemePtr> known = Theme::ALL;
    for (int row = 0; row < ListboxTheme->rows()->count(); ++row)
        known.append(entryOf(row));
    return known;
}

bool ThemeManageSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListboxTheme && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace && ListboxTheme->rows()->count() > 0) {
        DeletSelectRow();
        return true;
    }
    return SheetWindow::eventFilter(watched, event);
}

void ThemeManageSheet::SettingButton1_Action() {
    const int count = ListboxTheme->rows()->count();
    const bool hasSelection = ListboxTheme->selectedRow() >= 0;
    QMenu menu(this);
    const auto item = [&menu](const QString& text, int tag, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setData(tag);
        action->setEnabled(enabled);
    };
    item(Localized::kDelete(), TagDelete, hasSelection);
    menu.addSeparator();
    item(Localized::kAddSeparator(), TagAddSeparator, count >= 2);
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
        return ExportTheme();
    case TagImport:
        return ImxportTheme();
    }
}

void ThemeManageSheet::DeletSelectRow() {
    ListboxTheme->setFocus(Qt::OtherFocusReason);
    const int row = ListboxTheme->selectedRow();
    if (row < 0) return;
    ListRows* rows = ListboxTheme->rows();
    entries_.remove(rows->cell(row, kKeyColumn));
    rows->removeRow(row);
    if (rows->count() > 0) ListboxTheme->setSelectedRow(qMin(row, rows->count() - 1));
    // A list without a theme gets the built-in one; several separators alone stay as they are.
    if (rows->count() == 0 || (rows->count() == 1 && NameRules::isSeparatorName(rows->cell(0, 0))))
        addEntryRow(Theme::withUniqueID(Theme::makeDefaultThemeClass(), knownEntries()));
}

void ThemeManageSheet::addSeparator() {
    auto separator = std::make_shared<Theme::ThemeClass>();
    separator->Name = QStringLiteral("-");
    separator->ID = Theme::makeThemeID();
    addEntryRow(Theme::withUniqueID(separator, knownEntries()));
}

void ThemeManageSheet::ExportTheme() {
    ListboxTheme->setFocus(Qt::OtherFocusReason);
    const int row = ListboxTheme->selectedRow();
    const Theme::ThemePtr entry = entryOf(row);
    if (row < 0 || !entry) return;
    const Theme::ThemePtr theme = Theme::makeNewThemeClassParent(ListboxTheme->rows()->cell(row, 0), *entry);

    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FileTypes1::nameFilter(FileTypes1::Theme()));
    dialog.setDefaultSuffix(QStringLiteral("theme"));
    dialog.selectFile(ThemeNames::exportFileName(theme->Name));
    const QString path = fileDialogRunner(&dialog);
    if (path.isEmpty()) return;
    Theme::SaveThemeXMLFileSingle(path, *theme);
}

void ThemeManageSheet::ImxportTheme() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FileTypes1::nameFilter(FileTypes1::Theme()));
    const QString path = fileDialogRunner(&dialog);
    if (path.isEmpty()) return;
    {
        // A file that cannot be read, or holds nothing, adds nothing.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return;
    }
    const Theme::ThemePtr theme = Theme::ReadThemeXMLFileSingle(path);
    if (!theme) return;
    QStringList texts;
    for (int row = 0; row < ListboxTheme->rows()->count(); ++row)
        texts.append(ListboxTheme->rows()->cell(row, 0));
    theme->Name = ThemeNames::uniqueImportedName(theme->Name, texts, Theme::makeThemeID());
    addEntryRow(Theme::withUniqueID(theme, knownEntries()));
}

void ThemeManageSheet::SaveButton_Action() {
    ListRows* rows = ListboxTheme->rows();
    ThemePanelHost::Host* host = ThemePanelHost::current();
    if (host) {
        // While opening, rebuilding the pop-up and setting its selection apply no theme.
        host->setOpening(true);
        host->popupRemoveAllRows();
    }
    Theme::ALL.clear();
    int selected = rows->count() > 0 ? 0 : -1;
    for (int row = 0; row < rows->count(); ++row) {
        Theme::ALL.append(entryOf(row));
        if (host) host->popupAddRow(rows->cell(row, 0));
        if (isMarkedRow(row)) selected = row;
    }
    Theme::SaveThemeXMLFile();
    if (selected >= 0 && NameRules::isSeparatorName(Theme::ALL.at(selected)->Name)) {
        const auto first = std::find_if(Theme::ALL.cbegin(), Theme::ALL.cend(), [](const Theme::ThemePtr& t) {
            return !NameRules::isSeparatorName(t->Name);
        });
        selected = first != Theme::ALL.cend() ? int(first - Theme::ALL.cbegin()) : int(Theme::ALL.size() - 1);
    }
    if (host) {
        host->popupSetSelectedIndex(selected);
        host->setDifferentMark();
    }
    ThemeMenu::RefrashViewThemeMenu(qMax(selected, 0));
    if (host) host->setOpening(false);
    accept();
}

void ThemeManageSheet::done(int result) {
    if (Alive::myThemeManageSheet == this) Alive::myThemeManageSheet = nullptr;
    forPlefs::pThemeManageSheetWidth = width();
    forPlefs::pThemeManageSheetHeight = height();
    SheetWindow::done(result);
}
