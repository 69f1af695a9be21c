// Idle measuring of the wrapped rows of every line: lines of one piece copied into batches that
// threads count in the background, the rest measured on this thread.
#include "editor/ui/RowCountBatches.h"

#include "editor/TextModel.h"
#include "editor/ui/PieceMeasurer.h"
#include "text/ParallelParts.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <limits>
#include <shared_mutex>
#include <thread>

namespace {

// Idle measuring counts lines in batches: the first small, then each twice as large, up to a size
// whose copy takes a few milliseconds. With a new font the counting threads know no character yet and
// give the first two batches back uncounted; this thread measures those lines alone, learning the
// characters from the first of them, so the smaller they are the sooner the threads take over.
constexpr qsizetype kFirstBatch = 128;
constexpr qsizetype kLargestBatch = 1 << 16;
constexpr qsizetype kBatchUnits = 1 << 21;
constexpr qsizetype kShare = 64; // lines a counting thread takes at a time
// How long the cache's own thread counts beside the others in one call: it is the thread that shows
// the window and answers the user, and the others go on without it.
constexpr int kOwnCountMs = 2;
constexpr qsizetype kNoMoreLines = std::numeric_limits<qsizetype>::max() / 2;
// Edited lines this many and more (a replacement all over the text, a paste of many lines) are
// measured again in batches, on every core; fewer (a key typed) are measured at once on this thread.
constexpr qsizetype kEditedInBatches = kFirstBatch;

// Threads that count rows in the background, kept between batches: two less than the cores, so
// that the program's own thread has one, and the display server and the window manager another
// to show the window and answer the user without waiting for them.
QThreadPool& countingThreads() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(int(std::max<std::size_t>(3, Parallel::cores()) - 2));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

} // namespace

// Lines copied out of the text, so that the counting threads can go on while the text changes;
// what they count after a change is dropped.
struct RowCountBatches::Batch {
    qsizetype first = 0;
    double width = 0.0;
    std::vector<RowMeasurer> readers; // one for each counting thread; the first for the cache's own
    // The lines' text, one after the other: kBatchUnits, left uninitialised (only what is copied in
    // is ever touched, so a batch of short lines takes memory for those alone).
    std::unique_ptr<char16_t[]> text{new char16_t[size_t(kBatchUnits)]};
    std::vector<std::pair<qsizetype, qsizetype>> spans; // each line's place in text; no length: not counted
    std::vector<int> rows;                              // each line's count, or what RowMeasurer gave instead
    std::atomic<qsizetype> next{0};                     // the first line no thread has taken
    std::atomic<qsizetype> found{0};                    // lines whose text is in place
    std::atomic<bool> complete{false};                  // every line is in place: `found` is the batch's size
    std::atomic<int> pending{0};                        // counting threads not done
    qsizetype applied = 0;                              // lines put into the row index so far

    // Counts lines a share at a time until none is left, or until `timer` passes `budgetMs`.
    void count(RowMeasurer& reader, const QElapsedTimer* timer = nullptr, int budgetMs = 0) {
        for (;;) {
            if (timer && timer->hasExpired(budgetMs)) return;
            const qsizetype from = next.fetch_add(kShare);
            if (from >= kNoMoreLines) return;
            qsizetype available = found.load(std::memory_order_acquire);
            while (available < from + kShare) {
                if (complete.load(std::memory_order_acquire)) {
                    available = found.load(std::memory_order_acquire);
                    break;
                }
                std::this_thread::yield();
                available = found.load(std::memory_order_acquire);
            }
            const qsizetype to = std::min(from + kShare, available);
            if (from >= to) return;
            std::shared_lock lock(reader.tablesLock());
            for (qsizetype i = from; i < to; ++i) {
                const auto [at, length] = spans[size_t(i)];
                if (length > 0) rows[size_t(i)] = reader.rows(QStringView(text.get() + at, length), width);
            }
        }
    }
};

RowCountBatches::RowCountBatches(const TextModel& model, const LayoutConfig& config, PieceMeasurer& measurer,
                                 Lines& lines)
    : model_(model), config_(config), measurer_(measurer), lines_(lines) {}

RowCountBatches::~RowCountBatches() {
    drop();
}

void RowCountBatches::drop() {
    for (const std::shared_ptr<Batch>& batch : batches_)
        batch->next.store(kNoMoreLines); // the threads take no more lines of it
    batches_.clear();
}

