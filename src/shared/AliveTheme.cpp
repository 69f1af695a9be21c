// Storage of the remembered themes.
#include "shared/AliveTheme.h"

namespace AliveTheme {
Theme::ThemePtr DefaultThemeClass;
Theme::ThemePtr RecentThemeClass;
Theme::ThemePtr LastWindowThemeClass;
} // namespace AliveTheme
