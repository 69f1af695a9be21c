// Parts of a text through a run of line passes, in waves of a few parts per core, so that beside
// the text only the result (or its edits) and the parts of one wave are held.
#include "formatting/PartRun.h"

#include "formatting/PartDifference.h"

#include "text/GrowingText.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/ParallelParts.h"
#include "text/SpareText.h"

#include <QStringView>

#include <algorithm>
#include <atomic>

namespace Formatting {

namespace {

qsizetype g_partUnits = 128 * 1024;

// Parts per core in one wave: enough that uneven parts still keep every core busy.
constexpr std::size_t kPartsPerWorker = 4;

// The end of the part that starts at `from`: just after the first line feed at least
// partUnits() further on, else the text's end.
qsizetype partEnd(QStringView text, qsizetype from) {
    const qsizetype least = from + g_partUnits;
    if (least >= text.size()) return text.size();
    const qsizetype feed = text.indexOf(QLatin1Char('\n'), least - 1);
    return feed < 0 ? text.size() : feed + 1;
}

// While the workers run, the calling thread is one of them: a poll from inside a pass must neither
// repaint nor throw there.
class QuietScope {
public:
    QuietScope() : scope_(LongWork::current()) {
        if (scope_) scope_->setQuiet(true);
    }
    ~QuietScope() {
        if (scope_) scope_->setQuiet(false);
    }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    LongWork::Scope* scope_;
};

// Once the calling thread has no part left, it keeps the windows painted until the helpers are
// done; nothing that the passes poll meanwhile is this loop's.
void waitForHelpers() {
    LongWork::Scope* scope = LongWork::current();
    if (!scope) return;
    scope->setQuiet(false);
    LongWork::whileWaiting();
    scope->setQuiet(true);
}

// What one part became: its result, or the edits to it, and whether it changed at all.
struct PartOutcome {
    bool changed = false;
    QString result;
    TextEdits edits;
};

// The parts through the passes, a wave at a time; after each wave, take(start, end, outcome) for
// each of its parts in order on the calling thread. With `asEdits` an outcome holds the edits that
// turn the part into its result, in the part's positions, instead of the result. False when a
// pass failed.
template <class Take> bool inWaves(const QString& text, const std::vector<LinePass>& passes, bool asEdits, Take take) {
    const qsizetype n = text.size();
    const std::size_t perWave = Parallel::workerCount(std::size_t(-1)) * kPartsPerWorker;
    std::vector<qsizetype> cuts;
    std::vector<PartOutcome> outcomes(perWave);
    std::atomic<bool> failed{false};
    // A wave takes the workers a good part of a second on a large text: a Cancel taken meanwhile
    // (the calling thread keeps the windows painted while it waits) stops them between passes.
    const std::atomic<bool>* cancelled = LongWork::cancelFlag();
    const auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (cancelled && cancelled->load(std::memory_order_relaxed));
    };
    for (qsizetype done = 0; done < n;) {
        cuts.assign(1, done);
        while (cuts.size() <= perWave && cuts.back() < n)
            cuts.push_back(partEnd(text, cuts.back()));
        const std::size_t parts = cuts.size() - 1;
        {
            const QuietScope quiet;
            const auto work = [&](std::size_t part, std::size_t worker) {
                // The wave's results are held together: each may take its share of the memory bound.
                const MemoryBound::Share share{qint64(parts)};
                const QString in = QString::fromRawData(text.constData() + cuts[part], cuts[part + 1] - cuts[part]);
                QString current = in;
                for (const LinePass& pass : passes) {
                    if (stopped()) return;
                    QString next;
                    if (!pass(current, worker, next)) {
                        failed = true;
                        return;
                    }
                    current = std::move(next);
                }
                PartOutcome& outcome = outcomes[part];
                outcome.changed = current.constData() != in.constData() || current.size() != in.size();
                if (!outcome.changed) return;
                if (asEdits) {
                    addDifference(in, current, outcome.edits);
                } else {
                    outcome.result = std::move(current);
                }
            };
            Parallel::forEachPart(parts, work, waitForHelpers, LongWork::pumpIntervalMs());
        }
        if (failed) return false;
        // A wave the workers left unfinished is no result.
        if (cancelled && cancelled->load(std::memory_order_relaxed)) throw LongWork::Cancelled();
        for (std::size_t part = 0; part < parts; ++part) {
            take(cuts[part], cuts[part + 1], outcomes[part]);
            outcomes[part] = PartOutcome();
            LongWork::keepAlive();
        }
        done = cuts.back();
        LongWork::poll();
    }
    return true;
}

} // namespace

std::optional<QString> runByParts(const QString& text, const std::vector<LinePass>& passes) {
    QString out;
    bool changed = false;
    const bool ok = inWaves(text, passes, false, [&](qsizetype start, qsizetype end, const PartOutcome& part) {
        if (part.changed && !changed) {
            changed = true;
            // Room for the result were this part the only one changed, not for the whole text: a
            // part that drops almost everything leaves a short result, whose room costs little.
            out = SpareText::take(start + part.result.size() + (text.size() - end));
            out.append(text.constData(), start);
        }
        if (part.changed) {
            MemoryBound::checkUnits(out.size() + part.result.size());
            GrowingText::makeRoom(out, part.result.size());
            out += part.result;
        } else if (changed) {
            GrowingText::makeRoom(out, end - start);
            out.append(text.constData() + start, end - start);
        }
    });
    if (!ok) return std::nullopt;
    if (!changed) return text;
    return out;
}

std::optional<TextEdits> editsByParts(const QString& text, const std::vector<LinePass>& passes,
                                      qsizetype offset) {
    TextEdits edits;
    const bool ok = inWaves(text, passes, true, [&](qsizetype start, qsizetype, const PartOutcome& part) {
        for (TextEdits::Reader r(part.edits); !r.atEnd(); r.next()) {
            edits.add(offset + start + r.edit().start, r.edit().length, r.replacement());
            LongWork::keepAlive();
        }
    });
    if (!ok) return std::nullopt;
    return edits;
}

qsizetype partUnits() {
    return g_partUnits;
}

void setPartUnits(qsizetype units) {
    g_partUnits = std::max<qsizetype>(1, units);
}

} // namespace Formatting
