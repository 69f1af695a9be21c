// Whether the kernel gives free memory back to its host, read from the virtio devices as sysfs lists
// them: only then is the huge-page hint left out.
#include "text/HugePages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A device folder as sysfs has it: its id in hexadecimal and its features, a 0 or 1 for each bit.
void addDevice(const QString& folder, const QString& name, const char* id, const char* features) {
    ASSERT_TRUE(QDir(folder).mkpath(name));
    QFile device(folder + u'/' + name + QStringLiteral("/device"));
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.write(QByteArray(id) + '\n');
    QFile bits(folder + u'/' + name + QStringLiteral("/features"));
    ASSERT_TRUE(bits.open(QIODevice::WriteOnly));
    bits.write(QByteArray(features) + '\n');
}

constexpr const char* kReporting = "0110010100000000000000000000000010000000000000000000000000000000";
constexpr const char* kNotReporting = "0110000100000000000000000000000010000000000000000000000000000000";

// A mapping /proc/self/smaps lists: where it lies and its flags.
struct Mapping {
    std::uintptr_t from = 0, to = 0;
    QByteArray flags;
};

std::vector<Mapping> mappings() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    std::vector<Mapping> out;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype blank = line.indexOf(' ');
        // A mapping's first line reads "from-to perms ...", each of the lines after it "Field: ...".
        if (dash > 0 && blank > dash && !line.left(blank).endsWith(':')) {
            bool fromOk = false, toOk = false;
            const auto from = line.left(dash).toULongLong(&fromOk, 16);
            const auto to = line.mid(dash + 1, blank - dash - 1).toULongLong(&toOk, 16);
            if (fromOk && toOk) out.push_back({std::uintptr_t(from), std::uintptr_t(to), {}});
        } else if (!out.empty() && line.startsWith("VmFlags:")) {
            out.back().flags = line.mid(8).trimmed();
        }
    }
    return out;
}

// The flags of the mapping of `list` that holds `address`, or "" where none does.
QByteArray flagsIn(const std::vector<Mapping>& list, const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const Mapping& mapping : list)
        if (at >= mapping.from && at < mapping.to) return mapping.flags;
    return {};
}

QByteArray flagsOfMapping(const void* address) {
    return flagsIn(mappings(), address);
}

// The kernel lists the hint as `hg` among a mapping's flags.
bool hinted(const QByteArray& flags) {
    return flags.split(' ').contains("hg");
}

} // namespace

// The hint is given for a large buffer whatever memory the machine reports to its host (the kernel
// lists it as `hg` among the mapping's flags), and not for a small one.
TEST(HugePages, ALargeBufferIsHinted) {
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    for (const std::size_t mib : {std::size_t(4), std::size_t(16)}) {
        SCOPED_TRACE(mib);
        const std::size_t bytes = mib * kMiB;
        void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(data, MAP_FAILED);
        Memory::adviseHugePages(data, bytes);
        // The hint holds from the first 2 MiB boundary in the buffer to the last.
        const void* inside = static_cast<char*>(data) + bytes / 2;
        const QByteArray flags = flagsOfMapping(inside);
        EXPECT_FALSE(flags.isEmpty());
        EXPECT_EQ(hinted(flags), mib >= 8) << flags.constData();
        munmap(data, bytes);
    }
}

TEST(HugePages, AHostThatTakesFreePagesIsToldByItsBalloonsFeature) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString devices = dir.filePath(QStringLiteral("devices"));
    EXPECT_FALSE(Memory::reportsFreePages(devices)); // no such folder: no virtual machine told of
    ASSERT_TRUE(QDir().mkpath(devices));
    EXPECT_FALSE(Memory::reportsFreePages(devices));

    // Another device with the same bit set is no balloon.
    addDevice(devices, QStringLiteral("virtio1"), "0x0002", kReporting);
    EXPECT_FALSE(Memory::reportsFreePages(devices));
    // A balloon without the feature.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", kNotReporting);
    EXPECT_FALSE(Memory::reportsFreePages(devices));
    // With it.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", kReporting);
    EXPECT_TRUE(Memory::reportsFreePages(devices));
    // Features too short to hold the bit.
    addDevice(devices, QStringLiteral("virtio0"), "0x0005", "0110");
    EXPECT_FALSE(Memory::reportsFreePages(devices));
}

