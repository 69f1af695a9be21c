// What the program tells the window manager about its panels and sheets (X11; elsewhere nothing).
#pragma once

class QWidget;

namespace WindowHints {

// Keeps a tool panel above every window of this program, whichever is current, and leaves other
// programs' windows free to cover it. On X11 the panel is made transient for the root window
// within the program's window group ("transient for the group"): window managers such as openbox
// then stack it above all of the group's windows and raise it with any of them. Called before
// each showing of the panel, as the window system reads the relation when the window maps.
// Each panel's relation is its own, so that a sheet on one panel blocks that panel alone. While a
// document window that stays above other windows (a floating one) shows, the panel stays above
// other windows too: the window manager stacks a window of the group only within its own level.
void floatAboveProgramWindows(QWidget* panel);

// Stacks a window that is neither a document nor a panel (the preferences window) among the tool
// panels, above every document window: made transient for the window group as a panel is, so that
// the window manager raises it above the panels when it is activated. Its level stays its own.
// Called before each showing of the window.
void stackWithPanels(QWidget* window);

// Lets the tool panels follow the levels of the document windows: above other windows while a
// floating document window shows, else only above the program's windows. Called when a document
// window's level changed; the hiding or showing again of a floating one is followed on its own.
void followDocumentLevels();

// Asks the window manager for a sheet's frame: no minimize, maximize or close button, and with
// `titleShown` false no title bar either (only a border). Called before each showing of the
// sheet. Window managers that honour the Motif hints (openbox among them) follow it.
void setSheetFrame(QWidget* sheet, bool titleShown);

// Tells the window manager that a window-modal window on a tool panel (a sheet, an alert) is not
// modal, once it is mapped. Window managers such as openbox give the focus of a window to its
// modal transients, and a panel is transient for the whole group: every document window activated
// through the window manager would hand its focus, and the keys typed next, to the sheet. The
// program still blocks the panel itself and sends its activation on to the sheet. Windows on other
// windows are left as they are. Called at each showing of the window.
void leaveTheGroupItsFocus(QWidget* window);

// Tells the window manager that a modal window that is closing (a file dialog, a sheet) is modal
// no more, just before the window the keys go back to is activated: a window manager such as
// openbox would otherwise hand that activation on to the modal window, which then unmaps, and give
// the focus to a document of its choosing. Called while the window still shows.
void leaveModalBeforeClosing(QWidget* window);

// Gives `window` the keyboard focus at once, in order with the requests that follow (the unmapping
// of the window that had it), besides asking the window manager to activate it: the X server would
// otherwise hand the focus of the unmapped window on to the window under the pointer until the
// window manager has done so, and keys typed meanwhile would go there. Only for a window of this
// program taking the focus from another of its windows.
void focusAtOnce(QWidget* window);

} // namespace WindowHints
