// Where the formatting engine meets the document windows: a run's result written into a window.
#pragma once

#include <QString>

class Window1;

namespace Formatting {

// Puts a run's result in place of what the run was given: the selection (selectionOnly) or the
// whole text of the window, as one undo step that never joins typing before or after it. A result
// equal to that text changes nothing and adds no undo step; an empty result deletes it.
void SetTextToDocument(Window1* window, const QString& result, bool selectionOnly);

} // namespace Formatting
