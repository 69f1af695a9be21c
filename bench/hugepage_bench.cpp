// The first write to fresh memory through the program's own allocation paths, with the huge-page
// hint they give and without it: processor and wall time of writing N MiB page by page.
//
//   hugepage_bench [MiB (300)] [rounds (6)]
//
// Two paths, each against the same allocation made plainly, in 4 KiB pages:
//   - the text of an opening: Memory::withHugePages (a text of N MiB) against a QString reserved
//     for as many units;
//   - the threads' buffers of the parallel reading: a Memory::SlotBlock of one 1 MiB part and its
//     margins for each worker thread against one std::aligned_alloc block of the same size.
// Each run allocates anew, writes one byte into each 4 KiB page and frees it. Rounds alternate
// which way goes first, and what the run before freed (a hinted buffer or one of small pages)
// changes the cost of the next (whether the kernel and the host of a virtual machine still hold
// the memory): the figures are kept apart by that order and each order is judged on its own. The
// goal: on each path and after either kind of freed buffer, the hint costs no more processor time
// than small pages (medians).
#include "BenchVerdict.h"

#include "text/HugePages.h"
#include "text/ParallelParts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr std::size_t kPage = 4096;

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Cost {
    double processor = -1.0;
    double wall = -1.0;
};

// Writes one byte into each 4 KiB page of `bytes` at `data`: its processor and wall time.
Cost touch(void* data, std::size_t bytes) {
    auto* at = static_cast<volatile unsigned char*>(data);
    const double processor = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    for (std::size_t i = 0; i < bytes; i += kPage)
        at[i] = 1;
    return {seconds(CLOCK_PROCESS_CPUTIME_ID) - processor, seconds(CLOCK_MONOTONIC) - wall};
}

// The opening's text: the program's hinted one, or a plain reserved one, written page by page.
Cost textRun(qsizetype units, bool hinted) {
    QString text;
    if (hinted) {
        text = Memory::withHugePages(units);
    } else {
        text.reserve(units);
    }
    return touch(text.data(), std::size_t(units) * sizeof(QChar));
}

// The reading's slot block: the program's, or one plain block of the same size.
Cost slotRun(std::size_t slotBytes, std::size_t slots, bool hinted) {
    if (hinted) {
        const Memory::SlotBlock block(slotBytes, slots);
        return touch(block.slot(0), block.stride() * slots);
    }
    const std::size_t stride = (slotBytes + 63) / 64 * 64;
    const std::size_t whole =
        (stride * slots + (std::size_t(2) << 20) - 1) / (std::size_t(2) << 20) * (std::size_t(2) << 20);
    void* block = std::aligned_alloc(std::size_t(2) << 20, whole);
    if (!block) return {};
    const Cost cost = touch(block, stride * slots);
    std::free(block);
    return cost;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? -1.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What was freed just before a run.
enum class Before { Nothing, SmallPages, Hinted };

const char* beforeName(Before before) {
    return before == Before::Nothing      ? "first run"
           : before == Before::SmallPages ? "after 4 KiB"
                                          : "after hinted";
}

struct Figures {
    std::vector<double> processor, wall;
};

// One path's rounds: the runs printed, and each order's medians and goal.
void runPath(const char* name, int rounds, Before& lastFreed, const std::function<Cost(bool)>& run) {
    std::printf("\n%s\n", name);
    std::map<std::pair<bool, Before>, Figures> figures;
    for (int round = 0; round < rounds; ++round)
        for (const bool hint : {round % 2 == 1, round % 2 == 0}) {
            const Cost cost = run(hint);
            if (!bench::succeeded(cost.processor >= 0)) {
                std::printf("  FAILED: no memory to allocate\n");
                return;
            }
            Figures& f = figures[{hint, lastFreed}];
            f.processor.push_back(cost.processor);
            f.wall.push_back(cost.wall);
            std::printf("  round %d %-7s %-13s processor %.3f s  wall %.3f s\n", round + 1,
                        hint ? "hinted" : "4 KiB", beforeName(lastFreed), cost.processor, cost.wall);
            lastFreed = hint ? Before::Hinted : Before::SmallPages;
        }
    for (const Before before : {Before::SmallPages, Before::Hinted}) {
        const auto plain = figures.find({false, before}), hinted = figures.find({true, before});
        if (plain == figures.end() || hinted == figures.end()) {
            std::printf("  %s: too few rounds for both kinds (give more rounds)\n", beforeName(before));
            continue;
        }
        const double plainCpu = median(plain->second.processor), hintedCpu = median(hinted->second.processor);
        const double plainWall = median(plain->second.wall), hintedWall = median(hinted->second.wall);
        const double ratio = hintedCpu / std::max(1e-6, plainCpu);
        std::printf("  %s (medians of %zu and %zu): 4 KiB pages processor %.3f s wall %.3f s; hinted "
                    "processor %.3f s wall %.3f s\n"
                    "    hinted / 4 KiB pages: processor %.3f, wall %.3f (goal: processor <= 1.0): %s\n",
                    beforeName(before), plain->second.processor.size(), hinted->second.processor.size(),
                    plainCpu, plainWall, hintedCpu, hintedWall, ratio, hintedWall / std::max(1e-6, plainWall),
                    bench::goalWord(ratio <= 1.0));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mib = args.size() > 1 ? std::clamp(args.at(1).toInt(), 8, 4096) : 300;
    const int rounds = args.size() > 2 ? std::clamp(args.at(2).toInt(), 2, 50) : 6;
    const bool balloon = Memory::reportsFreePages(QStringLiteral("/sys/bus/virtio/devices"));
    std::printf("hugepage_bench: %d MiB of fresh memory, %d rounds; %s\n", mib, rounds,
                balloon ? "a memory balloon reports free pages to the host"
                        : "no memory balloon that reports free pages");
    Before lastFreed = Before::Nothing;
    const qsizetype units = qsizetype(mib) * 1024 * 1024 / qsizetype(sizeof(QChar));
    runPath(
        qPrintable(QStringLiteral("The opening's text (Memory::withHugePages, %1 MiB) vs QString::reserve")
                       .arg(mib)),
        rounds, lastFreed, [units](bool hint) { return textRun(units, hint); });
    // As the parallel reading makes it: a part of 1 MiB with room around it for each worker.
    const std::size_t slotBytes = (std::size_t(1) << 20) + 64 * 1024;
    const std::size_t slots = std::max<std::size_t>(Parallel::workerCount(1024), 2);
    runPath(qPrintable(QStringLiteral("The reading's slot block (Memory::SlotBlock, %1 slots of %2 KiB) vs "
                                      "std::aligned_alloc")
                           .arg(slots)
                           .arg(slotBytes / 1024)),
            rounds, lastFreed, [=](bool hint) { return slotRun(slotBytes, slots, hint); });
    return bench::verdictExit();
}
