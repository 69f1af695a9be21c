// The shell's side of the opening pipeline.
#include "app/ui/AppOpenFileHost.h"

#include "app/ui/App.h"
#include "app/ui/WindowMenu.h"
#include "document/ui/Window1.h"
#include "fileio/TextGuess.h"

#include <QFileInfo>

AppOpenFileHost::AppOpenFileHost() {
    TextGuess::setMonitor(&progress_);
}

AppOpenFileHost::~AppOpenFileHost() {
    // Clears the monitor only while it is still this object's, so a monitor set later stays.
    if (TextGuess::monitor() == &progress_) TextGuess::setMonitor(nullptr);
}

bool AppOpenFileHost::IsOpendThisFile(const QString& file) {
    return App::IsOpendThisFile(file);
}

bool AppOpenFileHost::isOptionKeyDown() {
    return App::keyboardModifiers() & Qt::AltModifier;
}

void AppOpenFileHost::setFc(std::shared_ptr<FileClass> fc) {
    App::fc = std::move(fc);
}

void AppOpenFileHost::OpenFileEnd(OpenedText opened) {
    // A file that no longer exists by the end of the opening gets no window.
    if (!QFileInfo::exists(opened.file)) return;
    // The current window is reused when it exists and reports itself reusable; otherwise a new
    // window is made.
    Window1* window = App::w && App::w->isReusableForOpening() ? App::w.data() : App::createNewWindow();
    window->showOpenedText(std::move(opened));
    forWindowMenu::RefreshWindowMenuTitle();
    // A minimized window is restored before being shown, raised and activated.
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
