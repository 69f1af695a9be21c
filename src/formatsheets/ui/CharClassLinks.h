// Where the character class sheet meets the formatting panel.
#pragma once

namespace CharClassLinks {

// Gives the formatting panel's "Character Class..." item its sheet: shown modal on the panel, which
// recomputes its unsaved-changes mark once the sheet has closed. Called once at start-up.
void install();

} // namespace CharClassLinks
