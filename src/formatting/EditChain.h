// Edit lists one after another: what two lists made in turn give as one list over the first text,
// and the text a list makes, for the rows of a set that give edits instead of a whole new text.
#pragma once

#include "text/TextEdits.h"

#include <QString>
#include <QStringView>

namespace Formatting {

// `first` turns `original` into a text T, and `second` turns T into a third: the one list over
// `original` that turns it into the third. T is never built: what the second list leaves of it is
// read from `original` and from the first list's replacements. Edits of the two lists that touch
// or overlap become one edit.
TextEdits composeEdits(QStringView original, const TextEdits& first, const TextEdits& second);

// The text that the edits make of `text`, built once (in memory a step before gave back, where
// there is some).
QString appliedEdits(const QString& text, const TextEdits& edits);

// The same edits with every position moved by `offset`.
TextEdits movedEdits(TextEdits edits, qsizetype offset);

} // namespace Formatting
