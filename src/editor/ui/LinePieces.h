// What the layout cache's parts share: the view's layout settings, a displayed row, and one line
// cut into pieces with what is known of their rows and x.
#pragma once

#include "editor/ui/PieceXs.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// How the view lays out: font, tabs, wrapping and the fixed row geometry.
struct LayoutConfig {
    QFont font;
    double tabDistance = 28.0;
    double wrapWidth = 0.0; // 0: no wrapping
    double rowHeight = 16.0;
    double ascent = 12.0;    // baseline below the top of a row
    double charWidth = 8.0;  // average advance of one unit, for estimates
    bool measureAll = false; // lay out unseen lines in idle time instead of only estimating them
    friend bool operator==(const LayoutConfig&, const LayoutConfig&) = default;
};

// One displayed row: a row of a piece of a line (without wrapping every line is one row of piece 0).
struct LayoutRow {
    qsizetype line;
    int piece;
    int row;
};

// The most units a piece holds: no layout ever holds more.
constexpr qsizetype kPieceUnits = 4096;

// A bounded run of a line, cut at a line-break opportunity (else at a grapheme boundary).
struct LinePiece {
    qsizetype start = 0; // in the line
    qsizetype length = 0;
    double x = 0.0;      // without wrapping: left edge, as the line's PieceXs reads it
    double width = -1.0; // measured width (< 0 unknown)
    int rows = -1;       // measured rows (< 0 unknown)
    bool hasTab = false;
    // Wrapped: its first row is broken where it is full, as the line's row there is. Read alone, a
    // text that starts with a digit and a colon or a full stop breaks after them, where the line
    // does not; a piece starts there only where no row start of the piece before was free of that.
    bool firstRowAnywhere = false;
    // Wrapped: RowMeasurer::uniformKey of its text, so that an edit before it need not read it, nor
    // counting its rows; known where uniformKnown says so (a piece cut by LineSplitter).
    std::uint64_t uniform = 0;
    bool uniformKnown = false;
    std::unique_ptr<QTextLayout> layout;
    qsizetype end() const { return start + length; }
};

// Shown inline, not part of the text: an input method's composition at an offset of a line.
struct PieceComposition {
    qsizetype line = -1;
    qsizetype offset = 0;
    QString text;
    QList<QTextLayout::FormatRange> formats;

    // Whether it is shown in a piece of line `lineNo`, as pieceAt() would find it (without
    // splitting further).
    bool shownIn(qsizetype lineNo, const LinePiece& piece, qsizetype lineLength) const {
        return lineNo == line && offset >= piece.start &&
               (offset < piece.end() || (offset == piece.end() && piece.end() >= lineLength));
    }
};

// One line of the text as far as it is split into pieces.
struct LinePieces {
    std::vector<LinePiece> pieces; // from `base` on
    // Where the pieces start: 0 but after a jump far into the line. Then idle measuring splits the
    // line from its start into `lead` (rows counted, never laid out) until it meets the pieces.
    qsizetype base = 0;
    std::vector<LinePiece> lead;
    int leadRows = 0;
    qsizetype length = 0;
    bool complete = false; // the pieces cover the whole line
    // Wrapped, after an edit: the pieces that lay wholly after it, moved with it. Once the
    // pieces split again reach the start of one of them, it and those after it are taken as
    // they were (the rows from a row start on depend on the text from there on only).
    std::vector<LinePiece> after; // last first; each lies afterShift units later than its start says
    qsizetype afterShift = 0;     // the edits since, moved lazily: one sum instead of every piece
    int afterRows = 0;            // the rows of `after`, measured or estimated
    qsizetype afterUnits = 0;     // and its units
    // Rows before each piece, known for the first prefixKnown entries (the first holds the rows
    // before `base`, measured in `lead` and estimated after it): summing
    // thousands of pieces for every row placed in a long line took most of a keystroke.
    std::vector<int> prefix{0};
    size_t prefixKnown = 1;
    // Without wrapping: which x are known; an edit or a width that changes moves those after it
    // by one amount, taken up once the x before them is known again.
    PieceXs xs;
    // Where it was last edited: the pieces around it are split small, so that each keystroke
    // lays out a little text.
    qsizetype edited = -1;
    // Where the pieces split again since the last edit first met those of before it: from there
    // on the rows are those of before; -1 until they meet.
    qsizetype met = -1;
    // The last edit left the pieces after it where they were, its text moving through their rows
    // (keepRowStartsAfter): the rows from `met` on start where they did but show other text.
    bool rowStartsKept = false;

    // Where the split part ends.
    qsizetype splitEnd() const { return pieces.empty() ? base : pieces.back().end(); }
    // Where measuring's split of the line from its start (`lead`) ends.
    qsizetype leadEnd() const { return lead.empty() ? 0 : lead.back().end(); }
    // Split from its start to its end.
    bool finished() const { return complete && base == 0; }
    // Where the first of the pieces of before lies now.
    qsizetype firstAfter() const { return after.back().start + afterShift; }
    // The rows before the pieces from `from` on are to be summed again.
    void forgetRows(size_t from) { prefixKnown = std::min(prefixKnown, from + 1); }
};
