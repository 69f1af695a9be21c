// Counting rows and code points in one pass over the pieces of a text.
#include "document/InfoCounts.h"

namespace InfoCounts {

void Counter::add(QStringView piece) {
    // A low surrogate after a high one ends a pair (a high one never ends one), and an LF after a
    // CR ends the CR's line break: each is decided by the unit before it, whichever piece held it.
    char16_t last = last_;
    for (const QChar c : piece) {
        const char16_t unit = c.unicode();
        if (unit == u'\r') {
            ++breaks_;
            ++crsAndLfs_;
        } else if (unit == u'\n') {
            if (last != u'\r') ++breaks_;
            ++crsAndLfs_;
        } else if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)) {
            ++pairs_;
        }
        last = unit;
    }
    units_ += piece.size();
    last_ = last;
}

Counts count(const Counter& text, const Counter& selectedText) {
    return {text.rows(), text.characters(), text.exceptLineBreaks(), selectedText.characters()};
}

} // namespace InfoCounts
