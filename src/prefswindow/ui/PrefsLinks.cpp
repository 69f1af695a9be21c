// The preferences window's links to the shell and the document windows.
#include "prefswindow/ui/PrefsLinks.h"

#include "document/ui/DocumentLinks.h"
#include "document/ui/Shell.h"
#include "prefswindow/ui/PrefsWindow.h"

namespace PrefsWindowLinks {

namespace {

// The window that exists or a new one, shown, in front and active, with the menu's shortcuts.
PrefsWindow* showWindow() {
    PrefsWindow* window = PrefsWindow::instance();
    // The window has no menu bar of its own: the menu's shortcuts reach it while it is in front.
    Shell::addMenuShortcutsTo(window);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

void install() {
    Shell::services().showPreferences = [] { showWindow(); };
    DocumentLinks::ShowPrefsPage = [](int page, int height) { showWindow()->ChangePage(page, height); };
}

} // namespace PrefsWindowLinks
