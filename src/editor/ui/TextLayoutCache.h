// Laid-out lines of the text view: each line in bounded pieces, QTextLayouts for the few in view.
#pragma once

#include "editor/ui/PieceXs.h"
#include "editor/ui/RowIndex.h"
#include "editor/ui/RowMeasurer.h"

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class TextModel;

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

// Every line is cut into pieces of at most kPiece units at line-break opportunities (else at
// grapheme boundaries), so that no layout ever holds more than kPiece units: a line of a million
// characters is a few hundred pieces, and an edit in it lays out again only the pieces from the
// edit on. Without wrapping the pieces of a line sit side by side (each knows its x, the sum of the
// widths before it); with wrapping they are stacked paragraphs, each starting a new row, and each
// ends where a row of the whole line starts (the rest of its last row goes to the next piece), so
// that the rows are those the whole line would wrap into. That takes the rows of every piece before
// the one shown, and after an edit those of the pieces behind it until the rows meet the ones of
// before (in text with spaces within a row or two; in a line of one letter repeated, never). So a
// line is split only as far as it is shown or asked for: the rows of the rest are estimated (after
// an edit, from the pieces of before, moved with it) until idle measuring splits it to its end.
// A jump far into a long line (its end, a row of the scroll bar, a place found) does not split all
// that lies before: the line's split part then starts there, at a break opportunity, the rows
// before it estimated, and idle measuring splits the line from its start apart from it until a row
// starts where a piece of it does, taking it from there on as it is. As that changes what a piece's
// index means, `renumberings()` counts it, and a holder of a row finds it again by its offset.
//
// Rows have one height: lines are placed with their baselines at `ascent` in their row, whatever
// fallback fonts they use. So without wrapping the text is lineCount rows high and nothing needs
// measuring; with wrapping each line's rows are estimated from its length until it is laid out,
// and the row index takes the measured count as soon as it is known.
//
// QTextLayouts are kept for at most kCapacity pieces, the least recently used going first.
class TextLayoutCache {
public:
    static constexpr qsizetype kPiece = 4096;
    static constexpr qsizetype kCapacity = 400;

    struct Piece {
        qsizetype start = 0; // in the line
        qsizetype length = 0;
        double x = 0.0;      // without wrapping: left edge, as the line's PieceXs reads it
        double width = -1.0; // measured width (< 0 unknown)
        int rows = -1;       // measured rows (< 0 unknown)
        bool hasTab = false;
        // Wrapped: RowMeasurer::uniformKey of its text, so that an edit before it need not read it.
        std::uint64_t uniform = 0;
        std::unique_ptr<QTextLayout> layout;
        qsizetype end() const { return start + length; }
    };

