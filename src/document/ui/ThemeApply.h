// Applying a theme to the current document window, the theme panel and the View > Themes
// submenu, and one colour of the shared colour panel to the theme being edited.
#pragma once

#include "shared/ThemeClass.h"
#include "text/forNSColor.h"

#include <functional>

namespace Theme {

// Applies `theme` (never changed; none: a working copy of the default theme) to Shell::w's text
// view when `toWindow`, shows it in the theme panel when `toPanel` and the panel is visible, and
// rebuilds View > Themes when `toMenu`. The view gets a new working copy; undo registration is
// suspended meanwhile and the document's changed mark is kept. Without a current document window
// the theme itself becomes the last window's theme.
void SetTheme(const ThemePtr& theme, bool toWindow, bool toPanel, bool toMenu);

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

// Applies one colour picked in the shared colour panel to Shell::w's text view and to the theme
// panel's working copy; `target` is a ColorPanelTarget (None, or any other value, does nothing).
void SetColor(Color color, int target);

// The colour field of a theme that a target stands for; null for None and unknown targets.
Color* colorOfTarget(ThemeClass& theme, int target);

// What the theme panel lends to SetTheme and SetColor. Its functions are called only while
// Alive::myThemePanel exists; an empty function skips its step.
struct ThemePanelHook {
    // The panel's IsVisible flag.
    std::function<bool()> isVisible;
    // Fills the panel from the theme with its isOpening flag set meanwhile: its working copy
    // becomes a new child of the theme, then the saved-theme pop-up, the colour wells (margin 5),
    // the tab unit, the check boxes, the font info, the spacing and tab labels, the font list and
    // the different mark follow it.
    std::function<void(const ThemePtr& theme)> showTheme;
    // The panel's working copy.
    std::function<ThemePtr()> workingCopy;
    // With isOpening set: the colour well of `target` shows the working copy's colour (margin 5),
    // then the different mark is updated.
    std::function<void(int target)> showColor;
    // Re-targets the shared colour panel to the pressed colour well, if one is pressed.
    std::function<void()> setPressedColorWellToColorPanel;
};
void setThemePanelHook(ThemePanelHook hook);
// The theme panel exists and its own IsVisible flag is set (not its window's visible state).
bool themePanelIsVisible();

// The shared colour panel: RemoveTarget sets its target to None; isVisible is true while it
// exists and is shown.
struct ColorPanelHook {
    std::function<void()> RemoveTarget;
    std::function<bool()> isVisible;
};
void setColorPanelHook(ColorPanelHook hook);

// Rebuilds View > Themes with the saved theme at `index` of Theme::ALL ticked.
void setThemesMenuHook(std::function<void(qint64 index)> refrashViewThemeMenu);

} // namespace Theme
