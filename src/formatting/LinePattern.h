// Whether a PCRE row's matches stay inside one line and depend on nothing around them, so that
// the row gives the same result on a text cut after its line feeds as on the whole text.
#pragma once

#include <QString>

namespace Formatting {

// True only for a pattern that compiles, never matches an empty text, and is built of literal
// characters other than CR and LF, "." (never a line end with the engine's options), the classes
// \d \w \S \h \N \t, bracket expressions without CR and LF, back references \1 … \9, groups "("
// and "(?:", alternation and quantifiers. Anchors, look-arounds, \b, options, verbs and anything
// else make it false: such a match may see past its line or depend on where the subject starts.
bool staysInsideLines(const QString& pattern, bool caseless);

} // namespace Formatting
