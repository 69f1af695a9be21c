// The shell's values shared with the windows, and the interfaces the application installs.
#include "document/ui/Shell.h"

#include "document/ui/Window1.h"
#include "shared/ui/WindowSystemServices.h"

namespace Shell {

QPointer<Window1> w;
QString versionPCRE;
QString versionPerl;

Qt::KeyboardModifiers keyboardModifiers() {
    return windowSystem().keyboardModifiers();
}

} // namespace Shell
