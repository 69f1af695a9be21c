#include "themepanel/ui/ThemeSheets.h"

#include "themepanel/ui/ThemeManageSheet.h"
#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanelHost.h"

namespace ThemeSheets {

void showThemeNameSheet(int mode) {
    ThemePanelHost::Host* host = ThemePanelHost::current();
    if (!host) return;
    auto* sheet = new ThemeNameSheet(host, mode);
    sheet->Event_Open();
    sheet->openSheet();
}

void showThemeManageSheet() {
    ThemePanelHost::Host* host = ThemePanelHost::current();
    if (!host) return;
    auto* sheet = new ThemeManageSheet(host);
    sheet->Event_Open();
    sheet->openSheet();
}

} // namespace ThemeSheets
