// The row editor's links to the windows that open it.
#include "formatsheets/ui/RowEditorLinks.h"

#include "find/ui/FindGearMenu.h"
#include "find/ui/FindPanel.h"
#include "find/ui/StockPanel.h"
#include "formatpanel/ui/FormatPanel.h"
#include "formatsheets/ui/FormatSheet.h"

namespace RowEditorLinks {

void install() {
    // Each caller has set Shell::fsTargetWin; the sheet is modal within the caller's window.
    FormatPanel::sheets.rowEditor = [](FormatPanel* panel) -> QWidget* { return FormatSheet::showOn(panel); };
    StockPanel::ShowRowEditor = [](StockPanel* panel) -> QWidget* { return FormatSheet::showOn(panel); };
    FindGearMenu::ShowRowEditor = [](FindPanel* panel) -> QWidget* { return FormatSheet::showOn(panel); };
}

} // namespace RowEditorLinks