    explicit TextLayoutCache(const TextModel& model);
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache&) = delete;
    TextLayoutCache& operator=(const TextLayoutCache&) = delete;

    const LayoutConfig& config() const { return config_; }
    bool wraps() const { return config_.wrapWidth > 0; }
    // Drops every layout and estimate and rebuilds the row index for the new geometry.
    void setConfig(const LayoutConfig& config);
    // The whole text was replaced.
    void reset(bool keepRows = false);

    const RowIndex& rowIndex() const { return rows_; }
    // Rows of a piece: measured, else estimated.
    int pieceRows(qsizetype line, int piece);
    int rowsBeforePiece(qsizetype line, int piece);

    // Every piece of the line: splits the whole line.
    int pieceCount(qsizetype line);
    // The last piece of the line, splitting only the end of a long one.
    int lastPiece(qsizetype line);
    // The piece and row holding a row of the line, splitting only around it in a long line.
    LayoutRow rowOfLine(qsizetype line, int rowInLine);
    // Where a row of the line starts (lays its piece out).
    qsizetype rowStart(const LayoutRow& ref);
    // The row holding an offset of the line, without jumping: an offset before the split part of a
    // long line or far after it gives its first or last split row.
    LayoutRow rowNear(qsizetype line, qsizetype offset);
    // Whether showing an offset of the line would jump: -1 before the split part of a long line, 1 far
    // after it, else 0 (shown where it is split).
    int jumpSide(qsizetype line, qsizetype offset) const;
    // How many times pieces changed their indices: a jump into a long line, or measuring meeting
    // the part a jump split.
    qint64 renumberings() const { return renumberings_; }
    // Whether the line has a piece `index`, splitting it only that far.
    bool hasPiece(qsizetype line, int index);
    // `index` clamped to the pieces of the line, splitting it only that far.
    int clampPiece(qsizetype line, int index);
    const Piece& piece(qsizetype line, int index);
    // The piece holding an offset of the line (the last piece for the line's end); far into a long
    // line from what is split, a jump: the line is split from a little before it on.
    int pieceAt(qsizetype line, qsizetype offset);
    // Wrapped, after an edit of the line at `offset`: where its rows become again those of before
    // the edit (the text there moved with it), or -1 when they do not by the first piece of before
    // the edit that lies after it. The row count of the line is brought up to date.
    qsizetype unchangedFrom(qsizetype line, qsizetype offset);
    // Without wrapping: the x of a piece (measures the pieces before it).
    double pieceX(qsizetype line, int index);
    // Without wrapping: the last piece that starts at or before `x`, splitting and measuring the line
    // only as far as that.
    int pieceAtX(qsizetype line, double x);
    // The piece laid out; the pointer stays valid until the next call that lays out or edits.
    QTextLayout* layout(qsizetype line, int index);
    // Steps to the displayed row after or before; false at the end or the start of the text.
    bool nextRow(LayoutRow& ref);
    bool previousRow(LayoutRow& ref);

    // Without wrapping: the widest line measured so far.
    double widestLine() const { return widest_; }

    // Shown inline, not part of the text: an input method's composition at an offset of a line.
    void setPreedit(qsizetype line, qsizetype offset, const QString& text,
                    const QList<QTextLayout::FormatRange>& formats);
    qsizetype preeditLine() const { return preeditLine_; }
    qsizetype preeditOffset() const { return preeditOffset_; }
    qsizetype preeditLength() const { return preeditText_.size(); }

    // Forgets the line entries that hold nothing but a count the row index keeps; call it only while
    // no piece reference is held.
    void prune();

    // True once after the rows or the widest line changed.
    bool takeExtentChanged();

    // Measures unmeasured lines from where the last call stopped, for about `budgetMs`; false once
    // every line is measured. Rows are counted without a layout where RowMeasurer can promise
    // QTextLayout's count, else the piece is laid out. Lines of one piece are copied into a batch
    // that the counting threads count in the background, between calls too, and this thread with
    // them during a call; the rest, and what they cannot count without the font, this thread
    // measures once the batch is done.
    bool measureSome(int budgetMs);
    // The last call found nothing to do but wait for the counting threads: the next may come a
    // little later instead of at once, leaving them the processor.
    bool measuringWaits() const { return waits_; }
    // Pieces counted since the last reset, and how many of them needed a layout.
    qsizetype countedPieces() const { return counted_; }
    qsizetype declinedPieces() const { return declined_; }
    // Pieces cut from lines so far, and the units they held: what a call split on its way.
    qsizetype piecesSplit() const { return piecesSplit_; }
    qsizetype unitsSplit() const { return unitsSplit_; }
    // Without wrapping: the widths of pieces measured so far (with or without a layout).
    qsizetype widthsMeasured() const { return widthsMeasured_; }
    // Some line is split only as far as it was shown (a long line after an edit): idle measuring
    // has it to finish.
    bool hasUnfinishedLines() const;

    // How many pieces all caches of the program have laid out so far: what a change that should
    // only repaint must leave as it was.
    static qint64 layoutsBuilt() { return layoutsBuilt_; }

    // The model's change signals, in their order.
    void linesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);
    void contentsChanged(qsizetype position, qsizetype removed, qsizetype added);

