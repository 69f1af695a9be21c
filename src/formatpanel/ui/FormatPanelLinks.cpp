// The formatting panel's links to the find panel.
#include "formatpanel/ui/FormatPanelLinks.h"

#include "find/ui/FindGearMenu.h"
#include "formatpanel/ui/FormatPanel.h"

namespace FormatPanelLinks {

void install() {
    // The find panel's gear menu names the set the panel shows, hidden or not.
    FindGearMenu::CurrentSetName = [] {
        const FormatPanel* panel = FormatPanel::current();
        return panel ? panel->PopupFormSet->currentText() : QString();
    };
}

} // namespace FormatPanelLinks
