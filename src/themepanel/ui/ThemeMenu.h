// View > Themes: the saved themes under the theme panel's command, rebuilt whole whenever the
// saved themes or the theme in use change.
#pragma once

#include "shared/ThemeClass.h"

#include <QtGlobal>

#include <functional>

class ShellServices;

namespace ThemeMenu {

// Removes every item of the submenu (the shell's "ViewTheme") after its two fixed ones (the
// panel's command and the separator), the last first.
void DeleteAllViewThemeMenu(ShellServices& shell);

// Rebuilds the theme items from Theme::ALL and ticks the one at `index` (none when it is out of
// range or a separator). An empty list gives one disabled "No Theme" item. The first nine themes
// get Ctrl+Alt+Shift+1 to 9; separators take no number. Choosing an item gives its saved theme to
// `choose`, which its maker fills with what the choice applies.
void RefrashViewThemeMenu(ShellServices& shell, qint64 index,
                          const std::function<void(const Theme::ThemePtr& theme)>& choose);

} // namespace ThemeMenu
