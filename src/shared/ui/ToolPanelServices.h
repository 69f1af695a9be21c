// What the floating tool panels ask of the application shell: whether the program is quitting
// (the close box then closes a panel for real instead of hiding it), the menu bar's shortcuts for
// a panel being made, and the shared menu bar a panel shows while no document window is open. The
// application answers them (see app/ui/AppLinks.h), installed at launch.
#pragma once

#include "text/Installed.h"

class QMenuBar;
class QWidget;

class ToolPanelServices {
public:
    virtual ~ToolPanelServices() = default;

    virtual bool isQuitting() = 0;
    // Called on every panel as it is made.
    virtual void addMenuShortcutsToPanel(QWidget* panel) = 0;
    // A menu bar showing the shared menus, for `panel`.
    virtual QMenuBar* makePanelMenuBar(QWidget* panel) = 0;
};

inline ToolPanelServices& toolPanelServices() {
    return Installed<ToolPanelServices>::get();
}
