// The three remembered themes from which new document windows take their theme.
#pragma once

#include "shared/ThemeClass.h"

namespace AliveTheme {

// The built-in default, made at launch.
extern Theme::ThemePtr DefaultThemeClass;
// The theme a window starts from when no document window is current and no last window's theme exists.
extern Theme::ThemePtr RecentThemeClass;
// A child of the theme of the document window that closed last; its values are stored at quit.
extern Theme::ThemePtr LastWindowThemeClass;

} // namespace AliveTheme
