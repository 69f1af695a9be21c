// Where the preferences window meets the shell and the document windows.
#pragma once

class PrefsWindow;
class ShellServices;

namespace PrefsWindowLinks {

// Preferences... and the switch bar's Preferences items: the window that exists or a new one,
// shown, in front and active, with the menu bar's shortcuts that `shell` gives (it has no menu bar
// of its own); a new window shows its alerts through the alertSink() of `shell`.
PrefsWindow* showWindow(ShellServices& shell);

} // namespace PrefsWindowLinks
