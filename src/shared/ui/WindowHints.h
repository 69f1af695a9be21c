// What the program tells the window manager about its panels and sheets (X11; elsewhere nothing).
#pragma once

class QWidget;

namespace WindowHints {

// Keeps a tool panel above every window of this program, whichever is current, and leaves other
// programs' windows free to cover it. On X11 the panel is made transient for the root window
// within the program's window group ("transient for the group"): window managers such as openbox
// then stack it above all of the group's windows and raise it with any of them. Called before
// each showing of the panel, as the window system reads the relation when the window maps.
void floatAboveProgramWindows(QWidget* panel);

// Asks the window manager for a sheet's frame: no minimize, maximize or close button, and with
// `titleShown` false no title bar either (only a border). Called before each showing of the
// sheet. Window managers that honour the Motif hints (openbox among them) follow it.
void setSheetFrame(QWidget* sheet, bool titleShown);

} // namespace WindowHints
