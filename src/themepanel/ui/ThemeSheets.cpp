/*
 * Each function builds its sheet on the given host and services, runs the sheet's Event_Open
 * set-up and only then opens it with openSheet.
 */
#include "themepanel/ui/ThemeSheets.h"

#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanelHost.h"

namespace ThemeSheets {

void showThemeNameSheet(ThemePanelHost::Host& host, ThemeServices& themes, int mode) {
    auto* sheet = new ThemeNameSheet(&host, themes, mode);
    sheet->Event_Open();
    sheet->openSheet();
}

void showThemeManageSheet(ThemePanelHost::Host& host, ThemeServices& themes) {
    auto* sheet = new ThemeManageSheet(&host, themes);
    sheet->Event_Open();
    sheet->openSheet();
}

} // namespace ThemeSheets
