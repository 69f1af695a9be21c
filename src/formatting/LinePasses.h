// The rows that work line by line: on a text cut just after line feeds they give, part by part,
// the parts of what they give on the whole text, so a run of them can go over a large text one
// cache-sized part at a time on all cores.
#pragma once

#include "formatting/CharacterClasses.h"
#include "formatting/Formatting.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace Formatting {

// One row's conversion of one part, safe on any thread; `worker` names the thread (below
// Parallel::workerCount's most) for what each thread keeps of its own. False when a search
// reached a limit of the engine on this part.
using LinePass = std::function<bool(const QString& part, std::size_t worker, QString& out)>;

// The row as a line pass with the classes given, or an empty function when it is not known to work
// line by line: MergeDuplicateRows, Perl, checkup, composition and nested sets; a class that can
// match CR or LF or needs its patterns; a literal or PCRE row whose matches may hold a line end,
// be empty or look outside themselves (see staysInsideLines).
LinePass linePassOf(const RowClass& row, const CharClasses& classes);

} // namespace Formatting
