// Applying a theme to the current document window.
#include "themes/ui/ThemeApply.h"

#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "shared/AliveTheme.h"
#include "text/NSFont.h"
#include "themes/Theme.h"

namespace Theme {

// A null theme changes nothing, not even the last window's theme.
void SetTheme(const ThemePtr& theme, bool toWindow, bool, bool) {
    if (!theme) return;
    // With no current document window, the theme is only kept as the last window's theme, whatever
    // `toWindow` says.
    if (!App::w) {
        AliveTheme::LastWindowThemeClass = theme;
        return;
    }
    QuimbrelTextView* view = App::w->myTextView;
    // A call with `toWindow` false, or a window without a text view, leaves everything as it is.
    if (!toWindow || !view) return;
    // The view holds the result of makeNewThemeClassChild rather than the caller's pointer; each
    // setting below is then handed to the view one by one.
    view->sc = makeNewThemeClassChild(*theme);
    view->setMyFont(NSFont::getNSFont(theme->FontName, theme->FontSize));
    view->setMyLineSpacing(theme->LineSpacing);
    view->setMyTextColor(theme->TextColor);
    view->setMyBackgraundColor(theme->BackColor);
    view->setMyInsertionPointColor(theme->InsertionPointColor);
    view->setMyInvisiblesColor(theme->InvisiblesColor);
    view->setMySelectedColor(theme->SelectColor);
    view->setMyUseSystemColor(theme->SelectColorUseSystem);
    view->setMyInvisiblesFontID(theme->InvisiblesFontID);
    view->setMyShowInvisibles(theme->ShowInvisibles);
    view->setMyTabLinesColor(theme->TabLinesColor);
    view->setMyShowTabLines(theme->ShowTabLines);
    view->setMyTabWidth(theme->TabWidthBase, theme->TabWidthCount);
}

void SetColor(Color, int) {}

} // namespace Theme
