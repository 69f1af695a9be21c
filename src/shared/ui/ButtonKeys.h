// Space presses a button only when no Ctrl, Alt or Meta is held with it, in every window; in the
// program's alerts, sheets, dialogs and panels, Return presses the button that has the focus.
#pragma once

namespace ButtonKeys {

// Installs, once, the application-wide filter that keeps Space with Ctrl, Alt or Meta from every
// button (push buttons, check boxes, radio buttons, tool buttons and the program's own buttons):
// Ctrl+Space switches the input method and may be a shortcut, and must never press the focused
// button of a question. The key goes on to the button's parents as if the button had ignored it.
//
// Also installs the filter that gives the program's own dialogs (alerts, sheets, the preferences
// window, the panels) the key habits of a Linux desktop's dialogs: Return and Enter press the button
// that has the focus (a push button, a tool bar's page button, a check box or a radio button), and
// a push button with the focus shows as the default one while it has it; with the
// focus elsewhere the window's own default button (if it has one) shows as such again and takes
// Return, so the ring and the button Return presses are always the same. Qt's own dialogs (the
// file dialogs) do this themselves and are left alone.
// Called at launch once the application object exists.
void install();

} // namespace ButtonKeys
