// View > Themes: the saved themes under the theme panel's command, rebuilt whole whenever the
// saved themes or the theme in use change.
#pragma once

#include <QtGlobal>

namespace ThemeMenu {

// Removes every item of the submenu after its two fixed ones (the panel's command and the
// separator), the last first.
void DeleteAllViewThemeMenu();

// Rebuilds the theme items from Theme::ALL and ticks the one at `index` (none when it is out of
// range or a separator). An empty list gives one disabled "No Theme" item. The first nine themes
// get Ctrl+Alt+Shift+1 to 9; separators take no number.
void RefrashViewThemeMenu(qint64 index);

} // namespace ThemeMenu
