// Applying a theme to a document window, the theme panel and the View > Themes submenu.
#include "document/ui/ThemeApply.h"

#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "shared/ui/EditedMark.h"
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

bool themePanelIsVisible(ThemeServices& services) {
    return services.themePanelExists() && services.themePanelIsVisible();
}

void SetTheme(Window1* window, ThemeServices& services, const ThemePtr& given, bool toWindow, bool toPanel,
              bool toMenu) {
    // A colour picked from now on is ignored until the pressed well takes the panel again.
    services.colorPanelRemoveTarget();

    ThemePtr theme = given;
    if (!theme) {
        const ThemePtr base =
            AliveTheme::DefaultThemeClass ? AliveTheme::DefaultThemeClass : makeDefaultThemeClass();
        theme = makeNewThemeClassChild(*base);
    }
    if (toMenu) services.RefrashViewThemeMenu(ThemeID2ArrayIndex(theme->ParentThemeID));

    if (toWindow && window && window->myTextView) applyToWindow(*window, *theme);

    if (toPanel && themePanelIsVisible(services)) services.themePanelShowTheme(theme);

    if (services.colorPanelIsVisible() && services.themePanelExists())
        services.setPressedColorWellToColorPanel();

    if (!window) AliveTheme::LastWindowThemeClass = theme;
}

Color* colorOfTarget(ThemeClass& theme, int target) {
    if (target < TargetText || target > TargetNone) return nullptr;
    switch (ColorPanelTarget(target)) {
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
    case TargetNone:
        return nullptr;
    }
    return nullptr;
}

void SetColor(Window1* window, ThemeServices& services, Color color, int target) {
    if (target < TargetText || target > TargetTabLines) return;

    if (window && window->myTextView) {
        QuimbrelTextView& view = *window->myTextView;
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
    if (!services.themePanelExists()) return;
    const ThemePtr copy = services.themePanelWorkingCopy();
    if (!copy) return;
    *colorOfTarget(*copy, target) = color;
    services.themePanelShowColor(target);
    if (!window) AliveTheme::LastWindowThemeClass = copy;
}

} // namespace Theme
