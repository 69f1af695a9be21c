// Where the row editor meets the windows that open it: the formatting panel, the stock window and
// the find panel's gear menu.
#pragma once

namespace RowEditorLinks {

// Lets the formatting panel's kind menu and Ctrl+double-click, the stock window's double-click and
// the find panel's "Add to …" and "Save To Stock" open the row editor. Called once at start-up.
void install();

} // namespace RowEditorLinks
