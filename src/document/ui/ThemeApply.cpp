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

// The view holds the theme's font when it was given the same name and size: one stand-in drawing
// two names still holds two fonts.
bool isViewFont(const QuimbrelTextView& view, const ThemeClass& theme) {
    return view.hasMyFont() && view.myFontSize() == theme.FontSize && view.myFontName() == theme.FontName;
}

// Sets only what differs (the caret and selection colours always, the tab-line group as a whole),
// with undo registration suspended, and leaves the changed mark as it was.
void applyToWindow(Window1& window, const ThemeClass& theme) {
    QuimbrelTextView& view = *window.myTextView;
    const bool textHadChanged = view.myTextHasChanged;
    const bool windowMarked = window.isWindowModified();
    view.undoStop(true);
    view.beginEditing();
    view.sc = makeNewThemeClassChild(theme);

    const bool tabGroupDue = !isViewFont(view, theme) || view.myBackgraundColor() != theme.BackColor ||
                             view.myTabWidthBase() != theme.TabWidthBase ||
                             view.myTabWidthCount() != theme.TabWidthCount ||
                             view.myTabLinesColor() != theme.TabLinesColor;
    if (tabGroupDue) {
        view.setMyFont(theme.FontName, theme.FontSize);
        view.setMyTabWidthBase(theme.TabWidthBase);
        view.setMyTabWidthCount(theme.TabWidthCount);
        view.setMyTabLinesColor(theme.TabLinesColor);
    }
    if (view.myLineSpacing() != theme.LineSpacing) view.setMyLineSpacing(theme.LineSpacing);
    if (view.myTextColor() != theme.TextColor) view.setMyTextColor(theme.TextColor);
    view.setMyInsertionPointColor(theme.InsertionPointColor);
    if (view.myUseSystemColor() != theme.SelectColorUseSystem)
        view.setMyUseSystemColor(theme.SelectColorUseSystem);
    if (view.myInvisiblesColor() != theme.InvisiblesColor) view.setMyInvisiblesColor(theme.InvisiblesColor);
    if (view.myShowInvisibles() != theme.ShowInvisibles) view.setMyShowInvisibles(theme.ShowInvisibles);
    if (view.myShowTabLines() != theme.ShowTabLines) view.setMyShowTabLines(theme.ShowTabLines);
    if (view.myInvisiblesFontID() != theme.InvisiblesFontID)
        view.setMyInvisiblesFontID(theme.InvisiblesFontID);
    // The background setter applies the tab width and draws the tab lines from what is set now.
    if (tabGroupDue) view.setMyBackgraundColor(theme.BackColor);
    // After myUseSystemColor, which takes effect through this setter.
    view.setMySelectedColor(theme.SelectColor);

    view.myTextHasChanged = textHadChanged;
    EditedMark::set(&window, windowMarked);
    view.undoStop(false);
    view.endEditing();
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
        switch (target) {
        case TargetText:
            view.setMyTextColor(color);
            break;
        case TargetBackground:
            view.setMyBackgraundColor(color);
            break;
        case TargetCursor:
            view.setMyInsertionPointColor(color);
            break;
        case TargetSelection:
            view.setMySelectedColor(color);
            break;
        case TargetInvisibles:
            view.setMyInvisiblesColor(color);
            break;
        case TargetTabLines:
            view.setMyTabLinesColor(color);
            view.setMyBackgraundColor(view.myBackgraundColor()); // redraws the tab lines in it
            break;
        }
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
