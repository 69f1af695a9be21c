// Idle measuring of the wrapped rows of every line: lines of one piece copied into batches that
// threads count in the background, the rest measured on this thread.
#pragma once

#include "editor/ui/LinePieces.h"

#include <QElapsedTimer>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

class PieceMeasurer;
class TextModel;

// Goes through the text from its first line, remembering where it stopped; lines edited after it
// passed them are measured again first: a few on this thread at once, many (a replacement all over
// the text) in batches, as lines not measured yet are. Rows are counted without a layout where
// RowMeasurer can promise QTextLayout's count. While one batch is still being counted the next is
// ready, so that the threads go on while this one is busy elsewhere; what they count after a change
// is dropped.
class RowCountBatches {
public:
    // The lines measuring goes through, as the layout cache keeps them.
    class Lines {
    public:
        // Measures a line on this thread, for `budgetMs` at most when it is long; false when it is
        // not done.
        virtual bool measureLine(qsizetype line, const QElapsedTimer& timer, int budgetMs) = 0;
        // Whether a line is left to measureLine: it is split already or shows the composition.
        virtual bool measuredHere(qsizetype line) const = 0;
        // The first line from `from` on that an edit left split only part of the way, or -1.
        virtual qsizetype unfinishedFrom(qsizetype from) const = 0;
        // The rows of `count` lines from `first` on, as counted.
        virtual void counted(qsizetype first, const int* rows, qsizetype count) = 0;

    protected:
        ~Lines() = default;
    };

    RowCountBatches(const TextModel& model, const LayoutConfig& config, PieceMeasurer& measurer,
                    Lines& lines);
    ~RowCountBatches();
    RowCountBatches(const RowCountBatches&) = delete;
    RowCountBatches& operator=(const RowCountBatches&) = delete;

    // Measures unmeasured lines from where the last call stopped, for about `budgetMs`; false once
    // every line is measured. The counting threads go on between calls, and this thread counts
    // with them during a call; the lines they cannot count without the font, and those left to
    // measureLine, this thread measures once the batch is done.
    bool measureSome(int budgetMs);
    // The last call found nothing to do but wait for the counting threads.
    bool waits() const { return waits_; }
    // The batches counted so far are of no use: the text or what it shows changed.
    void drop();
    // Measuring starts again from the first line.
    void restart();
    // The model's lines [first, first + removed] became [first, first + added]: the lines measured
    // already that it touched are measured again, those after it move with it. The batches counted
    // so far are dropped.
    void linesChanged(qsizetype first, qsizetype removed, qsizetype added);

private:
    struct Batch;
    void start(qsizetype first, qsizetype end);
    bool apply(Batch& batch, const QElapsedTimer& timer, int budgetMs);
    // Lines edited after measuring passed them, then those an edit left split part of the way;
    // false when the budget ran out first. Stops at edited lines that are many, which the batches
    // measure.
    bool measureEdited(const QElapsedTimer& timer, int budgetMs);
    // Where the batches go on: the first edited lines when they measure those, else measuredUpTo_.
    qsizetype& cursor() { return editInBatches_ ? remeasure_.front().first : measuredUpTo_; }

    const TextModel& model_;
    const LayoutConfig& config_;
    PieceMeasurer& measurer_;
    Lines& lines_;
    qsizetype measuredUpTo_ = 0; // idle measuring goes on from here
    // Lines before it edited since it passed them, as ranges [first, end) in order.
    std::vector<std::pair<qsizetype, qsizetype>> remeasure_;
    bool editInBatches_ = false; // the batches go through the first range of remeasure_
    // Being counted, or counted and not yet all applied, oldest first.
    std::deque<std::shared_ptr<Batch>> batches_;
    std::shared_ptr<Batch> spare_; // the last batch, kept for its storage
    qsizetype batchLines_ = 0;     // how many lines the next batch takes: grows batch by batch
    bool waits_ = false;
};
