/*
 * Asks for a theme name through the shared naming sheet in one of two modes. Mode 0 saves the
 * panel's working copy as a new theme; mode 1 renames the theme selected in the host's pop-up.
 * proposeName gathers the names already in use into arrThemeNames and gives the starting text, and
 * saveName dispatches on the mode. Both paths save the theme file and rebuild or extend the pop-up
 * while the host's opening flag is set.
 */
#include "themepanel/ui/ThemeNameSheet.h"

#include "document/ui/ThemeApply.h"
#include "shared/Localized.h"
#include "shared/LocalizedMenu.h"
#include "shared/NameRules.h"
#include "shared/ui/Alive.h"
#include "themepanel/ui/ThemePanelHost.h"
#include "themes/Theme.h"
#include "themes/ThemeFile.h"

ThemeNameSheet::ThemeNameSheet(ThemePanelHost::Host* host, ThemeServices& themes, int mode)
    : NamingSheet(host->sheetParent(), Alive::myThemeNameSheet, QStringLiteral("ThemeNameSheet"),
                  QStringLiteral("TextFieldThemeName"), Localized::kInputThemeName()),
      host_(host), themes_(themes), mode_(mode) {}

QString ThemeNameSheet::proposeName() {
    // With no saved themes both modes start from an empty field.
    if (Theme::ALL.isEmpty()) return {};
    const int selected = host_->popupSelectedIndex();
    for (qsizetype i = 0; i < Theme::ALL.size(); ++i) {
        // In mode 1 the theme's own name is not taken by itself.
        if (mode_ == 1 && i == selected) continue;
        arrThemeNames.append(Theme::ALL.at(i) ? Theme::ALL.at(i)->Name : QString());
    }
    if (mode_ == 0)
        return NameRules::proposeName(host_->popupText() + u' ' + LocalizedMenu::kCopy(), arrThemeNames);
    if (mode_ == 1) return host_->popupText();
    // Any mode other than 0 or 1 proposes nothing.
    return {};
}

void ThemeNameSheet::saveName(const QString& name) {
    if (mode_ == 0)
        saveNewTheme(name);
    else if (mode_ == 1)
        renameTheme(host_->popupSelectedIndex(), name);
}

void ThemeNameSheet::saveNewTheme(const QString& name) {
    const Theme::ThemePtr copy = host_->workingCopy();
    if (!copy) return;
    // The new theme goes at the end, so its index is the last one.
    Theme::ALL.append(Theme::makeNewThemeClassParent(name, *copy));
    const int last = int(Theme::ALL.size() - 1);
    // Adding the row must not apply a theme by itself; selecting it does, as the user's choice.
    const bool opening = host_->isOpening();
    host_->setOpening(true);
    host_->popupAddRow(name);
    // The earlier flag is restored, so a sheet opened while the panel is itself opening stays
    // quiet.
    host_->setOpening(opening);
    host_->popupSetSelectedIndex(last);
    Theme::SaveThemeXMLFile(themes_.alertSink());
    themes_.RefrashViewThemeMenu(last);
}

void ThemeNameSheet::renameTheme(int index, const QString& name) {
    // An unchanged name neither saves nor rebuilds the pop-up.
    if (host_->popupText() == name) return;
    if (index < 0 || index >= Theme::ALL.size() || !Theme::ALL.at(index)) return;
    Theme::ALL.at(index)->Name = name;
    Theme::SaveThemeXMLFile(themes_.alertSink());
    const bool opening = host_->isOpening();
    host_->setOpening(true);
    // The pop-up is rebuilt whole so the new name appears at the same index, which is then
    // selected again.
    host_->popupRemoveAllRows();
    for (const Theme::ThemePtr& theme : Theme::ALL)
        host_->popupAddRow(theme ? theme->Name : QString());
    host_->setOpening(opening);
    host_->popupSetSelectedIndex(index);
}

void ThemeNameSheet::hideEvent(QHideEvent* event) {
    // The sheet leaves Alive before the base class handles the hide.
    leaveAlive();
    SheetWindow::hideEvent(event);
}