void RowCountBatches::restart() {
    drop();
    measuredUpTo_ = 0;
    remeasure_.clear();
    editInBatches_ = false;
    batchLines_ = 0;
}

void RowCountBatches::start(qsizetype first, qsizetype end) {
    // The storage of the last batch is taken again once no thread holds it any more.
    std::shared_ptr<Batch> batch = std::move(spare_);
    if (!batch || batch.use_count() > 1) batch = std::make_shared<Batch>();
    Batch& b = *batch;
    b.next.store(0);
    b.found.store(0);
    b.complete.store(false);
    b.applied = 0;
    b.first = first;
    b.width = config_.wrapWidth;
    RowMeasurer& measurer = measurer_.rowMeasurer();
    QThreadPool& pool = countingThreads();
    b.readers.clear();
    for (int k = 0; k <= pool.maxThreadCount(); ++k)
        b.readers.push_back(measurer.reader());
    const qsizetype lines = std::min(batchLines_, end - b.first);
    b.spans.resize(size_t(lines));
    b.rows.assign(size_t(lines), -1);
    // The threads count the lines found so far while this one copies the rest.
    const qsizetype helpers = std::min<qsizetype>(pool.maxThreadCount(), (lines - 1) / kShare);
    b.pending.store(int(helpers));
    for (qsizetype k = 1; k <= helpers; ++k)
        pool.start([batch, k] {
            batch->count(batch->readers[size_t(k)]);
            batch->pending.fetch_sub(1, std::memory_order_release);
        });
    TextBuffer::LineWalker walker = model_.walkLines(b.first);
    QString scratch; // a line's text where it is not in one piece of storage
    qsizetype used = 0;
    qsizetype i = 0;
    for (; i < lines; ++i) {
        const qsizetype line = b.first + i;
        qsizetype start = 0, end = 0;
        walker.next(start, end);
        const qsizetype length = std::max<qsizetype>(0, end - start);
        b.spans[size_t(i)] = {0, 0};
        if (length > kPieceUnits || lines_.measuredHere(line)) {
            // Left to this thread.
        } else if (length == 0) {
            b.rows[size_t(i)] = 1;
        } else {
            if (used + length > kBatchUnits) break;
            const QStringView text = model_.textView(start, length, scratch);
            std::copy(text.utf16(), text.utf16() + length, b.text.get() + used);
            b.spans[size_t(i)] = {used, length};
            used += length;
        }
        if ((i + 1) % kShare == 0) b.found.store(i + 1, std::memory_order_release);
    }
    b.found.store(i, std::memory_order_release);
    b.complete.store(true, std::memory_order_release);
    batches_.push_back(std::move(batch));
    batchLines_ = std::min(kLargestBatch, batchLines_ * 2);
}

bool RowCountBatches::apply(Batch& b, const QElapsedTimer& timer, int budgetMs) {
    const qsizetype n = b.found.load(std::memory_order_acquire);
    for (qsizetype i = b.applied; i < n;) {
        // The counted lines go into the index a run at a time.
        qsizetype run = i;
        while (run < n && b.rows[size_t(run)] >= 0)
            ++run;
        if (run > i) {
            lines_.counted(b.first + i, b.rows.data() + i, run - i);
            measurer_.noteCounted(run - i);
            i = run;
            cursor() = b.first + i;
            continue;
        }
        // Declined, not learned yet, or not a line the batch counts: this thread measures it,
        // reading the clock after each such line (learning characters and laying out take long).
        cursor() = b.first + i;
        if (!lines_.measureLine(b.first + i, timer, budgetMs)) {
            b.applied = i;
            return false;
        }
        cursor() = b.first + i + 1;
        ++i;
        if (timer.hasExpired(budgetMs)) {
            b.applied = i;
            return false;
        }
    }
    b.applied = n;
    return true;
}

