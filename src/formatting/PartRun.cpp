// Parts of a text through a run of line passes, in waves of a few parts per core, so that only
// the result and the parts of one wave are held beside the text.
#include "formatting/PartRun.h"

#include "shared/LongWork.h"
#include "shared/ParallelParts.h"
#include "shared/SpareText.h"

#include <QStringView>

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

} // namespace

std::optional<QString> runByParts(const QString& text, const std::vector<LinePass>& passes) {
    const qsizetype n = text.size();
    const std::size_t perWave = Parallel::workerCount(std::size_t(-1)) * kPartsPerWorker;
    QString out;
    bool changed = false;
    std::vector<qsizetype> cuts;
    std::vector<QString> results(perWave);
    std::vector<char> partChanged(perWave);
    std::atomic<bool> failed{false};
    for (qsizetype done = 0; done < n;) {
        cuts.assign(1, done);
        while (cuts.size() <= perWave && cuts.back() < n)
            cuts.push_back(partEnd(text, cuts.back()));
        const std::size_t parts = cuts.size() - 1;
        {
            const QuietScope quiet;
            Parallel::forEachPart(parts, [&](std::size_t part, std::size_t worker) {
                const QString in = QString::fromRawData(text.constData() + cuts[part], cuts[part + 1] - cuts[part]);
                QString current = in;
                for (const LinePass& pass : passes) {
                    if (failed.load(std::memory_order_relaxed)) return;
                    QString next;
                    if (!pass(current, worker, next)) {
                        failed = true;
                        return;
                    }
                    current = std::move(next);
                }
                partChanged[part] = current.constData() != in.constData() || current.size() != in.size();
                if (partChanged[part]) results[part] = std::move(current);
            });
        }
        if (failed) return std::nullopt;
        for (std::size_t part = 0; part < parts; ++part) {
            if (partChanged[part] && !changed) {
                changed = true;
                out = SpareText::take(n);
                out.append(text.constData(), cuts[part]);
            }
            if (partChanged[part])
                out += results[part];
            else if (changed)
                out.append(text.constData() + cuts[part], cuts[part + 1] - cuts[part]);
            results[part] = QString();
        }
        done = cuts.back();
        LongWork::poll();
    }
    if (!changed) return text;
    return out;
}

qsizetype partUnits() {
    return g_partUnits;
}

void setPartUnits(qsizetype units) {
    g_partUnits = std::max<qsizetype>(1, units);
}

} // namespace Formatting
