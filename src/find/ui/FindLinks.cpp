// The find panel's links to the shell and the document windows.
#include "find/ui/FindLinks.h"

#include "controls/ui/TextAreaFind.h"
#include "document/ui/DocumentLinks.h"
#include "document/ui/Shell.h"
#include "editor/ui/InvisiblesLayoutManager.h"
#include "find/ui/FindPanel.h"

namespace FindPanelLinks {
namespace {

void showFindPanel() {
    FindPanel* panel = FindPanel::instance();
    for (TextAreaFind* field : {panel->findTextArea, panel->replaceTextArea}) {
        Invisible::setInvisiblesMapping(*field->myLayoutManager);
        field->update();
    }
    ToolPanel::bringToFront(panel);
    // The keys typed next go to the find field, whose text is selected to be typed over.
    panel->findTextArea->selectAll();
    panel->findTextArea->setFocus(Qt::OtherFocusReason);
}

} // namespace

void install() {
    Shell::services().showFindPanel = showFindPanel;
    DocumentLinks::ShowFindPanel = showFindPanel;
}

} // namespace FindPanelLinks
