// Applying a theme to a document window, the theme panel and the View > Themes submenu.
#include "document/ui/ThemeApply.h"

#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "shared/ui/EditedMark.h"
#include "themes/Theme.h"

namespace Theme {

namespace {

// The view holds the theme's font when it was given the same name and size: one stand-in drawing
// two names still holds two fonts.
bool isViewFont(const TextViewAppearance& look, const ThemeClass& theme) {
    return look.hasMyFont() && look.myFontSize() == theme.FontSize && look.myFontName() == theme.FontName;
}

// Sets only what differs (the caret and selection colours always, the tab-line group as a whole),
// with undo registration suspended, and leaves the changed mark as it was.
void applyToWindow(Window1& window, const ThemeClass& theme) {
    QuimbrelTextView& view = *window.myTextView;
    const bool textHadChanged = view.myTextHasChanged;
    const bool windowMarked = window.isWindowModified();
    view.editing().undoStop(true);
    view.model()->beginEditGroup();
    view.sc = makeNewThemeClassChild(theme);

    TextViewAppearance& look = view.appearance();
    const bool tabGroupDue = !isViewFont(look, theme) || look.myBackgraundColor() != theme.BackColor ||
                             look.myTabWidthBase() != theme.TabWidthBase ||
                             look.myTabWidthCount() != theme.TabWidthCount ||
                             look.myTabLinesColor() != theme.TabLinesColor;
    if (tabGroupDue) {
        look.setMyFont(theme.FontName, theme.FontSize);
        look.setMyTabWidthBase(theme.TabWidthBase);
        look.setMyTabWidthCount(theme.TabWidthCount);
        look.setMyTabLinesColor(theme.TabLinesColor);
    }
    if (look.myLineSpacing() != theme.LineSpacing) look.setMyLineSpacing(theme.LineSpacing);
    if (look.myTextColor() != theme.TextColor) look.setMyTextColor(theme.TextColor);
    look.setMyInsertionPointColor(theme.InsertionPointColor);
    if (look.myUseSystemColor() != theme.SelectColorUseSystem)
        look.setMyUseSystemColor(theme.SelectColorUseSystem);
    if (look.myInvisiblesColor() != theme.InvisiblesColor) look.setMyInvisiblesColor(theme.InvisiblesColor);
    if (look.myShowInvisibles() != theme.ShowInvisibles) look.setMyShowInvisibles(theme.ShowInvisibles);
    if (look.myShowTabLines() != theme.ShowTabLines) look.setMyShowTabLines(theme.ShowTabLines);
    if (look.myInvisiblesFontID() != theme.InvisiblesFontID)
        look.setMyInvisiblesFontID(theme.InvisiblesFontID);
    // The background setter applies the tab width and draws the tab lines from what is set now.
    if (tabGroupDue) look.setMyBackgraundColor(theme.BackColor);
    // After myUseSystemColor, which takes effect through this setter.
    look.setMySelectedColor(theme.SelectColor);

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

void SetColor(Window1* window, ThemeServices& services, Color color, int target) {
    if (target < TargetText || target > TargetTabLines) return;

    if (window && window->myTextView) {
        QuimbrelTextView& view = *window->myTextView;
        TextViewAppearance& look = view.appearance();
        switch (target) {
        case TargetText:
            look.setMyTextColor(color);
            break;
        case TargetBackground:
            look.setMyBackgraundColor(color);
            break;
        case TargetCursor:
            look.setMyInsertionPointColor(color);
            break;
        case TargetSelection:
            look.setMySelectedColor(color);
            break;
        case TargetInvisibles:
            look.setMyInvisiblesColor(color);
            break;
        case TargetTabLines:
            look.setMyTabLinesColor(color);
            look.setMyBackgraundColor(look.myBackgraundColor()); // redraws the tab lines in it
            break;
        }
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
