// Where the formatting engine meets the document windows: a run's result written into a window,
// and the switch bar's User Set submenu fed from the sets file.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringList>

#include <optional>

class FormattingServices;
class Window1;

namespace Other {
class AlertSink;
}

namespace Formatting {

// Puts a run's result in place of what the run was given: the selection (selectionOnly) or the
// whole text of the window, as one undo step that never joins typing before or after it. A result
// equal to that text changes nothing and adds no undo step; an empty result deletes it.
void SetTextToDocument(Window1* window, const QString& result, bool selectionOnly);

// The switch bar's list of sets: Formatting.xml read anew (a failure shown through `sink`), the
// sets' names in list order ("-" for a separator); the positions are those the two runs below take
// until the next reading.
QStringList ReadFormattingSetNames(Other::AlertSink& sink);
// The text after the rows of the set at `index` of the last reading (the text as it is for an
// index outside it), a checkup row calling through `services`, and the same as edits whose
// positions are moved by `offset`.
QString runUserSetAt(FormattingServices& services, qsizetype index, const QString& text);
std::optional<TextEdits> runUserSetEditsAt(FormattingServices& services, qsizetype index, const QString& text,
                                           qsizetype offset);

} // namespace Formatting