bool RowCountBatches::measureEdited(const QElapsedTimer& timer, int budgetMs) {
    const qsizetype count = model_.lineCount();
    // Lines edited after measuring had passed them go first, a few on this thread; a line the
    // budget leaves part way stays first and is taken up again. Many go to the batches.
    while (!remeasure_.empty()) {
        auto& [from, to] = remeasure_.front();
        if (editInBatches_ || to - from >= kEditedInBatches) {
            editInBatches_ = true;
            break;
        }
        const qsizetype line = from;
        if (line < count && !lines_.measureLine(line, timer, budgetMs)) return false;
        if (++from >= to) remeasure_.erase(remeasure_.begin());
        if (timer.hasExpired(budgetMs)) return false;
    }
    if (!batches_.empty() && cursor() != batches_.front()->first + batches_.front()->applied) drop();
    if (editInBatches_) return true;
    // Lines an edit left split only part of the way are finished first.
    for (qsizetype line = lines_.unfinishedFrom(0); line >= 0; line = lines_.unfinishedFrom(line + 1))
        if (!lines_.measureLine(line, timer, budgetMs)) return false;
    return true;
}

bool RowCountBatches::measureSome(int budgetMs) {
    waits_ = false;
    if (config_.wrapWidth <= 0 || !config_.measureAll) return false;
    QElapsedTimer timer;
    timer.start();
    if (batchLines_ <= 0) batchLines_ = kFirstBatch;
    const auto allTaken = [](const Batch& b) {
        return b.next.load() >= b.found.load(std::memory_order_acquire);
    };
    for (;;) {
        if (!measureEdited(timer, budgetMs)) return true;
        // The batches go through the many edited lines first, else through the lines not measured yet.
        const qsizetype count = model_.lineCount();
        const qsizetype end = editInBatches_ ? std::min(remeasure_.front().second, count) : count;
        for (;;) {
            // What the threads are done with goes into the index, oldest first.
            while (!batches_.empty() && allTaken(*batches_.front()) &&
                   batches_.front()->pending.load(std::memory_order_acquire) == 0) {
                if (!apply(*batches_.front(), timer, budgetMs)) return true;
                spare_ = std::move(batches_.front());
                batches_.pop_front();
            }
            if (batches_.empty() && cursor() >= end) break;
            // The next batch is made ready once every line of the newest is taken.
            const Batch* newest = batches_.empty() ? nullptr : batches_.back().get();
            const qsizetype next = newest ? newest->first + newest->found.load() : cursor();
            if (next < end && batches_.size() < 2 && (!newest || allTaken(*newest))) {
                start(next, end);
                continue;
            }
            // This thread counts beside the others for a moment; they go on meanwhile.
            for (const std::shared_ptr<Batch>& batch : batches_)
                if (!allTaken(*batch)) {
                    batch->count(batch->readers[0], &timer, std::min(budgetMs, kOwnCountMs));
                    break;
                }
            if (timer.hasExpired(std::min(budgetMs, kOwnCountMs))) return true;
            // Every line is taken and the threads are still at the last of them.
            if (std::all_of(batches_.begin(), batches_.end(), [&](const auto& b) { return allTaken(*b); }) &&
                batches_.front()->pending.load(std::memory_order_acquire) > 0) {
                waits_ = true;
                return true;
            }
        }
        if (!editInBatches_) return false;
        // The edited lines are measured: on to what follows them.
        remeasure_.erase(remeasure_.begin());
        editInBatches_ = false;
    }
}

void RowCountBatches::linesChanged(qsizetype first, qsizetype removed, qsizetype added) {
    drop();
    editInBatches_ = false;
    const qsizetype last = first + removed;
    const qsizetype delta = added - removed;
    // Lines waiting to be measured again move with the edit, those it replaced going; the edited lines
    // join them when measuring had passed them, as their rows are only estimates now.
    std::vector<std::pair<qsizetype, qsizetype>> remeasure;
    for (const auto& [from, to] : remeasure_) {
        if (from < first) remeasure.emplace_back(from, std::min(to, first));
        if (to > last + 1) remeasure.emplace_back(std::max(from, last + 1) + delta, to + delta);
    }
    if (measuredUpTo_ > last) {
        measuredUpTo_ += delta;
        if (config_.measureAll && config_.wrapWidth > 0) remeasure.emplace_back(first, first + added + 1);
    } else if (measuredUpTo_ > first) {
        measuredUpTo_ = first;
    }
    std::sort(remeasure.begin(), remeasure.end());
    remeasure_.clear();
    for (const auto& [from, to] : remeasure) {
        if (from >= measuredUpTo_) break;
        if (!remeasure_.empty() && from <= remeasure_.back().second)
            remeasure_.back().second = std::min(std::max(remeasure_.back().second, to), measuredUpTo_);
        else
            remeasure_.emplace_back(from, std::min(to, measuredUpTo_));
    }
}
