// Where the formatting panel meets the shell and the document windows.
#pragma once

namespace FormatPanelLinks {

// Fills Tools > Formatting Panel, the switch bar's Formatting Panel (both show the one panel, made
// on first use) and Tools > Run Formatting (the panel's run). Called once at start-up.
void install();

} // namespace FormatPanelLinks
