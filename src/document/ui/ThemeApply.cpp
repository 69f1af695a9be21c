// Applying a theme to the current document window, the theme panel and the View > Themes submenu.
#include "document/ui/ThemeApply.h"

#include "document/ui/Shell.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "shared/ui/EditedMark.h"
#include "text/Installed.h"
#include "themes/Theme.h"

namespace Theme {

namespace {

// The view takes the theme's appearance (applying only what differs), with undo registration
// suspended, and leaves the changed mark as it was.
void applyToWindow(Window1& window, const ThemeClass& theme) {
    QuimbrelTextView& view = *window.myTextView;
    const bool textHadChanged = view.myTextHasChanged;
    const bool windowMarked = window.isWindowModified();
    view.editing().undoStop(true);
    view.model()->beginEditGroup();
    view.sc = makeNewThemeClassChild(theme);

    view.setAppearance(TextAppearance::of(theme));

    view.myTextHasChanged = textHadChanged;
    EditedMark::set(&window, windowMarked);
    view.editing().undoStop(false);
    view.model()->endEditGroup();
}

} // namespace

bool themePanelIsVisible() {
    return themeServices().themePanelExists() && themeServices().themePanelIsVisible();
}

void SetTheme(const ThemePtr& given, bool toWindow, bool toPanel, bool toMenu) {
    // A colour picked from now on is ignored until the pressed well takes the panel again.
    themeServices().colorPanelRemoveTarget();

    ThemePtr theme = given;
    if (!theme) {
        const ThemePtr base =
            AliveTheme::DefaultThemeClass ? AliveTheme::DefaultThemeClass : makeDefaultThemeClass();
        theme = makeNewThemeClassChild(*base);
    }
    if (toMenu) themeServices().RefrashViewThemeMenu(ThemeID2ArrayIndex(theme->ParentThemeID));

    if (toWindow && Shell::w && Shell::w->myTextView) applyToWindow(*Shell::w, *theme);

    if (toPanel && themePanelIsVisible()) themeServices().themePanelShowTheme(theme);

    if (themeServices().colorPanelIsVisible() && themeServices().themePanelExists())
        themeServices().setPressedColorWellToColorPanel();

    if (!Shell::w) AliveTheme::LastWindowThemeClass = theme;
}

Color* colorOfTarget(ThemeClass& theme, int target) {
    switch (target) {
    case TargetText:
        return &theme.TextColor;
    case TargetBackground:
        return &theme.BackColor;
    case TargetCursor:
        return &theme.InsertionPointColor;
    case TargetSelection:
        return &theme.SelectColor;
    case TargetInvisibles:
        return &theme.InvisiblesColor;
    case TargetTabLines:
        return &theme.TabLinesColor;
    default:
        return nullptr;
    }
}

void SetColor(Color color, int target) {
    if (target < TargetText || target > TargetTabLines) return;

    if (Shell::w && Shell::w->myTextView) {
        QuimbrelTextView& view = *Shell::w->myTextView;
        TextAppearance look = view.appearance();
        switch (target) {
        case TargetText:
            look.myTextColor = color;
            break;
        case TargetBackground:
            look.myBackgraundColor = color;
            break;
        case TargetCursor:
            look.myInsertionPointColor = color;
            break;
        case TargetSelection:
            look.mySelectedColor = color;
            break;
        case TargetInvisibles:
            look.myInvisiblesColor = color;
            break;
        case TargetTabLines:
            look.myTabLinesColor = color; // drawn through the background, as the tab width is
            break;
        }
        view.setAppearance(look);
        view.update();
    }

    // The panel's functions may be called only while the panel itself exists.
    if (!themeServices().themePanelExists()) return;
    const ThemePtr copy = themeServices().themePanelWorkingCopy();
    if (!copy) return;
    *colorOfTarget(*copy, target) = color;
    themeServices().themePanelShowColor(target);
    if (!Shell::w) AliveTheme::LastWindowThemeClass = copy;
}

} // namespace Theme

ThemeServices& themeServices() {
    return Installed<ThemeServices>::get();
}
