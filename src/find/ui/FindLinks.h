// Where the find panel meets the shell and the document windows.
#pragma once

namespace FindPanelLinks {

// Edit > Find and the switch bar's Find: the one find panel (made on first use) shown after giving
// its fields the present invisible-character mapping, its find field's text selected to be typed
// over.
void showFindPanel();

} // namespace FindPanelLinks
