// A regular expression's search over a text held in pieces of storage (a document's chunks), read
// where it lies, a window at a time, so that the whole text is never joined into one copy. It finds
// what PcreRegex::exec finds in the joined text.
#pragma once

#include "text/PcreRegex.h"
#include "text/PieceFind.h"

namespace PieceRegex {

// The first match at or after `start`, as PcreRegex::exec finds it in the joined text (no match
// options). On Match, `matchStart` and `matchEnd` hold group 0 in the text's positions.
//
// The search goes a window at a time: where a stretch of the text lies in one block of storage
// (most of a text loaded and then edited in a few places), the window is that storage itself;
// only around the places where blocks meet is a window copied, of about a hundred thousand units.
// Each window holds the text that the pattern's look-behinds read before its first start position;
// an attempt that reaches a window's end (PCRE2's hard partial matching tells it) is made again in
// a larger window. A pattern that cannot be searched so (PcreRegex::searchesInWindows) is searched
// in one copy of the whole text, which goes when the search ends. Lone surrogates are matched as
// U+FFFD, as in PcreSubject.
PcreRegex::Result first(PcreRegex& re, const PieceFind::Pieces& text, qsizetype start, PcreBudget& budget,
                        qsizetype& matchStart, qsizetype& matchEnd);

// What the searches on this thread copied, for tests: the units copied into windows, and the
// largest window copied.
struct Copied {
    qint64 units = 0;
    qsizetype largest = 0;
};
Copied copiedOnThisThread();
void resetCopiedOnThisThread();

} // namespace PieceRegex
