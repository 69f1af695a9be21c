#include "themepanel/ui/ThemeSheets.h"

namespace ThemeSheets {

// Filled in by the sheets themselves; until then the gear menu's items open nothing.
void showThemeNameSheet() {}

void showThemeManageSheet() {}

} // namespace ThemeSheets
