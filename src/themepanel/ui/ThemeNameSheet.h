// The sheet that names a saved theme, attached to the theme panel: in mode 0 it stores the
// panel's working copy as a new saved theme, in mode 1 it renames the saved theme selected in the
// panel's pop-up.
#pragma once

#include "shared/ui/NamingSheet.h"

class ThemeServices;

namespace ThemePanelHost {
class Host;
}

class ThemeNameSheet : public NamingSheet {
    Q_OBJECT
public:
    // `host` is the theme panel; the sheet is modal within its sheet parent and rebuilds View >
    // Themes through `themes`.
    ThemeNameSheet(ThemePanelHost::Host* host, ThemeServices& themes, int mode);

    int mode() const { return mode_; }

    QLineEdit* const TextFieldThemeName = nameField;
    QStringList& arrThemeNames = takenNames;

protected:
    QString proposeName() override;
    void saveName(const QString& name) override;
    void hideEvent(QHideEvent* event) override;

private:
    void saveNewTheme(const QString& name);
    void renameTheme(int index, const QString& name);

    ThemePanelHost::Host* host_;
    ThemeServices& themes_;
    const int mode_;
};
