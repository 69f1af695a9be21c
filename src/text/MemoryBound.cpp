// The memory available, measured from /proc and the process's limits, and the commands' bound.
#include "text/MemoryBound.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace MemoryBound {

namespace {

std::atomic<qint64> availableMemoryForTesting{-1}; // set on any thread in tests
std::atomic<int> scopeDepth{0};                    // open scopes, all on the main thread; read on any thread

struct Cache {
    qint64 bytes = 0;
    std::function<void()> release;
};

struct Caches {
    // Held while the caches are let go, so that an owner removing its cache waits for a release
    // that runs on another thread; recursive, for a release that removes its own cache.
    std::recursive_mutex mutex;
    std::map<CacheId, Cache> entries;
    CacheId next = 1;
};

// Never destroyed: a cache may be removed as the program's statics go.
Caches& caches() {
    static auto* registry = new Caches;
    return *registry;
}

// Lets every cache go and, when there was one, measures the memory again, all while the mutex is
// held: a thread that was refused meanwhile then finds the bound that the release gave.
qint64 releaseAndMeasure() {
    Caches& registry = caches();
    const std::lock_guard lock(registry.mutex);
    std::map<CacheId, Cache> released;
    released.swap(registry.entries);
    qint64 bytes = 0;
    for (auto& [id, cache] : released) {
        bytes += cache.bytes;
        cache.release();
    }
    if (!released.empty()) measure();
    return bytes;
}

// The number after `field` in a "/proc/meminfo"-like text, in bytes; nothing when it is not there.
std::optional<qint64> meminfoField(const QByteArray& text, QByteArrayView field) {
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(field)) continue;
        QByteArray number = line.mid(field.size()).trimmed();
        const bool kB = number.endsWith(" kB");
        if (kB) number.chop(3);
        bool ok = false;
        const qint64 value = number.trimmed().toLongLong(&ok);
        if (ok) return kB ? value * 1024 : value;
    }
    return std::nullopt;
}

QByteArray readSmallFile(const char* path) {
    QFile in(QString::fromLatin1(path));
    if (!in.open(QIODevice::ReadOnly)) return {};
    return in.read(64 * 1024);
}

} // namespace

qint64 availableMemory() {
    if (const qint64 forTesting = availableMemoryForTesting.load(); forTesting >= 0) return forTesting;
    const QByteArray meminfo = readSmallFile("/proc/meminfo");
    const qint64 memory = meminfoField(meminfo, "MemAvailable:").value_or(0);
    const qint64 swap = meminfoField(meminfo, "SwapFree:").value_or(0);
    qint64 available = memory + swap;
    if (available <= 0) available = std::numeric_limits<qint64>::max();
    // A control group's limit (cgroup v2) binds before the machine's memory does.
    bool ok = false;
    const qint64 groupMax = readSmallFile("/sys/fs/cgroup/memory.max").trimmed().toLongLong(&ok);
    if (ok) {
        const qint64 groupNow = readSmallFile("/sys/fs/cgroup/memory.current").trimmed().toLongLong();
        available = std::min(available, std::max<qint64>(0, groupMax - groupNow));
    }
    // So does an address-space limit (ulimit -v), less what the process maps already.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const qint64 mapped = meminfoField(readSmallFile("/proc/self/status"), "VmSize:").value_or(0);
        available = std::min(available, std::max<qint64>(0, qint64(limit.rlim_cur) - mapped));
    }
    return available;
}

void setAvailableMemoryForTesting(qint64 bytes) {
    availableMemoryForTesting = bytes;
}

const char* TooLarge::what() const noexcept {
    return "the result is too large for the memory available";
}

Scope::Scope() {
    ++scopeDepth;
    measure();
}

Scope::~Scope() {
    if (--scopeDepth == 0)
        detail::mostBytes.store(std::numeric_limits<qint64>::max(), std::memory_order_relaxed);
}

void measure() {
    if (scopeDepth > 0) detail::mostBytes.store(availableMemory() / kShare, std::memory_order_relaxed);
}

void detail::refuseUnlessCachesMakeRoom(qint64 bytes) {
    releaseAndMeasure();
    if (bytes * shares > mostBytes.load(std::memory_order_relaxed)) throw TooLarge();
}

void ensureAvailable(qint64 bytes) {
    if (scopeDepth == 0 || bytes <= availableMemory()) return;
    if (releaseAndMeasure() == 0 || bytes > availableMemory()) throw TooLarge();
}

CacheId addCache(qint64 bytes, std::function<void()> release) {
    Caches& registry = caches();
    const std::lock_guard lock(registry.mutex);
    const CacheId id = registry.next++;
    registry.entries.emplace(id, Cache{bytes, std::move(release)});
    return id;
}

void removeCache(CacheId id) {
    Caches& registry = caches();
    const std::lock_guard lock(registry.mutex);
    registry.entries.erase(id);
}

qint64 releaseCaches() {
    return releaseAndMeasure();
}

qint64 cachedBytes() {
    Caches& registry = caches();
    const std::lock_guard lock(registry.mutex);
    qint64 bytes = 0;
    for (const auto& entry : registry.entries)
        bytes += entry.second.bytes;
    return bytes;
}

namespace {
std::atomic<quint64> changes{0};
} // namespace

void noteChange() {
    changes.fetch_add(1, std::memory_order_relaxed);
}

quint64 changesNoted() {
    return changes.load(std::memory_order_relaxed);
}

qint64 bytesToWrite(qint64 removed, qint64 inserted) {
    return 2 * qint64(sizeof(char16_t)) * (removed + inserted);
}

} // namespace MemoryBound
