// The huge-page hint for large buffers (Linux madvise; nothing elsewhere).
#include "text/HugePages.h"

#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <QDir>
#include <QFile>

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Memory {

bool reportsFreePages(const QString& devicesFolder) {
    // The balloon's device id, and the place of its free-page-reporting bit among the features,
    // which sysfs lists as one character 0 or 1 for each bit from bit 0.
    constexpr int kBalloonDevice = 5;
    constexpr qsizetype kReportingBit = 5;
    const QDir folder(devicesFolder);
    for (const QString& device : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile id(folder.filePath(device + QStringLiteral("/device")));
        if (!id.open(QIODevice::ReadOnly)) continue;
        bool number = false;
        if (id.readAll().trimmed().toInt(&number, 16) != kBalloonDevice || !number) continue;
        QFile features(folder.filePath(device + QStringLiteral("/features")));
        if (!features.open(QIODevice::ReadOnly)) continue;
        const QByteArray bits = features.readAll();
        if (bits.size() > kReportingBit && bits.at(kReportingBit) == '1') return true;
    }
    return false;
}

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    if (bytes < 4 * kHugePage) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

SlotBlock::SlotBlock(std::size_t slotBytes, std::size_t slots)
    : stride_((slotBytes + 63) / 64 * 64), block_(new char[stride_ * slots]) {
    adviseHugePages(block_.get(), stride_ * slots);
}

void populateInParallel(void* data, std::size_t bytes) {
    constexpr std::size_t kLeast = 32 * 1024 * 1024;
    constexpr std::size_t kShare = 16 * 1024 * 1024; // at least this much for each thread
    constexpr std::size_t kPage = 4096;
    if (!data || bytes < kLeast) return;
    const std::size_t parts = Parallel::workerCount(bytes / kShare);
    auto* base = static_cast<unsigned char*>(data);
    Parallel::forEachPart(parts, [base, bytes, parts](std::size_t part, std::size_t) {
        // One write a page: the first into a huge page brings all of it.
        const std::size_t from = bytes / parts * part;
        const std::size_t to = part + 1 == parts ? bytes : bytes / parts * (part + 1);
        for (std::size_t at = from; at < to; at += kPage) {
            base[at] = 0;
            // Hundreds of megabytes take a while on a busy machine; only the main thread paints.
            if (((at - from) & 0x3FFFFF) == 0) LongWork::keepPainting();
        }
    });
}

} // namespace Memory
