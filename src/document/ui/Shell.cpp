// The shell's values shared with the windows, and the interfaces the application installs.
#include "document/ui/Shell.h"

#include "document/ui/Window1.h"
#include "text/Installed.h"

#include <QGuiApplication>

namespace Shell {

QPointer<Window1> w;
QString versionPCRE;
QString versionPerl;
qint64 fsTargetWin = 0;

namespace {

std::function<Qt::KeyboardModifiers()>& modifierReader() {
    static std::function<Qt::KeyboardModifiers()> reader;
    return reader;
}

} // namespace

Qt::KeyboardModifiers keyboardModifiers() {
    if (modifierReader()) return modifierReader()();
    return QGuiApplication::queryKeyboardModifiers();
}

void setModifierReader(std::function<Qt::KeyboardModifiers()> reader) {
    modifierReader() = std::move(reader);
}

} // namespace Shell

ShellServices& shellServices() {
    return Installed<ShellServices>::get();
}

LaunchServices& launchServices() {
    return Installed<LaunchServices>::get();
}

PanelServices& panelServices() {
    return Installed<PanelServices>::get();
}
