// The checkup items' links to the shell and the document windows.
#include "checkup/ui/CheckupLinks.h"

#include "checkup/Checkup.h"
#include "checkup/ui/CheckupPanel.h"
#include "checkup/ui/CodepointPanel.h"
#include "document/ui/DocumentLinks.h"
#include "document/ui/Shell.h"
#include "document/ui/Window1.h"

namespace Checkup {

void install() {
    Shell::services().ReadCheckupXML = [] { return ReadCheckupXML(); };
    Shell::services().SaveCheckupXML = [] { SaveCheckupXML(); };
    DocumentLinks::CheckupCommon = [](const QString& text) { return CheckupCommon(text); };

    // The panel: shown from the Tools menu, the switch bar and a formatting set's checkup row
    // without a run; the opening's alert shows it and runs it.
    Shell::services().showCheckupPanel = [] { CheckupPanel::showPanel(); };
    DocumentLinks::ShowCheckupPanel = [] { CheckupPanel::showPanel(); };
    DocumentLinks::ShowCheckupPanelAndStart = [] { CheckupPanel::showPanel()->CheckupStart(); };
    Shell::services().forgetCheckupTarget = [](Window1* window) {
        CheckupPanel* panel = CheckupPanel::current();
        if (panel && window && panel->TargetWin == window) panel->Initialize();
    };
    Shell::services().showCodepointPanel = &CodepointPanel::showFilled;
    DocumentLinks::ShowCodepointPanel = &Shell::ShowCodepointPanel;
}

} // namespace Checkup
