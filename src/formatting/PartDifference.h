// The edits between two texts that differ here and there, made for a document's undo to hold
// little: what changed, not the lines around it.
#pragma once

#include "text/TextEdits.h"

#include <QStringView>

namespace Formatting {

// Appends to `edits` the edits that turn `before` into `after`, in before's positions. Past each
// difference the nearest place where the two agree again (four equal units, or the same end) ends
// its edit; where there is none a short way on, the edit takes the rest of the line up to what
// both lines end with.
void addDifference(QStringView before, QStringView after, TextEdits& edits);

} // namespace Formatting
