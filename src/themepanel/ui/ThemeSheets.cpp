#include "themepanel/ui/ThemeSheets.h"

#include "themepanel/ui/ThemeNameSheet.h"
#include "themepanel/ui/ThemePanelHost.h"

namespace ThemeSheets {

void showThemeNameSheet() {
    ThemePanelHost::Host* host = ThemePanelHost::current();
    if (!host) return;
    auto* sheet = new ThemeNameSheet(host);
    sheet->Event_Open();
    sheet->openSheet();
}

// Filled in by the managing sheet; until then the gear menu's item opens nothing.
void showThemeManageSheet() {}

} // namespace ThemeSheets
