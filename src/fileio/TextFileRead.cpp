// Reads whole files and decodes them strictly with the in-process codecs.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"
#include "shared/HugePages.h"

#include <QFile>
#include <QStringDecoder>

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
    Memory::populateInParallel(bytes.data(), std::size_t(bytes.size()));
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

namespace {

// A UTF-8 file from this size on is decoded as it is read, kReadBlock bytes at a time: its bytes are
// never all in memory beside its text (which would raise the peak by the file's size) and no buffer
// for them has to be cleared by the kernel first.
constexpr qint64 kStreamFrom = 8 * 1024 * 1024;
constexpr qsizetype kReadBlock = 4 * 1024 * 1024;

// Where the sequence that `bytes` ends inside of starts, or its size when it ends on a boundary.
qsizetype completeSequences(const char* bytes, qsizetype size) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80) continue;
        const qsizetype length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// The same outcome as reading the whole file and decoding it: the bytes and line breaks are counted
// first (the memory check comes before decoding), then the file is read again and decoded block by
// block, each block cut where a sequence ends. A decoder that keeps no state between blocks treats a
// sequence cut at the end of a block as an error, so a file whose last block ends inside one, or
// that is malformed anywhere, is refused as a whole. Reading stops at the size counted first.
ReadResult readUTF8InBlocks(QFile& in) {
    const qint64 available = availableMemory();
    const qint64 limit = largestOpenableSize();
    const auto tooLarge = [&](qint64 size) {
        ReadResult result{ReadStatus::TooLarge, QString()};
        result.size = std::max(size, limit + 1);
        result.memoryNeeded = memoryToOpen(result.size, 0);
        return result;
    };
    if (in.size() > limit) return tooLarge(in.size());
    QByteArray block(kReadBlock + 4, Qt::Uninitialized);
    qint64 total = 0, lines = 0;
    bool crBefore = false;
    for (;;) {
        const qint64 n = in.read(block.data(), kReadBlock);
        if (n < 0) return {};
        if (n == 0) break;
        total += n;
        if (total > limit) return tooLarge(total);
        lines += countLines(QByteArrayView(block.data(), n));
        if (crBefore && block[0] == '\n') --lines; // one CR LF, counted as a lone CR before
        crBefore = block[n - 1] == '\r';
    }
    if (in.error() != QFileDevice::NoError) return {};
    const qint64 needed = memoryToOpen(total, lines);
    if (needed > available) return {ReadStatus::TooLarge, QString(), total, needed};
    if (!in.seek(0)) return {};

    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text(decoder.requiredSpace(total), Qt::Uninitialized);
    Memory::adviseHugePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
    QChar* out = text.data();
    qint64 done = 0;
    qsizetype carried = 0; // the start of a sequence the last block ended inside of
    while (done < total) {
        const qint64 n = in.read(block.data() + carried, std::min<qint64>(kReadBlock, total - done));
        if (n < 0) return {};
        if (n == 0) break;
        done += n;
        const qsizetype held = carried + qsizetype(n);
        const qsizetype cut = done < total ? completeSequences(block.constData(), held) : held;
        out = decoder.appendToBuffer(out, QByteArrayView(block.constData(), cut));
        if (decoder.hasError()) return {ReadStatus::NotValid, QString()};
        carried = held - cut;
        std::memmove(block.data(), block.constData() + cut, std::size_t(carried));
    }
    if (carried > 0) {
        out = decoder.appendToBuffer(out, QByteArrayView(block.constData(), carried));
        if (decoder.hasError()) return {ReadStatus::NotValid, QString()};
    }
    if (in.error() != QFileDevice::NoError) return {};
    text.truncate(out - text.constData());
    return {ReadStatus::OK, std::move(text)};
}

} // namespace

ReadResult ReadUTF8(const QString& file) {
    if (!file.isEmpty()) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly) && in.size() >= kStreamFrom) return readUTF8InBlocks(in);
    }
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
