// Space presses a button only when no Ctrl, Alt or Meta is held with it, in every window.
#pragma once

namespace ButtonKeys {

// Installs, once, the application-wide filter that keeps Space with Ctrl, Alt or Meta from every
// button (push buttons, check boxes, radio buttons, tool buttons and the program's own buttons):
// Ctrl+Space switches the input method and may be a shortcut, and must never press the focused
// button of a question. The key goes on to the button's parents as if the button had ignored it.
// Called at launch once the application object exists.
void install();

} // namespace ButtonKeys
