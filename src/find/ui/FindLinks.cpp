// The find panel as the shell and the document windows show it.
#include "find/ui/FindLinks.h"

#include "controls/ui/TextAreaFind.h"
#include "editor/ui/InvisiblesLayoutManager.h"
#include "find/ui/FindPanel.h"

namespace FindPanelLinks {

void showFindPanel(FindServices& services) {
    FindPanel* panel = FindPanel::instance(services);
    for (TextAreaFind* field : {panel->findTextArea, panel->replaceTextArea}) {
        Invisible::setInvisiblesMapping(*field->myLayoutManager);
        field->update();
    }
    ToolPanel::bringToFront(panel);
    // The keys typed next go to the find field, whose text is selected to be typed over.
    panel->findTextArea->selectAll();
    panel->findTextArea->setFocus(Qt::OtherFocusReason);
}

} // namespace FindPanelLinks
