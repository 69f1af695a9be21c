// Where the find panel meets the shell and the document windows.
#pragma once

namespace FindPanelLinks {

// Fills Edit > Find and the switch bar's Find: both show the one find panel (made on first use)
// after giving its fields the present invisible-character mapping. Called once at start-up.
void install();

} // namespace FindPanelLinks
