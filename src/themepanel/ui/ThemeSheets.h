// The two sheets the theme panel's gear menu opens, each modal within the panel
// (ThemePanelHost::current()). Each updates Theme::ALL, the panel's pop-up and Theme.xml itself.
#pragma once

namespace ThemeSheets {

// The naming sheet in `mode` (0: save the working copy as a new theme, 1: rename the selected
// saved theme).
void showThemeNameSheet(int mode);

// The sheet that manages the list of saved themes.
void showThemeManageSheet();

} // namespace ThemeSheets
