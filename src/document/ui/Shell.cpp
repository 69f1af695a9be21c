// The shell's values shared with the windows, and its functions as the shell installed them.
#include "document/ui/Shell.h"

#include "document/ui/Window1.h"
#include "shared/ui/WindowSystemServices.h"

namespace Shell {

QPointer<Window1> w;
QString versionPCRE;
QString versionPerl;
qint64 fsTargetWin = 0;

namespace {

Functions& installed() {
    static Functions functions;
    return functions;
}

} // namespace

Qt::KeyboardModifiers keyboardModifiers() {
    return windowSystem().keyboardModifiers();
}

void install(Functions functions) {
    installed() = std::move(functions);
}

QAction* menuAction(const QString& name) {
    return installed().menuAction ? installed().menuAction(name) : nullptr;
}

QMenu* menu(const QString& name) {
    return installed().menu ? installed().menu(name) : nullptr;
}

void installMenuBar(QMainWindow* window) {
    if (installed().installMenuBar) installed().installMenuBar(window);
}

void addMenuShortcutsTo(QWidget* panel) {
    if (installed().addMenuShortcutsTo) installed().addMenuShortcutsTo(panel);
}

Window1* createNewWindow() {
    return installed().createNewWindow ? installed().createNewWindow() : nullptr;
}

void closeThisWindow(Window1* window) {
    if (installed().closeThisWindow) installed().closeThisWindow(window);
}

void SetOpenRecentMenu(const QString& file) {
    if (installed().SetOpenRecentMenu) installed().SetOpenRecentMenu(file);
}

void ShowCodepointPanel() {
    if (installed().ShowCodepointPanel) installed().ShowCodepointPanel();
}

Services& services() {
    static Services s;
    return s;
}

} // namespace Shell
