// Laid-out lines of the text view: each line in bounded pieces, QTextLayouts for the few in view.
#pragma once

#include "editor/ui/LayoutParts.h"
#include "editor/ui/LinePieces.h"
#include "editor/ui/RowCountBatches.h"
#include "editor/ui/RowIndex.h"

#include <QElapsedTimer>
#include <QList>
#include <QTextLayout>

#include <map>

class TextModel;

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
//
// This class joins the parts that do that work and answers the view: LineSplitter cuts the pieces
// (where PieceBreaks says), LineJump splits around a place far into a long line, LineEdits keeps
// what an edit leaves, PieceMeasurer counts rows and widths without a layout, PieceLayouts lays out
// and keeps the layouts, RowEstimate guesses the rows not measured, and RowCountBatches measures
// the whole text in idle time.
class TextLayoutCache : private RowCountBatches::Lines {
public:
    static constexpr qsizetype kPiece = kPieceUnits;
    static constexpr qsizetype kCapacity = PieceLayouts::kCapacity;

    using Piece = LinePiece;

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
    qint64 renumberings() const { return parts_.jump.renumberings(); }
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
    qsizetype preeditLine() const { return preedit_.line; }
    qsizetype preeditOffset() const { return preedit_.offset; }
    qsizetype preeditLength() const { return preedit_.text.size(); }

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
    bool measuringWaits() const { return batches_.waits(); }
    // Pieces counted since the last reset, and how many of them needed a layout.
    qsizetype countedPieces() const { return parts_.measurer.counted(); }
    qsizetype declinedPieces() const { return parts_.measurer.declined(); }
    // Pieces cut from lines so far, and the units they held: what a call split on its way.
    qsizetype piecesSplit() const { return parts_.splitter.piecesSplit(); }
    qsizetype unitsSplit() const { return parts_.splitter.unitsSplit(); }
    // Without wrapping: the widths of pieces measured so far (with or without a layout).
    qsizetype widthsMeasured() const { return parts_.measurer.widthsMeasured(); }
    // Some line is split only as far as it was shown (a long line after an edit): idle measuring
    // has it to finish.
    bool hasUnfinishedLines() const;

    // How many pieces all caches of the program have laid out so far: what a change that should
    // only repaint must leave as it was.
    static qint64 layoutsBuilt() { return PieceLayouts::built(); }

    // The model's change signals, in their order.
    void linesChanged(qsizetype firstLine, qsizetype removedLines, qsizetype addedLines);
    void contentsChanged(qsizetype position, qsizetype removed, qsizetype added);

private:
    using Line = LinePieces;
    using Key = PieceLayouts::Key;

    // The line's entry with at least its first piece.
    Line& entry(qsizetype line);
    std::unique_ptr<QTextLayout> build(qsizetype lineNo, Piece& piece, int index);
    // Without wrapping: the x of the first `pieces` pieces become known, the widest line growing
    // with them.
    void knowX(Line& line, qsizetype lineNo, size_t pieces);
    // A width before piece `from` changed: the pieces from it on stand elsewhere.
    void movedSideways(Line& line, qsizetype lineNo, size_t from);
    int lineRows(qsizetype lineNo);
    void updateLineRows(qsizetype lineNo);
    void dropLayout(Key key);

    // What idle measuring asks of the lines.
    bool measureLine(qsizetype lineNo, const QElapsedTimer& timer, int budgetMs) override;
    bool measuredHere(qsizetype line) const override;
    qsizetype unfinishedFrom(qsizetype from) const override;
    void counted(qsizetype first, const int* rows, qsizetype count) override;

    const TextModel& model_;
    LayoutConfig config_;
    PieceComposition preedit_;
    RowIndex rows_;
    std::map<qsizetype, Line> lines_;
    LayoutParts parts_{model_, config_, preedit_};
    RowCountBatches batches_{model_, config_, parts_.measurer, *this};
    double widest_ = 0.0;
    bool extentChanged_ = false;
    qsizetype pendingLine_ = -1; // line edited in place, waiting for contentsChanged
};
