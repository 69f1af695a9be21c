// Removing invisible and blank characters from both ends of the clipboard's plain text.
#pragma once

class TextServices;

namespace Other {

// Trims C0 and C1 controls, blanks, no-break and typographic spaces, zero-width characters, line
// and paragraph separators, U+2060, U+3000 and U+FEFF from both ends of the clipboard's text and
// writes the result back (also when nothing was trimmed). An empty clipboard is left alone. A search
// that outruns its budget on a huge clipboard is reported to `failures`.
void TrimClipboardText(TextServices& failures);

} // namespace Other
