/*
 * Runs the sheet that manages saved themes over its own rows. Each row carries a hidden key that
 * entries_ maps to a theme: either a saved ThemePtr or one the sheet made. ManagingSheet drives
 * fillList, addDefaultRow, addSeparator and the export and import hooks. ExportTheme writes its
 * file at once. SaveButton_Action copies the rows into Theme::ALL in row order, rebuilds the
 * host's pop-up and View > Themes, saves the theme file and accepts the sheet.
 */
#include "themepanel/ui/ThemeManageSheet.h"

#include "controls/ListRows.h"
#include "document/ui/ThemeApply.h"
#include "fileio/ui/PlainFileDialog.h"
#include "shared/FileTypes1.h"
#include "shared/NameRules.h"
#include "shared/forPlefs.h"
#include "shared/ui/Alive.h"
#include "shared/ui/KeysBack.h"
#include "shared/ui/WindowSystemServices.h"
#include "themepanel/ThemeNames.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

#include <QFile>
#include <QFileDialog>

ThemeManageSheet::ThemeManageSheet(ThemePanelHost::Host* host, ThemeServices& themes)
    : ManagingSheet(host->sheetParent(), Alive::myThemeManageSheet, forPlefs::pThemeManageSheetWidth,
                    forPlefs::pThemeManageSheetHeight, QStringLiteral("ThemeManageSheet"),
                    QStringLiteral("ListboxTheme")),
      host_(host), themes_(themes) {
    setTitleShown(false);
}

void ThemeManageSheet::fillList() {
    if (Theme::ALL.isEmpty()) return;
    // Row i is marked when it matches the pop-up's selected index. This works because Save
    // rebuilds the pop-up and Theme::ALL in the same order.
    const int selected = host_->popupSelectedIndex();
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i)
        addEntryRow(Theme::ALL.at(i), i == selected);
    // The stored size is taken after the rows are added.
    resize(int(forPlefs::pThemeManageSheetWidth), int(forPlefs::pThemeManageSheetHeight));
}

void ThemeManageSheet::addEntryRow(const Theme::ThemePtr& theme, bool marked) {
    // addKeyedRow returns the key of the row's hidden cell, and entries_ maps that key to the
    // theme. A null theme still gets a row, with an empty name.
    entries_.insert(addKeyedRow(theme ? theme->Name : QString(), marked), theme);
}

Theme::ThemePtr ThemeManageSheet::entryOf(int row) const {
    return entries_.value(rowKey(row));
}

QList<Theme::ThemePtr> ThemeManageSheet::knownEntries() const {
    // Saved themes appear here twice, once from Theme::ALL and once from their rows. That only
    // lengthens the list of IDs a new entry must avoid.
    QList<Theme::ThemePtr> known = Theme::ALL;
    for (int row = 0; row < ListboxTheme->rows()->count(); ++row)
        known.append(entryOf(row));
    return known;
}

bool ThemeManageSheet::separatorAllowed() const {
    return ListboxTheme->rows()->count() >= 2;
}

void ThemeManageSheet::addDefaultRow() {
    // Checked against every known ID, so adding the default twice gives two distinct IDs.
    addEntryRow(Theme::withUniqueID(Theme::makeDefaultThemeClass(), knownEntries()));
}

void ThemeManageSheet::addSeparator() {
    auto separator = std::make_shared<Theme::ThemeClass>();
    separator->Name = QStringLiteral("-");
    separator->ID = Theme::makeThemeID();
    // The fresh ID is still checked against the known entries before the row is added.
    addEntryRow(Theme::withUniqueID(separator, knownEntries()));
}

void ThemeManageSheet::ExportTheme() {
    ListboxTheme->setFocus(Qt::OtherFocusReason);
    const int row = ListboxTheme->selectedRow();
    const Theme::ThemePtr entry = entryOf(row);
    // Returns when nothing is selected (row -1) or when the row's key has no entry.
    if (row < 0 || !entry) return;
    // The theme is built from the row's shown name and its entry.
    const Theme::ThemePtr theme = Theme::makeNewThemeClassParent(ListboxTheme->rows()->cell(row, 0), *entry);

    FileDialogOnWindow dialog(this);
    PlainFileDialog::prepare(dialog, QFileDialog::AcceptSave, FileTypes1::nameFilter(FileTypes1::Theme()));
    dialog.setDefaultSuffix(QStringLiteral("theme"));
    dialog.selectFile(ThemeNames::exportFileName(theme->Name));
    const QString path = windowSystem().runFileDialog(&dialog);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    Theme::SaveThemeXMLFileSingle(themes_.alertSink(), path, *theme);
}

void ThemeManageSheet::ImxportTheme() {
    FileDialogOnWindow dialog(this);
    PlainFileDialog::prepare(dialog, QFileDialog::AcceptOpen, FileTypes1::nameFilter(FileTypes1::Theme()));
    const QString path = windowSystem().runFileDialog(&dialog);
    if (path.isEmpty()) return;
    {
        // A file that cannot be read, or holds nothing, adds nothing.
        QFile file(path);
        // The file is opened in its own scope, so it is closed again before ReadThemeXMLFileSingle
        // reads the path.
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return;
    }
    const Theme::ThemePtr theme = Theme::ReadThemeXMLFileSingle(themes_.alertSink(), path);
    if (!theme) return;
    // A fresh theme ID serves as the suffix. For example, "Dark" clashing with a row becomes "Dark
    // " followed by that ID.
    theme->Name = ThemeNames::uniqueImportedName(theme->Name, rowNames(), Theme::makeThemeID());
    addEntryRow(Theme::withUniqueID(theme, knownEntries()));
}

void ThemeManageSheet::SaveButton_Action() {
    ListRows* rows = ListboxTheme->rows();
    // While opening, rebuilding the pop-up and setting its selection apply no theme.
    host_->setOpening(true);
    host_->popupRemoveAllRows();
    Theme::ALL.clear();
    // Defaults to the first row, or -1 when the list is empty; the last marked row then wins.
    int selected = rows->count() > 0 ? 0 : -1;
    for (int row = 0; row < rows->count(); ++row) {
        Theme::ALL.append(entryOf(row));
        host_->popupAddRow(rows->cell(row, 0));
        if (isMarkedRow(row)) selected = row;
    }
    Theme::SaveThemeXMLFile(themes_.alertSink());
    // A marked separator cannot be the theme in use. Example: rows "-", "Dark", "-" with row 0
    // marked select 1. When every row is a separator, the last index is selected.
    if (selected >= 0 && NameRules::isSeparatorName(Theme::ALL.at(selected)->Name)) {
        const auto first = std::find_if(Theme::ALL.cbegin(), Theme::ALL.cend(), [](const Theme::ThemePtr& t) {
            return !NameRules::isSeparatorName(t->Name);
        });
        selected = first != Theme::ALL.cend() ? int(first - Theme::ALL.cbegin()) : int(Theme::ALL.size() - 1);
    }
    host_->popupSetSelectedIndex(selected);
    host_->setDifferentMark();
    // An empty list gives -1, which qMax turns into 0 for the menu.
    themes_.RefrashViewThemeMenu(qMax(selected, 0));
    // This clears the opening flag rather than restoring an earlier value.
    host_->setOpening(false);
    accept();
}
