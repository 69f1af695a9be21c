// Where the formatting engine meets the document windows: a run's result written into a window,
// and the switch bar's User Set submenu fed from the sets file.
#pragma once

#include <QString>

class Window1;

namespace Formatting {

// Puts a run's result in place of what the run was given: the selection (selectionOnly) or the
// whole text of the window, as one undo step that never joins typing before or after it. A result
// equal to that text changes nothing and adds no undo step; an empty result deletes it.
void SetTextToDocument(Window1* window, const QString& result, bool selectionOnly);

// Fills the links the document windows call: the launch's reading and writing of
// CharacterClasses.xml, the switch bar's list of sets (Formatting.xml read anew each time) and the
// run of the set chosen there.
// Called once at start-up, before anything is opened.
void install();

} // namespace Formatting
