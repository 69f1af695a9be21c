// The counts of the information sheet: rows and characters of the text and of the selection.
#pragma once

#include <QStringView>

namespace InfoCounts {

// Characters are Unicode code points: a surrogate pair counts once (an unpaired surrogate once on
// its own), a combining mark on its own, and CR LF twice. Line breaks are CR LF, CR and LF.
//
// Counts a text given piece by piece, in order, as the document's storage holds it: a CR LF or a
// surrogate pair split between two pieces counts as it does inside one.
class Counter {
public:
    void add(QStringView piece);
    // The rows of the text: its line breaks plus one (1 for an empty text).
    qint64 rows() const { return breaks_ + 1; }
    // The characters of the text, line breaks included.
    qint64 characters() const { return units_ - pairs_; }
    // The characters of the text without its line breaks.
    qint64 exceptLineBreaks() const { return characters() - crsAndLfs_; }

private:
    qint64 units_ = 0;
    qint64 pairs_ = 0;
    qint64 breaks_ = 0;
    qint64 crsAndLfs_ = 0;
    char16_t last_ = 0; // the last unit added
};

struct Counts {
    qint64 rows = 1;
    qint64 characters = 0;
    qint64 exceptLineBreaks = 0;
    qint64 selection = 0;

    bool operator==(const Counts&) const = default;
};

// The four counts of Info: rows, characters and characters without line breaks of the whole text,
// and the characters of the selected text (nothing added when nothing is selected).
Counts count(const Counter& text, const Counter& selectedText);

} // namespace InfoCounts
