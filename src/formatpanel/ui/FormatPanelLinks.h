// Where the formatting panel meets the find panel.
#pragma once

namespace FormatPanelLinks {

// Fills the set name that the find panel's gear menu shows. Called once at start-up.
void install();

} // namespace FormatPanelLinks
