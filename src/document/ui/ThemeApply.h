// Applying a theme to a document window, the theme panel and the View > Themes submenu, and one
// colour of the shared colour panel to the theme being edited; the interface through which this
// reaches those panels and that submenu above it.
#pragma once

#include "shared/ThemeClass.h"
#include "text/forNSColor.h"

class ThemeServices;
class Window1;

namespace Other {
class AlertSink;
}

// Each function reaches the theme panel, the colour panel and View > Themes through the
// `services` it is given: a document window's own (Window1::services().themes) when the call is
// the window's, the caller's own otherwise.
namespace Theme {

// Applies `theme` (never changed; none: a working copy of the default theme) to `window`'s text
// view when `toWindow`, shows it in the theme panel when `toPanel` and the panel is visible, and
// rebuilds View > Themes when `toMenu`. The view gets a new working copy; undo registration is
// suspended meanwhile and the document's changed mark is kept. Without a window (no document
// window is current) the theme itself becomes the last window's theme.
void SetTheme(Window1* window, ThemeServices& services, const ThemePtr& theme, bool toWindow, bool toPanel,
              bool toMenu);

// The shared colour panel's targets.
enum ColorPanelTarget : int {
    TargetText = 0,
    TargetBackground = 1,
    TargetCursor = 2,
    TargetSelection = 3,
    TargetInvisibles = 4,
    TargetTabLines = 5,
    TargetNone = 6,
};

// Applies one colour picked in the shared colour panel to `window`'s text view (none: no document
// window is current) and to the theme panel's working copy; `target` is a ColorPanelTarget (None,
// or any other value, does nothing).
void SetColor(Window1* window, ThemeServices& services, Color color, int target);

// The colour field of a theme that a target stands for; null for None and unknown targets.
Color* colorOfTarget(ThemeClass& theme, int target);

// The theme panel exists and its own IsVisible flag is set (not its window's visible state).
bool themePanelIsVisible(ThemeServices& services);

} // namespace Theme

// What SetTheme and SetColor ask of the theme panel, the shared colour panel and View > Themes above
// them, and the sink that shows the alerts of the theme panel and its sheets. The application
// implements it and installs it at launch (see text/Installed.h) for its own use; a document window
// and the theme panel are given it by their makers. The theme panel's functions are called only
// while themePanelExists().
class ThemeServices {
public:
    // Whether the theme panel exists, shown or hidden.
    virtual bool themePanelExists() = 0;
    // The theme panel's IsVisible flag.
    virtual bool themePanelIsVisible() = 0;
    // Fills the theme panel from the theme with its isOpening flag set meanwhile: its working copy
    // becomes a new child of the theme, then the saved-theme pop-up, the colour wells (margin 5),
    // the tab unit, the check boxes, the font info, the spacing and tab labels, the font list and
    // the different mark follow it.
    virtual void themePanelShowTheme(const Theme::ThemePtr& theme) = 0;
    // The theme panel's working copy.
    virtual Theme::ThemePtr themePanelWorkingCopy() = 0;
    // With isOpening set: the theme panel's colour well of `target` shows the working copy's colour
    // (margin 5), then the different mark is updated.
    virtual void themePanelShowColor(int target) = 0;
    // Re-targets the shared colour panel to the theme panel's pressed colour well, if one is pressed.
    virtual void setPressedColorWellToColorPanel() = 0;
    // The shared colour panel: its target becomes None; visible while it exists and is shown.
    virtual void colorPanelRemoveTarget() = 0;
    virtual bool colorPanelIsVisible() = 0;
    // Rebuilds View > Themes with the saved theme at `index` of Theme::ALL ticked.
    virtual void RefrashViewThemeMenu(qint64 index) = 0;

    // The sink that shows the alerts of the theme panel and its sheets (the theme files' reads and
    // writes).
    virtual Other::AlertSink& alertSink() = 0;

protected:
    ~ThemeServices() = default;
};
