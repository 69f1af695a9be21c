// Counting rows and code points in one pass over the text.
#include "document/InfoCounts.h"

namespace InfoCounts {

qint64 countRows(QStringView text) {
    qint64 rows = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'\n') {
            ++rows;
        } else if (text[i] == u'\r') {
            ++rows;
            if (i + 1 < n && text[i + 1] == u'\n') ++i;
        }
    }
    return rows;
}

qint64 countCharacters(QStringView text) {
    qint64 count = text.size();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --count; // the pair is one code point
            ++i;
        }
    }
    return count;
}

qint64 countExceptLineBreaks(QStringView text) {
    qint64 breaks = 0;
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n') ++breaks;
    return countCharacters(text) - breaks;
}

Counts count(QStringView text, QStringView selectedText) {
    return {countRows(text), countCharacters(text), countExceptLineBreaks(text),
            countCharacters(selectedText)};
}

} // namespace InfoCounts
