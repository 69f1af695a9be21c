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
    QString text;
    const qsizetype bytes = units * qsizetype(sizeof(QChar));
    if (bytes < qsizetype(4 * kHugePage)) {
        text.reserve(units);
        return text;
    }
    // Room for the units in whole huge pages and one huge page more: wherever the allocator places
    // the block (a mapping of its own, which an older kernel places at any page, or the middle of
    // the heap once large blocks were freed), a huge-page boundary lies within its first huge page,
    // and the units start there.
    const qsizetype pages = (bytes + qsizetype(kHugePage) - 1) / qsizetype(kHugePage);
    text.reserve((pages + 1) * qsizetype(kHugePage / sizeof(QChar)));
    const auto from = reinterpret_cast<std::uintptr_t>(text.data());
    // The first boundary after the first unit: what the allocator and the string wrote before the
    // hint lies before it, so that no small page keeps the first huge page from being a huge one.
    const std::uintptr_t start = (from + kHugePage) & ~(kHugePage - 1);
    adviseHugePages(reinterpret_cast<void*>(start), from + std::size_t(text.capacity()) * sizeof(QChar) - start);
    // Units taken off a string's front move its start without moving anything; Qt keeps the room
    // before it, which is never written and takes no memory.
    const qsizetype skip = qsizetype(start - from) / qsizetype(sizeof(QChar));
    text.resize(skip + 1);
    text.remove(0, skip);
    text.resize(0);
    return text;
}

qsizetype roomOf(const QString& text) {
    return text.capacity() - text.data_ptr().freeSpaceAtBegin();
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
