// A connection of the program's own to the X display Qt uses, for X code that must not wait on
// Qt's connection.
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

namespace QtXDisplay {

// A new connection to the display Qt opened (its -display option, else $DISPLAY). The caller
// checks it with xcb_connection_has_error and ends it with xcb_disconnect, as any xcb_connect's.
xcb_connection_t* connect();

// The name of the display Qt opened; empty when Qt names none (then $DISPLAY is the one).
QByteArray name();

} // namespace QtXDisplay
