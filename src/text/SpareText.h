// A text buffer that one whole-text step hands on to the next, so that a run of steps over a large
// text writes into memory it has written before.
#pragma once

#include <QString>

// Fresh memory costs a page fault per page on its first write, which on a large text takes longer
// than most of the work done in it. A step that is done with a text it made gives it back here,
// and the next step that builds a text of about that size takes it instead of a new one.
namespace SpareText {

// An empty string with room for at least `units`: the one given back last on this thread when it
// has that room and not more than twice that, else a new one (in huge pages when large, its memory
// taken on all cores at once). Throws MemoryBound::TooLarge when a text of `units` passes the
// bound of a command that runs.
QString take(qsizetype units);
// Keeps a string no longer needed for the next take on this thread. Only a string that nothing
// else shares is kept, and only one: a kept one of less room gives way.
void giveBack(QString&& text);
// Lets the kept string go.
void clear();

} // namespace SpareText
