// The first write to fresh memory, in 4 KiB pages and with the huge-page hint the program gives its
// large buffers: processor and wall time of touching N MiB page by page, both ways in turn.
//
//   hugepage_bench [MiB (300)] [rounds (6)]
//
// Each round maps the memory anew (mmap, aligned to 2 MiB), gives the hint or not, writes one byte
// into each 4 KiB page and unmaps it; rounds alternate which way goes first, as what the one before
// left free (and whether the host of a virtual machine still holds it) changes the cost. The goal:
// the hint costs no more processor time than small pages, here too.
#include "text/HugePages.h"

#include <QCoreApplication>
#include <QStringList>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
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

// Touches `bytes` of fresh memory page by page, with the hint or without.
Cost touch(std::size_t bytes, bool hint) {
    void* mapped =
        mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return {};
    auto* data = reinterpret_cast<volatile unsigned char*>(
        (reinterpret_cast<std::uintptr_t>(mapped) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1));
    if (hint) madvise(const_cast<unsigned char*>(data), bytes, MADV_HUGEPAGE);
    const double processor = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall = seconds(CLOCK_MONOTONIC);
    for (std::size_t at = 0; at < bytes; at += kPage)
        data[at] = 1;
    const Cost cost{seconds(CLOCK_PROCESS_CPUTIME_ID) - processor, seconds(CLOCK_MONOTONIC) - wall};
    munmap(mapped, bytes + kHugePage);
    return cost;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mib = args.size() > 1 ? std::clamp(args.at(1).toInt(), 8, 4096) : 300;
    const int rounds = args.size() > 2 ? std::clamp(args.at(2).toInt(), 1, 50) : 6;
    const std::size_t bytes = std::size_t(mib) << 20;
    const bool balloon = Memory::reportsFreePages(QStringLiteral("/sys/bus/virtio/devices"));
    std::printf("hugepage_bench: %d MiB of fresh memory, %d rounds; %s\n", mib, rounds,
                balloon ? "a memory balloon reports free pages to the host"
                        : "no memory balloon that reports free pages");
    std::vector<double> plainProcessor, plainWall, hintedProcessor, hintedWall;
    for (int round = 0; round < rounds; ++round)
        for (const bool hint : {round % 2 == 1, round % 2 == 0}) {
            const Cost cost = touch(bytes, hint);
            if (cost.processor < 0) {
                std::printf("FAILED: no %d MiB to map\n", mib);
                return 1;
            }
            (hint ? hintedProcessor : plainProcessor).push_back(cost.processor);
            (hint ? hintedWall : plainWall).push_back(cost.wall);
            std::printf("  round %d %-9s processor %.3f s  wall %.3f s\n", round + 1,
                        hint ? "hinted" : "4 KiB", cost.processor, cost.wall);
        }
    const double processor = median(hintedProcessor) / std::max(1e-6, median(plainProcessor));
    const double wall = median(hintedWall) / std::max(1e-6, median(plainWall));
    std::printf("medians: 4 KiB pages processor %.3f s wall %.3f s; hinted processor %.3f s wall %.3f s\n",
                median(plainProcessor), median(plainWall), median(hintedProcessor), median(hintedWall));
    std::printf("hinted / 4 KiB pages: processor %.3f, wall %.3f (goal: processor <= 1.0) %s\n", processor,
                wall, processor <= 1.0 ? "met" : "MISSED");
    return 0;
}
