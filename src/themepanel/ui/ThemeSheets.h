// The two sheets the theme panel's gear menu opens, each modal within the panel that opens it.
// Each updates Theme::ALL, the panel's pop-up and Theme.xml itself, and View > Themes through the
// panel's services.
#pragma once

class ThemeServices;

namespace ThemePanelHost {
class Host;
}

namespace ThemeSheets {

// The naming sheet in `mode` (0: save the working copy as a new theme, 1: rename the selected
// saved theme) on `host`.
void showThemeNameSheet(ThemePanelHost::Host& host, ThemeServices& themes, int mode);

// The sheet that manages the list of saved themes, on `host`.
void showThemeManageSheet(ThemePanelHost::Host& host, ThemeServices& themes);

} // namespace ThemeSheets
