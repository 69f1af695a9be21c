// The huge-page hint for large buffers (Linux madvise; nothing elsewhere).
#include "text/HugePages.h"

#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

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

namespace {

constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
constexpr std::uintptr_t kSmallPage = 4096;
#if defined(__linux__)
#if defined(MADV_COLLAPSE)
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25; // Linux 6.1 on; an older kernel refuses it, and nothing depends on it
#endif
#endif

} // namespace

void adviseHugePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < 4 * kHugePage) return;
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const auto to = from + bytes;
    // Widened only within the small pages the buffer starts and ends in, which belong to its mapping.
    auto begin = from & ~(kHugePage - 1);
    if (from - begin >= kSmallPage) begin += kHugePage;
    auto end = (to + kHugePage - 1) & ~(kHugePage - 1);
    if (end - to >= kSmallPage) end -= kHugePage;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

QString withHugePages(qsizetype units) {
    // What the allocator and the string put before the units and after them, and more.
    constexpr qsizetype kHeaders = 1024;
    QString text;
    const qsizetype bytes = units * qsizetype(sizeof(QChar));
    if (bytes < qsizetype(4 * kHugePage)) {
        text.reserve(units);
        return text;
    }
    const qsizetype pages = (bytes + kHeaders + qsizetype(kHugePage) - 1) / qsizetype(kHugePage);
    text.reserve((pages * qsizetype(kHugePage) - kHeaders) / qsizetype(sizeof(QChar)));
    adviseHugePages(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
#if defined(__linux__)
    // The headers written before the hint brought in the first small page of the first huge page,
    // which keeps the rest of it to small pages: the kernel is asked to make it a huge one now.
    const auto first = reinterpret_cast<std::uintptr_t>(text.data()) & ~(kHugePage - 1);
    if (reinterpret_cast<std::uintptr_t>(text.data()) - first < kSmallPage)
        madvise(reinterpret_cast<void*>(first), kHugePage, kCollapse);
#endif
    return text;
}

namespace {

char* hugePageBlock(std::size_t bytes) {
    const std::size_t whole = (std::max<std::size_t>(bytes, 1) + kHugePage - 1) / kHugePage * kHugePage;
    auto* block = static_cast<char*>(std::aligned_alloc(kHugePage, whole));
    if (!block) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, whole, MADV_HUGEPAGE); // whole huge pages, whatever their number
#endif
    return block;
}

} // namespace

SlotBlock::SlotBlock(std::size_t slotBytes, std::size_t slots)
    : stride_((slotBytes + 63) / 64 * 64), block_(hugePageBlock(stride_ * slots)) {}

void SlotBlock::Free::operator()(char* block) const {
    std::free(block);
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
