// Where the preferences window meets the shell and the document windows.
#pragma once

namespace PrefsWindowLinks {

// Fills the Preferences command (the window brought to the front on the page it shows) and the
// switch bar's Preferences items (the window on the Open, Save or New page). Called once at
// start-up.
void install();

} // namespace PrefsWindowLinks
