// Where the find panel meets the shell and the document windows.
#pragma once

class FindServices;

namespace FindPanelLinks {

// Edit > Find and the switch bar's Find: the one find panel (made on first use) shown after giving
// its fields the present invisible-character mapping, its find field's text selected to be typed
// over. A panel made here takes `services` for its calls upward.
void showFindPanel(FindServices& services);

} // namespace FindPanelLinks
