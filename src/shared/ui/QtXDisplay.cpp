// The display's name is asked of Qt's Xlib connection, which knows the -display option.
#include "shared/ui/QtXDisplay.h"

#include <QByteArray>
#include <QGuiApplication>

// Xlib's header defines names (None, Bool, Status) that clash with Qt's: it comes last, for the
// one macro that tells the name of the display Qt's connection was opened with.
#include <X11/Xlib.h>

namespace QtXDisplay {

QByteArray name() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    const char* name = display ? DisplayString(display) : nullptr;
    return name ? QByteArray(name) : QByteArray();
}

xcb_connection_t* connect() {
    // Without a name from Qt, xcb goes to $DISPLAY.
    const QByteArray kept = name();
    return xcb_connect(kept.isEmpty() ? nullptr : kept.constData(), nullptr);
}

} // namespace QtXDisplay
