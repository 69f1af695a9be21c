// A new document window with the find panel shown over it, beeps silenced: what the tests of the
// panel's commands on a document start from. The panel goes with it.
#pragma once

#include "LowerLinksStandIn.h"
#include "app/ui/App.h"
#include "document/ui/Window1.h"
#include "editor/ui/QuimbrelTextView.h"
#include "find/ui/FindPanel.h"
#include "text/Installed.h"

#include <QPointer>

namespace tovtest {

class FindPanelWindow {
public:
    FindPanelWindow() {
        links.beeper = [] {};
        window = App::createNewWindow();
        view = window->myTextView;
        Installed<PanelServices>::get().showFindPanel();
        panel = FindPanel::existing();
    }
    ~FindPanelWindow() { delete panel.data(); }
    FindPanelWindow(const FindPanelWindow&) = delete;
    FindPanelWindow& operator=(const FindPanelWindow&) = delete;

    LowerLinksStandIn links;
    Window1* window = nullptr;
    QuimbrelTextView* view = nullptr;
    QPointer<FindPanel> panel;
};

} // namespace tovtest
