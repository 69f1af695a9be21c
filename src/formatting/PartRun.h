// A run of line passes over a large text, one part of it at a time on all cores.
#pragma once

#include "formatting/LinePasses.h"
#include "text/TextEdits.h"

#include <QString>

#include <optional>
#include <vector>

namespace Formatting {

// The passes, one after another, on the text cut just after line feeds into parts of at least
// partUnits() units each (a part ends at the first line feed from there, or at the text's end):
// each part goes through all the passes while it sits in the cache, the parts on all cores, and
// the parts are joined once into the result. The text itself when no pass changed anything.
// Nothing when a pass failed on some part: the caller then runs the rows on the whole text, which
// reports as each row does. Between groups of parts it polls the long work, so a cancel ends it
// with nothing changed.
std::optional<QString> runByParts(const QString& text, const std::vector<LinePass>& passes);

// The same run given as the edits that turn the text into its result, their positions moved by
// `offset`: each part is compared with what it became while both sit in the cache (as a document
// compares a new text with its own), and the whole result is never built. Empty edits: nothing
// changed.
std::optional<TextEdits> editsByParts(const QString& text, const std::vector<LinePass>& passes,
                                      qsizetype offset);

// The least size of a part, in UTF-16 units; tests make it small.
qsizetype partUnits();
void setPartUnits(qsizetype units);

} // namespace Formatting
