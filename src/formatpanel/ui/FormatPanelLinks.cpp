// The formatting panel's links to the shell and the document windows.
#include "formatpanel/ui/FormatPanelLinks.h"

#include "document/ui/DocumentLinks.h"
#include "document/ui/Shell.h"
#include "formatpanel/ui/FormatPanel.h"

namespace FormatPanelLinks {

void install() {
    Shell::services().showFormatPanel = [] { FormatPanel::showPanel(); };
    DocumentLinks::ShowFormatPanel = [] { FormatPanel::showPanel(); };
    // The shell calls it only while the panel is visible; it checks again, as a shortcut may come
    // after the panel was hidden.
    Shell::services().RunFormattingSet = [] {
        FormatPanel* panel = FormatPanel::current();
        if (panel && panel->isVisible()) panel->RunFormattingSet();
    };
}

} // namespace FormatPanelLinks
