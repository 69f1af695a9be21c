// The checkup items' links to the shell and the document windows.
#include "checkup/ui/CheckupLinks.h"

#include "app/ui/App.h"
#include "checkup/Checkup.h"
#include "checkup/ui/CodepointPanel.h"
#include "document/ui/DocumentLinks.h"

namespace Checkup {

void install() {
    App::services().ReadCheckupXML = [] { return ReadCheckupXML(); };
    App::services().SaveCheckupXML = [] { SaveCheckupXML(); };
    DocumentLinks::CheckupCommon = [](const QString& text) { return CheckupCommon(text); };
    App::services().showCodepointPanel = &CodepointPanel::showFilled;
    DocumentLinks::ShowCodepointPanel = &App::ShowCodepointPanel;
}

} // namespace Checkup
