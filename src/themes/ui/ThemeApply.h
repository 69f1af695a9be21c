// Applying a theme to the current document window (and, once they exist, the theme panel and the
// View > Themes submenu).
#pragma once

#include "text/forNSColor.h"
#include "themes/ThemeClass.h"

namespace Theme {

// Applies `theme` (never changed) to App::w when `toWindow`, shows it in the theme panel when
// `toPanel` and the panel is visible, and rebuilds View > Themes when `toMenu`. Without a current
// document window the theme becomes the last window's theme.
void SetTheme(const ThemePtr& theme, bool toWindow, bool toPanel, bool toMenu);

// Applies one colour of the shared colour panel to the theme being edited; `target` is a
// ColorPanel target (0 Text, 1 Background, 2 Cursor, 3 Selection, 4 Invisibles, 5 TabLines).
void SetColor(Color color, int target);

} // namespace Theme
