// Reads whole files and decodes them strictly with the in-process codecs.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"
#include "shared/HugePages.h"

#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace TextFileRead {

namespace {

qint64 availableMemoryForTesting = -1;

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

// The whole file; nothing when it cannot be read, TooLarge past largestOpenableSize(). A file of
// many megabytes is read into huge pages in place of readAll's 4 KiB pages, whose faults cost more
// than the reading.
std::optional<QByteArray> readAllBytes(QFile& in, ReadStatus& failure) {
    failure = ReadStatus::Unreadable;
    const qint64 limit = largestOpenableSize();
    const qint64 size = in.size();
    if (size > limit) {
        failure = ReadStatus::TooLarge;
        return std::nullopt;
    }
    if (size <= 0) {
        // A file that tells no size (those of /proc say 0): read it to its end, piece by piece,
        // and no further than the limit.
        QByteArray bytes;
        char piece[64 * 1024];
        for (;;) {
            const qint64 n = in.read(piece, sizeof piece);
            if (n < 0) return std::nullopt;
            if (n == 0) break;
            if (qint64(bytes.size()) + n > limit) {
                failure = ReadStatus::TooLarge;
                return std::nullopt;
            }
            bytes.append(piece, qsizetype(n));
        }
        return bytes;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    Memory::adviseHugePages(bytes.data(), std::size_t(bytes.size()));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const qint64 n = in.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) return std::nullopt;
        if (n == 0) break; // the file became shorter since it was measured
        got += qsizetype(n);
    }
    bytes.truncate(got);
    if (got == size) {
        // or longer: what came since, within the limit
        const QByteArray more = in.read(limit - size + 1);
        if (qint64(more.size()) > limit - size) {
            failure = ReadStatus::TooLarge;
            return std::nullopt;
        }
        bytes += more;
    }
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Line breaks: LF, CR LF and a lone CR each end a line. In UTF-16 a byte 0A or 0D may be half of
// another character: such a file is counted a little high, never low.
qint64 countLines(QByteArrayView bytes) {
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    qint64 lines = std::count(begin, end, '\n');
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p))));
         ++p)
        if (p + 1 == end || p[1] != '\n') ++lines;
    return lines;
}

template <class Decode> ReadResult readWith(const QString& file, Decode decode) {
    if (file.isEmpty()) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const qint64 available = availableMemory();
    ReadStatus failure = ReadStatus::Unreadable;
    const std::optional<QByteArray> bytes = readAllBytes(in, failure);
    if (!bytes) {
        ReadResult result{failure, QString()};
        if (failure == ReadStatus::TooLarge) {
            result.size = std::max(in.size(), largestOpenableSize() + 1);
            result.memoryNeeded = memoryToOpen(result.size, 0);
        }
        return result;
    }
    // Checked before decoding: the text and the window's lines are what take the memory.
    const qint64 needed = memoryToOpen(bytes->size(), countLines(*bytes));
    if (needed > available) return {ReadStatus::TooLarge, QString(), bytes->size(), needed};
    std::optional<QString> text = decode(*bytes);
    if (!text) return {ReadStatus::NotValid, QString()};
    return {ReadStatus::OK, std::move(*text)};
}

} // namespace

ReadResult ReadUTF8(const QString& file) {
    return readWith(file, Codecs::decodeUTF8);
}

ReadResult ReadUTF16LE(const QString& file) {
    return readWith(file, [](QByteArrayView bytes) { return Codecs::decodeUTF16(bytes, false); });
}

ReadResult ReadUTF16BE(const QString& file) {
    return readWith(file, [](QByteArrayView bytes) { return Codecs::decodeUTF16(bytes, true); });
}

ReadResult ReadMacJapanese(const QString& file) {
    return readWith(file, Codecs::decodeMacJapanese);
}

ReadResult ReadCP932(const QString& file) {
    return readWith(file, Codecs::decodeCP932);
}

qint64 availableMemory() {
    if (availableMemoryForTesting >= 0) return availableMemoryForTesting;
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

qint64 memoryToOpen(qint64 bytes, qint64 lines) {
    return bytes * kMemoryPerFileByte + lines * kMemoryPerLine;
}

qint64 largestOpenableSize() {
    return availableMemory() / kMemoryPerFileByte;
}

} // namespace TextFileRead