// A small string is not hinted: its memory keeps the flags it had. (Memory the heap hands out
// again may carry the hint of a large buffer that lay there before.)
TEST(HugePages, ASmallStringIsNotHinted) {
    constexpr qsizetype kMiUnits = qsizetype(1) << 20;
    for (const qsizetype units : {qsizetype(1000), kMiUnits, 4 * kMiUnits - 1}) {
        SCOPED_TRACE(units);
        const std::vector<Mapping> before = mappings();
        QString text = Memory::withHugePages(units);
        ASSERT_GE(Memory::roomOf(text), units);
        text.resize(units);
        for (const QChar* at : {text.constData(), text.constData() + units - 1})
            EXPECT_EQ(hinted(flagsOfMapping(at)), hinted(flagsIn(before, at))) << flagsOfMapping(at).constData();
    }
}

// A large string is hinted from its first unit to its last, not only between the first and the last
// huge-page boundary inside it, wherever the allocator places it: in a mapping of its own, or at
// any offset in the heap, as once a large block was freed (the allocator then serves blocks of up to
// 32 MiB from the heap).
TEST(HugePages, ALargeStringIsHintedFromItsFirstUnitToItsLast) {
    constexpr qsizetype kMiUnits = qsizetype(1) << 20;
    for (const bool freedBefore : {false, true}) {
        if (freedBefore) {
            auto* block = static_cast<volatile char*>(std::malloc(std::size_t(31) << 20));
            ASSERT_NE(block, nullptr);
            block[0] = 1; // used, so that the compiler keeps the allocation
            std::free(const_cast<char*>(block));
        }
        // A heap block held before the string, so that it lies at another offset again.
        for (const std::size_t pad : {std::size_t(0), (std::size_t(3) << 20) + 4321}) {
            std::vector<char> padding(pad, 'p');
            for (const qsizetype units : {5 * kMiUnits + 12345, 12 * kMiUnits, 27 * kMiUnits + 1}) {
                SCOPED_TRACE(testing::Message() << units << " units after " << pad << " bytes"
                                                << (freedBefore ? ", a large block freed" : ""));
                QString text = Memory::withHugePages(units);
                ASSERT_GE(Memory::roomOf(text), units);
                ASSERT_GE(text.capacity(), Memory::roomOf(text));
                text.resize(units);
                for (const QChar* at : {text.constData(), text.constData() + units - 1})
                    EXPECT_TRUE(hinted(flagsOfMapping(at))) << flagsOfMapping(at).constData();
            }
        }
    }
    // It is filled and grows past its room as any string does.
    QString text = Memory::withHugePages(5 * kMiUnits);
    text.resize(Memory::roomOf(text));
    text.fill(u'x');
    text.append(u'y');
    EXPECT_EQ(text.count(u'x'), text.size() - 1);
    EXPECT_TRUE(text.endsWith(u'y'));
}

// The workers' slots lie in memory of whole huge pages, all of it hinted, however small the block.
TEST(HugePages, ASlotBlockIsHintedWhole) {
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    for (const std::size_t slotBytes : {std::size_t(100), std::size_t(1) << 20, (std::size_t(3) << 20) + 7}) {
        SCOPED_TRACE(slotBytes);
        const Memory::SlotBlock block(slotBytes, 3);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.slot(0)) % kHugePage, 0u);
        EXPECT_GE(block.stride(), slotBytes);
        for (const char* at : {block.slot(0), block.slot(2) + slotBytes - 1})
            EXPECT_TRUE(hinted(flagsOfMapping(at))) << flagsOfMapping(at).constData();
    }
}
