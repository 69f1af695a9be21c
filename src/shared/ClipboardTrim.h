// Removing invisible and blank characters from both ends of a text: what Trim Clipboard Text does to
// the clipboard's text.
#pragma once

#include <QChar>
#include <QString>

class TextServices;

namespace Other {

// `text` without the C0 and C1 controls, blanks, no-break and typographic spaces, zero-width
// characters, line and paragraph separators, U+2060, U+3000 and U+FEFF at both of its ends. Inside
// a MemoryBound::Scope what it builds is bounded (TooLarge past it). A search that outruns its
// budget on a huge text is reported to `failures`, and that end is left as it was.
QString TrimmedText(const QString& text, TextServices& failures);
// Whether `unit` is one of those characters (none of them is outside the BMP): for a text trimmed
// where it lies, without a copy to search.
bool isTrimmed(QChar unit);

} // namespace Other
