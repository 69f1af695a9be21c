// The counts of the information sheet: rows and characters of the text and of the selection.
#pragma once

#include <QStringView>

namespace InfoCounts {

// Characters are Unicode code points: a surrogate pair counts once (an unpaired surrogate once on
// its own), a combining mark on its own, and CR LF twice. Line breaks are CR LF, CR and LF.

// The rows of the text: its line breaks plus one (1 for an empty text).
qint64 countRows(QStringView text);
// The characters of the text, line breaks included.
qint64 countCharacters(QStringView text);
// The characters of the text without its line breaks.
qint64 countExceptLineBreaks(QStringView text);

struct Counts {
    qint64 rows = 1;
    qint64 characters = 0;
    qint64 exceptLineBreaks = 0;
    qint64 selection = 0;

    bool operator==(const Counts&) const = default;
};

// The four counts of Info: rows, characters and characters without line breaks of the whole text,
// and the characters of the selected text (empty when nothing is selected).
Counts count(QStringView text, QStringView selectedText);

} // namespace InfoCounts
