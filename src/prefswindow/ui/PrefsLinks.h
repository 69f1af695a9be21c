// Where the preferences window meets the shell and the document windows.
#pragma once

class PrefsWindow;

namespace PrefsWindowLinks {

// Preferences... and the switch bar's Preferences items: the window that exists or a new one,
// shown, in front and active, with the menu bar's shortcuts (it has no menu bar of its own).
PrefsWindow* showWindow();

} // namespace PrefsWindowLinks
