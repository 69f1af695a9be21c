// Where the formatting panel meets the shell and the document windows.
#pragma once

namespace FormatPanelLinks {

// Fills Tools > Formatting Panel, the switch bar's Formatting Panel (both show the one panel, made
// on first use), Tools > Run Formatting (the panel's run) and the set name that the find panel's
// gear menu shows. Called once at start-up.
void install();

} // namespace FormatPanelLinks