private:
    struct Line {
        std::vector<Piece> pieces; // from `base` on
        // Where the pieces start: 0 but after a jump far into the line. Then idle measuring splits the
        // line from its start into `lead` (rows counted, never laid out) until it meets the pieces.
        qsizetype base = 0;
        std::vector<Piece> lead;
        int leadRows = 0;
        qsizetype length = 0;
        bool complete = false; // the pieces cover the whole line
        // Wrapped, after an edit: the pieces that lay wholly after it, moved with it. Once the
        // pieces split again reach the start of one of them, it and those after it are taken as
        // they were (the rows from a row start on depend on the text from there on only).
        std::vector<Piece> after; // last first; each lies afterShift units later than its start says
        qsizetype afterShift = 0; // the edits since, moved lazily: one sum instead of every piece
        int afterRows = 0;        // the rows of `after`, measured or estimated
        qsizetype afterUnits = 0; // and its units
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
    };
    struct Key {
        qsizetype line;
        int piece;
        bool operator==(const Key&) const = default;
    };

    // The line's entry with at least its first piece.
    Line& entry(qsizetype line);
    static qsizetype splitEnd(const Line& line) {
        return line.pieces.empty() ? line.base : line.pieces.back().end();
    }
    // Where measuring's split of the line from its start (`lead`) ends.
    static qsizetype splitLeadEnd(const Line& line) { return line.lead.empty() ? 0 : line.lead.back().end(); }
    // Split from its start to its end.
    static bool finished(const Line& line) { return line.complete && line.base == 0; }
    // An offset of a long line that a jump splits from a little before it rather than up to it.
    bool isFar(const Line& line, qsizetype offset) const;
    // Splits the line from `newBase` (a break opportunity) on: pieces before it go into `lead` (from
    // the start) or are dropped, those after it are kept as pieces of before.
    void rebase(Line& line, qsizetype lineNo, qsizetype newBase, bool splitFirst = true);
    // Where a jump to `offset` starts splitting: `back` units before it, at a break opportunity.
    qsizetype jumpStart(qsizetype lineNo, qsizetype offset, qsizetype back) const;
    // Idle measuring: one more piece of `lead`, joining the pieces once it meets them.
    void extendLead(Line& line, qsizetype lineNo);
    // The lead becomes the line's pieces from its start, followed by those from `from` on.
    void joinLead(Line& line, qsizetype lineNo, size_t from);
    void setBaseRows(Line& line);
    // A piece cut from `start` on (not yet added to the line): it ends at a break opportunity, wrapped
    // at a row start, at `meet` when a row starts there; at `limit` at the latest when given.
    Piece cut(const Line& line, qsizetype lineNo, qsizetype start, qsizetype meet, qsizetype limit = -1);
    void split(Line& line, qsizetype lineNo, bool all);
    // Splits until the line has `pieces` pieces and one that holds `offset` (or is whole).
    void splitUpTo(Line& line, qsizetype lineNo, size_t pieces, qsizetype offset = -1);
    // Rows of what is not split yet: the pieces of before the edit where they still lie, else an
    // estimate.
    int unsplitRows(const Line& line) const;
    int rowsOf(const Piece& piece) const { return piece.rows >= 0 ? piece.rows : estimateRows(piece.length); }
    // The rows of the first `pieces` pieces.
    int rowsBefore(Line& line, size_t pieces);
    static void forgetRows(Line& line, size_t from) {
        line.prefixKnown = std::min(line.prefixKnown, from + 1);
    }
    // Wrapped, after an edit of the line at `offset` that moved `after` with it: where the text from
    // those pieces to the line's end is of one uniformKey, its rows start where they did whatever
    // the edit moved into them, so the pieces go back where they were, the last taking the change,
    // and the rows split again from the edit meet them there instead of never.
    void keepRowStartsAfter(Line& line, qsizetype lineNo, qsizetype removed, qsizetype added);
    // `after` taken from and added to (the start where the piece lies now), keeping its sums.
    Piece popAfter(Line& line);
    void pushAfter(Line& line, Piece piece);
    // Wrapped: where each row of the text starts, as QTextLayout breaks it at the wrap width.
    std::vector<qsizetype> rowStarts(QStringView text);
    // Wrapped: the end of a piece that runs to `end` at most, at the start of its last row, or at
    // `meet` when a row starts there; sets the piece's rows.
    qsizetype rowAlignedEnd(qsizetype lineNo, Piece& piece, qsizetype end, qsizetype meet = -1);
    // Where a piece from `start` ends: about `size` units on, at a line-break opportunity.
    qsizetype nextBoundary(qsizetype lineNo, qsizetype start, qsizetype length,
                           qsizetype size = kPiece) const;
    // A break opportunity at or a little before `target` of the line.
    qsizetype boundaryAt(qsizetype lineNo, qsizetype target) const;
    // boundaryAt's answer for the window of kLookBack + 1 units of the text from `from` where its
    // units alone decide it (its offset in the window), else -1.
    qsizetype asciiBoundary(qsizetype from) const;
    std::unique_ptr<QTextLayout> build(qsizetype lineNo, Piece& piece, int index);
    // Without wrapping: the tab stops of a piece of `units` units, those of the whole line.
    ShiftedTabs shiftedTabs(double x, qsizetype units) const;
    // Whether the input method's composition is shown in the piece.
    bool holdsPreedit(qsizetype lineNo, const Piece& piece) const;
    // Without wrapping: a piece's width without laying it out, where RowMeasurer can promise the
    // layout's; false when the piece must be laid out for it.
    bool measureWidth(qsizetype lineNo, Piece& piece, double x);
    // The widths of the pieces in [from, to) that are not known, measured on every core where they
    // can be without a layout.
    void measureWidths(Line& line, qsizetype lineNo, size_t from, size_t to);
    // The x of the first `pieces` pieces become known, the widest line growing with them.
    void knowX(Line& line, qsizetype lineNo, size_t pieces);
    // A width before piece `from` changed: the pieces from it on stand elsewhere.
    void movedSideways(Line& line, qsizetype lineNo, size_t from);
    // Without wrapping, after an edit of the line at `offset`: the pieces from `keep` on that lie wholly
    // after it are kept, moved with it, and those between cut anew; false when there are none to keep
    // (the pieces from `keep` on are then dropped).
    bool keepPiecesAfter(Line& line, qsizetype lineNo, size_t keep, qsizetype offset, qsizetype removed,
                         qsizetype added);
    int estimateRows(qsizetype units) const;
    // Estimated rows of the lines asked for, cheapest when asked in order from `first` on.
    std::function<int(qsizetype)> estimatesFrom(qsizetype first) const;
    int countRows(qsizetype lineNo, const Piece& piece);
    struct Batch;
    void startBatch(qsizetype first);
    bool applyBatch(Batch& batch, const QElapsedTimer& timer, int budgetMs);
    void dropBatch();
    // Measures a line, for `budgetMs` at most when it is long; false when it is not done.
    bool measureLine(qsizetype lineNo, const QElapsedTimer& timer, int budgetMs);
    int lineRows(qsizetype lineNo);
    void updateLineRows(qsizetype lineNo);
    void touch(Key key);
    void dropLayout(Key key);

    static qint64 layoutsBuilt_;
    static constexpr qsizetype kEditMargin = 16; // pieces ending this close to an edit are laid out again

    const TextModel& model_;
    LayoutConfig config_;
    RowIndex rows_;
    std::map<qsizetype, Line> lines_;
    std::list<Key> lru_; // most recent first
    double widest_ = 0.0;
    bool extentChanged_ = false;
    qsizetype pendingLine_ = -1; // line edited in place, waiting for contentsChanged
    qsizetype measuredUpTo_ = 0; // idle measuring goes on from here
    // Lines before it edited since it passed them, as ranges [first, end) in order.
    std::vector<std::pair<qsizetype, qsizetype>> remeasure_;
    std::unique_ptr<RowMeasurer> measurer_; // kept while font and tabs stay: its advances stay true
    // Being counted, or counted and not yet all applied, oldest first: while one is still being
    // counted the next is ready, so that the threads go on while this one is busy elsewhere.
    std::deque<std::shared_ptr<Batch>> batches_;
    std::shared_ptr<Batch> spare_; // the last batch, kept for its storage
    qsizetype batchLines_ = 0;     // how many lines the next batch takes: grows batch by batch
    bool waits_ = false;
    QString scratch_; // a piece's text where it is not in one piece of storage
    qsizetype counted_ = 0;
    qsizetype declined_ = 0;
    qsizetype piecesSplit_ = 0;
    qsizetype unitsSplit_ = 0;
    qsizetype widthsMeasured_ = 0;
    qint64 renumberings_ = 0;

    qsizetype preeditLine_ = -1;
    qsizetype preeditOffset_ = 0;
    QString preeditText_;
    QList<QTextLayout::FormatRange> preeditFormats_;
};
