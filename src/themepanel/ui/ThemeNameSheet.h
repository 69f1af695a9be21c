// The sheet that names a saved theme, attached to the theme panel: in mode 0 it stores the
// panel's working copy as a new saved theme, in mode 1 it renames the saved theme selected in the
// panel's pop-up (Theme::SetNameSheetMode).
#pragma once

#include "shared/ui/SheetWindow.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ThemePanelHost {
class Host;
}

class ThemeNameSheet : public SheetWindow {
    Q_OBJECT
public:
    // `host` is the theme panel; the sheet is modal within its sheet parent.
    explicit ThemeNameSheet(ThemePanelHost::Host* host);
    ~ThemeNameSheet() override;

    // Registers the sheet and fills the field with the proposal of the mode.
    void Event_Open();

    QLineEdit* TextFieldThemeName = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* SaveButton = nullptr;

    // The names that count as taken, filled once when the sheet opens.
    QStringList arrThemeNames;

    void SaveButton_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Sets the Save button and the message line for `text`; true when it may be saved.
    bool showCheck(const QString& text);
    void saveNewTheme(const QString& name);
    void renameTheme(int index, const QString& name);

    ThemePanelHost::Host* host_;
};
