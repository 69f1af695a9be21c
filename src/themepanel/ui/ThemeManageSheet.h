// The sheet that manages the saved themes, attached to the theme panel: it reorders (by dragging),
// deletes, adds separators, exports one theme to a ".theme" file and imports one, all on a list of
// its own that only Save makes the saved themes. Export alone writes at once.
#pragma once

#include "shared/ui/SheetListBox.h"
#include "shared/ui/SheetWindow.h"
#include "themes/ThemeClass.h"

#include <QHash>

#include <functional>

class AdvanceButton;
class QFileDialog;
class QPushButton;

namespace ThemePanelHost {
class Host;
}

class ThemeManageSheet : public SheetWindow {
    Q_OBJECT
public:
    explicit ThemeManageSheet(ThemePanelHost::Host* host);
    ~ThemeManageSheet() override;

    // Registers the sheet and lists Theme::ALL, the pop-up's selected entry marked; then takes the
    // stored size. With no saved themes the list stays empty at the built-in size.
    void Event_Open();

    SheetListBox* ListboxTheme = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;
    AdvanceButton* SettingButton1 = nullptr;

    // The entry of a row: the very saved theme, or one the sheet made.
    Theme::ThemePtr entryOf(int row) const;
    // Whether the row stands for the entry selected in the pop-up when the sheet opened.
    bool isMarkedRow(int row) const;

    void SettingButton1_Action();
    void DeletSelectRow();
    void addSeparator();
    void ExportTheme();
    void ImxportTheme();
    void SaveButton_Action();

    // How a file dialog is run: the chosen path, or empty when it was dismissed. Tests choose the
    // file themselves.
    static std::function<QString(QFileDialog* dialog)> fileDialogRunner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void addEntryRow(const Theme::ThemePtr& theme, bool marked = false);
    // The entries of the rows and of Theme::ALL, which a new or imported ID must not repeat.
    QList<Theme::ThemePtr> knownEntries() const;

    ThemePanelHost::Host* host_;
    QHash<QString, Theme::ThemePtr> entries_; // by the key in a row's hidden cell
    int nextKey_ = 0;
};
