// The one door from the set runner to the built-in conversions: every row kind that is not a
// literal, PCRE or Perl replacement, a checkup row, composition or a nested set.
#pragma once

#include "formatting/Formatting.h"

#include <QString>

namespace Formatting {

// The text after the built-in conversion that `row.kind` names (letter case ignored); the text
// as it was for "Katakana: RepAllWithProp", which has no conversion, and for a kind that is no
// key. When a conversion's character class does not compile (a hand-edited classes file) or its
// search gives up, the conversion leaves the text as it says and puts its first failure ("RegEx
// Error: ", LF and the engine's message) into `regexError` while that is empty; the runner then
// shows it once for the row.
QString runBuiltInRow(const RowClass& row, QString text, QString& regexError);

} // namespace Formatting
