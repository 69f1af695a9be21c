// The sheet that manages the saved themes, attached to the theme panel: it reorders (by dragging),
// deletes, adds separators, exports one theme to a ".theme" file and imports one, all on a list of
// its own that only Save makes the saved themes. Export alone writes at once.
#pragma once

#include "controls/ui/ManagingSheet.h"
#include "shared/ThemeClass.h"

#include <QHash>

class QFileDialog;
class ThemeServices;

namespace ThemePanelHost {
class Host;
}

class ThemeManageSheet : public ManagingSheet {
    Q_OBJECT
public:
    // `host` is the theme panel; the sheet is modal within its sheet parent and rebuilds View >
    // Themes through `themes`.
    ThemeManageSheet(ThemePanelHost::Host* host, ThemeServices& themes);

    SheetListBox* const ListboxTheme = list;

    // The entry of a row: the very saved theme, or one the sheet made.
    Theme::ThemePtr entryOf(int row) const;

    void addSeparator() override;
    void ExportTheme();
    void ImxportTheme();
    void SaveButton_Action() override;

protected:
    // Lists Theme::ALL, the pop-up's selected entry marked; then takes the stored size. With no
    // saved themes the list stays empty at the built-in size.
    void fillList() override;
    bool separatorAllowed() const override;
    void exportSelected() override { ExportTheme(); }
    void importEntry() override { ImxportTheme(); }
    void forgetEntry(const QString& key) override { entries_.remove(key); }
    // The built-in theme.
    void addDefaultRow() override;

private:
    void addEntryRow(const Theme::ThemePtr& theme, bool marked = false);
    // The entries of the rows and of Theme::ALL, which a new or imported ID must not repeat.
    QList<Theme::ThemePtr> knownEntries() const;

    ThemePanelHost::Host* host_;
    ThemeServices& themes_;
    QHash<QString, Theme::ThemePtr> entries_; // by the key in a row's hidden cell
};
