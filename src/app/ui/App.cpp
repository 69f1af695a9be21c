// The application object.
#include "app/ui/App.h"

#include "app/ui/Launcher.h"
#include "document/ui/Window1.h"
#include "shared/FileClass.h"

#include <QAction>
#include <QHash>
#include <QMainWindow>

namespace App {

// A QPointer, so it reads null once the window object is destroyed, even if closeThisWindow is
// never called.
QPointer<Window1> w;
std::shared_ptr<FileClass> fc;
QString versionPCRE;
QString versionPerl;
bool IsPrefsDeleteMode = false;

Window1* createNewWindow() {
    auto* window = new Window1;
    window->show();
    return window;
}

void closeThisWindow(Window1* window) {
    // Only the current window clears it; closing any other window leaves the current one in place.
    if (w == window) w = nullptr;
}

QList<Window1*> documentWindows() { return w ? QList<Window1*>{w.data()} : QList<Window1*>{}; }

QAction* menuAction(const QString& name) {
    // One action per name, made on first request and kept for the run, with no parent; the same
    // name always returns the same action.
    static QHash<QString, QAction*> actions;
    QAction*& action = actions[name];
    if (!action) action = new QAction(name);
    return action;
}

void installMenuBar(QMainWindow*) {}

int run(int argc, char** argv) { return Launcher::run(argc, argv); }

} // namespace App
