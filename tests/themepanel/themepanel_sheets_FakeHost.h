// A stand-in for the theme panel as the theme sheets see it: its pop-up of saved themes, whose
// selection applies the saved theme as the panel's own handler does, its working copy and its mark.
#pragma once

#include "app/ui/App.h"
#include "app/ui/AppLinks.h"
#include "document/ui/ThemeApply.h"
#include "document/ui/Window1.h"
#include "shared/ui/PanelWindow.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themes/Theme.h"

#include <QStringList>

namespace sheettest {

class FakeHost : public ThemePanelHost::Host {
public:
    PanelWindow window;
    QStringList rows;
    int selected = -1;
    bool opening = false;
    Theme::ThemePtr copy;
    QList<int> applied; // the rows whose selection applied their theme
    int marks = 0;      // calls of setDifferentMark

    // Rows from Theme::ALL, `select` selected without applying anything.
    explicit FakeHost(int select = -1) {
        for (const Theme::ThemePtr& theme : Theme::ALL)
            rows << theme->Name;
        selected = select;
        copy = select >= 0 ? Theme::makeNewThemeClassChild(*Theme::ALL.at(select))
                           : Theme::makeDefaultThemeClass();
        window.resize(290, 590);
        window.show();
    }

    QWidget* sheetParent() override { return &window; }
    int popupRowCount() const override { return int(rows.size()); }
    int popupSelectedIndex() const override { return selected; }
    QString popupText() const override { return selected >= 0 ? rows.at(selected) : QString(); }
    void popupRemoveAllRows() override {
        rows.clear();
        selected = -1;
    }
    void popupAddRow(const QString& name) override {
        rows << name;
        // As a combo box does: the first row of an empty pop-up becomes selected.
        if (rows.size() == 1) popupSetSelectedIndex(0);
    }
    void popupSetSelectedIndex(int index) override {
        selected = index;
        if (opening || index < 0) return;
        applied << index;
        copy = Theme::makeNewThemeClassChild(*Theme::ALL.at(index));
        Theme::SetTheme(App::w, themeServices(), copy, true, true, true);
    }
    bool isOpening() const override { return opening; }
    void setOpening(bool value) override { opening = value; }
    Theme::ThemePtr workingCopy() const override { return copy; }
    void setDifferentMark() override { ++marks; }
};

// Saved themes with these names and distinct IDs ("2024-01-01 00:00:00", ":01", …).
inline void setThemes(const QStringList& names) {
    Theme::ALL.clear();
    for (const QString& name : names) {
        Theme::ThemePtr theme = Theme::makeDefaultThemeClass();
        theme->Name = name;
        theme->ID = theme->ParentThemeID =
            QStringLiteral("2024-01-01 00:00:%1").arg(Theme::ALL.size(), 2, 10, QLatin1Char('0'));
        Theme::ALL.append(theme);
    }
}

inline QStringList names(const QList<Theme::ThemePtr>& list) {
    QStringList result;
    for (const Theme::ThemePtr& theme : list)
        result << theme->Name;
    return result;
}

} // namespace sheettest
