// The preferences window as the shell and the document windows show it.
#include "prefswindow/ui/PrefsLinks.h"

#include "document/ui/Shell.h"
#include "prefswindow/ui/PrefsWindow.h"

namespace PrefsWindowLinks {

PrefsWindow* showWindow(ShellServices& shell) {
    PrefsWindow* window = PrefsWindow::instance(shell);
    // The window has no menu bar of its own: the menu's shortcuts reach it while it is in front.
    shell.addMenuShortcutsTo(window);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace PrefsWindowLinks
