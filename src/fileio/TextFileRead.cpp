// Reads whole files and decodes them strictly with the in-process codecs.
#include "fileio/TextFileRead.h"

#include "fileio/Codecs.h"
#include "fileio/DoubleByteCodec.h"
#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/ParallelParts.h"

#include <QFile>

#include <unistd.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace TextFileRead {

namespace {

// Between two pieces of a reading, each of a few MiB: the windows are repainted when that is due
// (the pieces are few, so the clock is read at each) and a cancel of the opening ends the reading.
void betweenPieces() {
    LongWork::whileWaiting();
    LongWork::poll();
}

// Whether the opening was cancelled, for the threads that read parts of the file: `flag` is
// LongWork::cancelFlag(), taken on the main thread.
bool cancelRaised(const std::atomic<bool>* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

// Appends what is left of the file, through a small piece at a time, so that a file that tells
// no size, or grew since it was measured, is read no further than the limit and nothing is taken
// for what may never come. False on a read error, or past the limit (TooLarge).
bool appendTheRest(QFile& in, QByteArray& bytes, qint64 limit, ReadStatus& failure) {
    char piece[64 * 1024];
    for (;;) {
        const qint64 n = in.read(piece, sizeof piece);
        if (n < 0) return false;
        if (n == 0) return true;
        LongWork::poll();
        if (qint64(bytes.size()) + n > limit) {
            failure = ReadStatus::TooLarge;
            return false;
        }
        bytes.append(piece, qsizetype(n));
    }
}

bool readInParallel = true;

// The LF bytes in [from, to). Blocks of 64 bytes are counted into a byte without a branch, so
// that the compiler vectorises the count (a plain count goes byte by byte).
qint64 countLineFeeds(const char* from, const char* to) {
    constexpr qsizetype kBlock = 64;
    qint64 count = 0;
    for (; to - from >= kBlock; from += kBlock) {
        quint8 inBlock = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            inBlock += quint8(from[k] == '\n');
        count += inBlock;
    }
    for (; from < to; ++from)
        count += *from == '\n';
    return count;
}

// countLines() below, a byte at a time for LFs the compiler vectorises and a search for each CR.
qint64 countLinesPlain(const char* from, const char* to, const char* end) {
    qint64 lines = countLineFeeds(from, to);
    for (const char* p = from; (p = static_cast<const char*>(std::memchr(p, '\r', std::size_t(to - p)))); ++p)
        if (p + 1 == end || p[1] != '\n') ++lines;
    return lines;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// countLines() below with the 512-bit instructions: a mask of the LFs and one of the CRs for each
// block of 64 bytes, read once, the rest as above.
__attribute__((target("popcnt,avx512f,avx512bw"))) qint64 countLinesWide(const char* from, const char* to,
                                                                         const char* end) {
    const __m512i lineFeed = _mm512_set1_epi8('\n'), carriageReturn = _mm512_set1_epi8('\r');
    qint64 lines = 0;
    for (; to - from >= 64; from += 64) {
        const __m512i bytes = _mm512_loadu_si512(from);
        const quint64 lineFeeds = _mm512_cmpeq_epi8_mask(bytes, lineFeed);
        const quint64 returns = _mm512_cmpeq_epi8_mask(bytes, carriageReturn);
        // A CR counts unless a LF follows it, the byte after the block too (up to `end`).
        const quint64 lineFeedAfter = lineFeeds >> 1 | quint64(from + 64 < end && from[64] == '\n') << 63;
        lines += std::popcount(lineFeeds) + std::popcount(returns & ~lineFeedAfter);
    }
    return lines + countLinesPlain(from, to, end);
}

bool linesCountedWide() {
    __builtin_cpu_init(); // may run before the constructors that would have done it
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}
#endif

// Line breaks in [from, to): LF, CR LF and a lone CR each end a line; a CR looks at the byte after
// it, up to `end`. In UTF-16 a byte 0A or 0D may be half of another character: such a file is
// counted a little high, never low.
qint64 countLines(const char* from, const char* to, const char* end) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool wide = linesCountedWide();
    if (wide) return countLinesWide(from, to, end);
#endif
    return countLinesPlain(from, to, end);
}

qint64 countLines(QByteArrayView bytes) {
    const char* end = bytes.data() + bytes.size();
    return countLines(bytes.data(), end, end);
}

// countLines() of a large whole on all cores, a MiB each: a CR at the end of one looks at the byte
// after it in the next.
qint64 countLinesInParallel(QByteArrayView bytes) {
    constexpr qsizetype kPart = 1024 * 1024;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const std::size_t parts = std::size_t((bytes.size() + kPart - 1) / kPart);
    std::vector<qint64> counts(parts, 0);
    Parallel::forEachPart(parts, [&](std::size_t k, std::size_t) {
        const char* const from = begin + qsizetype(k) * kPart;
        counts[k] = countLines(from, std::min(from + kPart, end), end);
    });
    return std::accumulate(counts.begin(), counts.end(), qint64(0));
}

// Reads exactly `n` bytes at `offset`; false on an error or when the file ends first.
bool readAt(int fd, char* out, qint64 n, qint64 offset) {
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, std::size_t(n), off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        n -= got;
        offset += got;
    }
    return true;
}

// A file from this size on is read on all cores, a part of kReadPart bytes at a time, each part's
// line breaks counted while its bytes are fresh in the cache: the fresh pages of the buffer are
// cleared by the kernel on every core at once as they are first written, and the copying and the
// counting are shared too.
constexpr qint64 kReadInPartsFrom = 8 * 1024 * 1024;
constexpr qint64 kReadPart = 1024 * 1024;
// Read in order, a file is read this much at a time, so that a cancel is heard in between.
constexpr qint64 kReadPiece = 4 * 1024 * 1024;

// Fills `bytes` with the file's first bytes.size() bytes in parts on all cores and counts their
// lines as countLines() does; false when a part could not be read whole (the file failed, or
// became shorter): the caller then reads it in order.
bool readInParts(int fd, QByteArray& bytes, qint64& lines) {
    const qint64 size = bytes.size();
    const std::size_t count = std::size_t((size + kReadPart - 1) / kReadPart);
    struct Part {
        qint64 lines = 0;
        char first = 0, last = 0;
    };
    std::vector<Part> parts(count);
    std::atomic<bool> failed{false};
    const std::atomic<bool>* cancelled = LongWork::cancelFlag();
    char* const base = bytes.data();
    const auto readPart = [&](std::size_t k, std::size_t) {
        // On the calling thread the windows are kept painted between its parts.
        LongWork::whileWaiting();
        if (failed.load(std::memory_order_relaxed) || cancelRaised(cancelled)) return;
        const qint64 from = qint64(k) * kReadPart;
        const qint64 n = std::min(kReadPart, size - from);
        char* const at = base + from;
        if (!readAt(fd, at, n, from)) {
            failed = true;
            return;
        }
        // A CR at the part's end counts as a lone one here, and is made one CR LF below.
        parts[k] = {countLines(at, at + n, at + n), at[0], at[n - 1]};
    };
    Parallel::forEachPart(count, readPart, LongWork::whileWaiting, LongWork::pumpIntervalMs());
    LongWork::poll();
    if (failed) return false;
    lines = 0;
    for (std::size_t k = 0; k < count; ++k) {
        lines += parts[k].lines;
        if (k > 0 && parts[k - 1].last == '\r' && parts[k].first == '\n') --lines;
    }
    return true;
}

// The whole file; nothing when it cannot be read, TooLarge past largestOpenableSize(). A file of
// many megabytes is read into huge pages in place of readAll's 4 KiB pages, whose faults cost more
// than the reading. `lines` is its countLines() when the reading counted them, else -1.
std::optional<QByteArray> readAllBytes(QFile& in, ReadStatus& failure, qint64& lines) {
    failure = ReadStatus::Unreadable;
    lines = -1;
    const qint64 limit = largestOpenableSize();
    const qint64 size = in.size();
    if (size > limit) {
        failure = ReadStatus::TooLarge;
        return std::nullopt;
    }
    if (size <= 0) {
        // A file that tells no size (those of /proc say 0): read it to its end, piece by piece.
        QByteArray bytes;
        if (!appendTheRest(in, bytes, limit, failure)) return std::nullopt;
        return bytes;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    Memory::adviseHugePages(bytes.data(), std::size_t(bytes.size()));
    qsizetype got = 0;
    if (readInParallel && size >= kReadInPartsFrom && Parallel::workerCount(2) > 1 && in.handle() >= 0 &&
        readInParts(in.handle(), bytes, lines)) {
        got = bytes.size();
        if (!in.seek(size)) return std::nullopt;
    } else {
        Memory::populateInParallel(bytes.data(), std::size_t(bytes.size()));
        while (got < bytes.size()) {
            const qint64 n = in.read(bytes.data() + got, std::min<qint64>(kReadPiece, bytes.size() - got));
            if (n < 0) return std::nullopt;
            if (n == 0) break; // the file became shorter since it was measured
            got += qsizetype(n);
            betweenPieces();
        }
        bytes.truncate(got);
    }
    // Or longer: what came since, within the limit.
    if (got == size) {
        if (!appendTheRest(in, bytes, limit, failure)) return std::nullopt;
        if (bytes.size() != got) lines = -1; // counted again, whole
    }
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

template <class Decode> ReadResult readWith(const QString& file, Decode decode) {
    if (file.isEmpty()) return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const qint64 available = availableMemory();
    ReadStatus failure = ReadStatus::Unreadable;
    qint64 lines = -1;
    const std::optional<QByteArray> bytes = readAllBytes(in, failure, lines);
    if (!bytes) {
        ReadResult result{failure, QString()};
        if (failure == ReadStatus::TooLarge) {
            result.size = std::max(in.size(), largestOpenableSize() + 1);
            result.memoryNeeded = memoryToOpen(result.size, 0);
        }
        return result;
    }
    // Checked before decoding: the text and the window's lines are what take the memory.
    const qint64 needed = memoryToOpen(bytes->size(), lines >= 0 ? lines : countLinesInParallel(*bytes));
    if (needed > available) return {ReadStatus::TooLarge, QString(), bytes->size(), needed};
    LongWork::poll();
    std::optional<QString> text = decode(*bytes);
    LongWork::poll();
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
        betweenPieces();
    }
    if (in.error() != QFileDevice::NoError) return {};
    const qint64 needed = memoryToOpen(total, lines);
    if (needed > available) return {ReadStatus::TooLarge, QString(), total, needed};
    if (!in.seek(0)) return {};

    // A unit for each byte at most.
    QString text = Memory::withHugePages(qsizetype(total));
    text.resize(qsizetype(total)); // the units are left uninitialised
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    char16_t* const roomEnd = out + total;
    const auto decode = [&](qsizetype size) {
        const Codecs::Utf8Decoding decoded =
            Codecs::decodeUtf8Into(QByteArrayView(block.constData(), size), out, roomEnd - out);
        out = decoded.end;
        return decoded.outcome == Codecs::Utf8Decoded::Done;
    };
    qint64 done = 0;
    qsizetype carried = 0; // the start of a sequence the last block ended inside of
    while (done < total) {
        const qint64 n = in.read(block.data() + carried, std::min<qint64>(kReadBlock, total - done));
        if (n < 0) return {};
        if (n == 0) break;
        done += n;
        const qsizetype held = carried + qsizetype(n);
        const qsizetype cut = done < total ? completeSequences(block.constData(), held) : held;
        if (!decode(cut)) return {ReadStatus::NotValid, QString()};
        carried = held - cut;
        std::memmove(block.data(), block.constData() + cut, std::size_t(carried));
        betweenPieces();
    }
    if (carried > 0) {
        if (!decode(carried)) return {ReadStatus::NotValid, QString()};
    }
    if (in.error() != QFileDevice::NoError) return {};
    text.truncate(out - reinterpret_cast<const char16_t*>(text.constData()));
    return {ReadStatus::OK, std::move(text)};
}

} // namespace

namespace {

// A large UTF-8 or CP932 file is read and decoded on all cores, kPart bytes at a time, each part
// read once: the bytes are never all in memory, the lines are checked against the memory available
// as they are counted, and the clearing of the text's fresh pages by the kernel, most of the cost of
// a first write to them, runs on every core as the parts are decoded into it.
constexpr qint64 kPart = 1024 * 1024;
// What is read past a part's nominal end at first, to find where it ends.
constexpr qint64 kLookFirst = 4 * 1024;

inline bool isContinuation(uchar c) {
    return (c & 0xC0) == 0x80;
}

// One part of the file: its bytes begin and end where a character does, so that each decodes
// alone as it would within the whole.
struct FilePart {
    qint64 from = 0, to = 0;
    qint64 lines = 0;
    qint64 units = 0; // the UTF-16 units its bytes decode to, when they are valid
    qint64 at = 0;    // where its text starts in the whole text
    char first = 0, last = 0;
};

// How the bytes of one encoding are cut into parts that decode alone, and how a part is counted
// and decoded. A part's bytes are looked for from `before` bytes ahead of its nominal start to
// `after` bytes past its nominal end.
struct PartCoding {
    qint64 before, after;
    // The first place from b + at on (within b[0, n)) where a part may begin; -1 when there is none.
    qint64 (*cut)(const uchar* b, qint64 at, qint64 n);
    // The units the n bytes decode to when they are valid, at least what decode() writes of them.
    qint64 (*units)(const uchar* b, qint64 n);
    // Decodes the n bytes into exactly `units` units at `out`, writing nothing past them.
    enum class Outcome { Done, NotValid, Changed };
    Outcome (*decode)(const uchar* b, qint64 n, QChar* out, qint64 units);
};

// UTF-8: a part's nominal start moved past at most three continuation bytes (as far as the file
// is valid).
qint64 utf8Cut(const uchar* b, qint64 at, qint64 n) {
    for (qint64 skipped = 0; skipped < 3 && at < n && isContinuation(b[at]); ++skipped)
        ++at;
    return std::min(at, n);
}

// The bytes of a part that are not continuation bytes, and the leads of four-byte sequences
// (a surrogate pair each): exactly its decoded length when the part is valid.
qint64 utf8Units(const uchar* b, qint64 n) {
    // In blocks of 64 bytes counted into a byte (at most 2 a byte), which the compiler vectorises.
    constexpr qint64 kBlock = 64;
    qint64 units = 0, i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        quint8 inBlock = 0;
        for (qint64 k = 0; k < kBlock; ++k)
            inBlock += quint8(quint8(!isContinuation(b[i + k])) + quint8(b[i + k] >= 0xF0));
        units += inBlock;
    }
    for (; i < n; ++i)
        units += qint64(!isContinuation(b[i])) + qint64(b[i] >= 0xF0);
    return units;
}

PartCoding::Outcome utf8Decode(const uchar* b, qint64 n, QChar* out, qint64 units) {
    // Written straight into its place, never past it: a part that changed since it was counted
    // may need more room than it has, or less.
    const Codecs::Utf8Decoding decoded =
        Codecs::decodeUtf8Into(QByteArrayView(b, n), reinterpret_cast<char16_t*>(out), units);
    switch (decoded.outcome) {
    case Codecs::Utf8Decoded::NotValid:
        return PartCoding::Outcome::NotValid;
    case Codecs::Utf8Decoded::NoRoom:
        return PartCoding::Outcome::Changed;
    case Codecs::Utf8Decoded::Done:
        break;
    }
    return decoded.end - reinterpret_cast<char16_t*>(out) == units ? PartCoding::Outcome::Done
                                                                   : PartCoding::Outcome::Changed;
}

// CP932: a part begins after a byte that no code has as its lead or trail byte, looked for within
// this many bytes of its nominal start. A file with a longer stretch without one is read whole.
constexpr qint64 kCp932Reach = 64 * 1024;

qint64 cp932Cut(const uchar* b, qint64 at, qint64 n) {
    for (qint64 i = at - 1; i < std::min(n, at - 1 + kCp932Reach); ++i)
        if (DoubleByteCodec::beginsPartAfter(b[i])) return i + 1;
    return -1;
}

qint64 cp932Units(const uchar* b, qint64 n) {
    return DoubleByteCodec::cp932().partLength(QByteArrayView(b, n));
}

PartCoding::Outcome cp932Decode(const uchar* b, qint64 n, QChar* out, qint64 units) {
    // Written straight into its place: the decoder never writes past the room. Bytes that are not
    // valid here may have changed since they were counted; the whole reading tells which.
    const qsizetype written =
        DoubleByteCodec::cp932().decodePart(QByteArrayView(b, n), reinterpret_cast<char16_t*>(out), units);
    return written == units ? PartCoding::Outcome::Done : PartCoding::Outcome::Changed;
}

constexpr PartCoding kUtf8Parts{0, 3, utf8Cut, utf8Units, utf8Decode};
constexpr PartCoding kCp932Parts{1, kCp932Reach, cp932Cut, cp932Units, cp932Decode};

// The parts of a reading as they are counted, taken in order: where each part's text starts is
// known once every part before it has been counted, and so are the lines before it.
class CountedInOrder {
public:
    CountedInOrder(std::vector<FilePart>& parts, qint64 size, qint64 available)
        : parts_(parts), counted_(parts.size(), 0), size_(size), available_(available) {}

    // Part k has been counted (`counted`), or could not be (the file changed or failed, or the
    // reading was cancelled): then no part waits for it. False when the parts are no longer
    // counted in order, so that nothing is decoded.
    bool done(std::size_t k, bool counted) {
        const std::lock_guard lock(mutex_);
        if (!counted) stopped_ = true;
        counted_[k] = 1;
        for (; !stopped_ && known_ < parts_.size() && counted_[known_]; ++known_) {
            FilePart& part = parts_[known_];
            // Two parts that do not meet were read while the file changed.
            if (known_ > 0 && parts_[known_ - 1].to != part.from) {
                stopped_ = true;
                break;
            }
            part.at = units_;
            units_ += part.units;
            if (part.to == part.from) continue;
            lines_ += part.lines;
            if (before_ == '\r' && part.first == '\n') --lines_; // one CR LF, counted as a lone CR before
            before_ = part.last;
        }
        // Lines are only ever added: once those counted take more than the memory available, nothing
        // more is decoded, and the whole is still counted for the memory it would need.
        if (memoryToOpen(size_, lines_) > available_) tooLarge_.store(true, std::memory_order_relaxed);
        advanced_.notify_all();
        return !stopped_;
    }

    // Waits until part k's text has its place: where it starts, or -1 when the parts stopped.
    qint64 placeOf(std::size_t k) {
        std::unique_lock lock(mutex_);
        advanced_.wait(lock, [&] { return stopped_ || known_ > k; });
        return stopped_ ? -1 : parts_[k].at;
    }

    bool tooLarge() const { return tooLarge_.load(std::memory_order_relaxed); }
    // Once every part is done: whether every one was counted in order, and the whole's units and lines.
    bool whole() const { return !stopped_ && known_ == parts_.size(); }
    qint64 units() const { return units_; }
    qint64 lines() const { return lines_; }

private:
    std::vector<FilePart>& parts_;
    std::vector<char> counted_;
    const qint64 size_, available_;
    std::mutex mutex_;
    std::condition_variable advanced_;
    std::size_t known_ = 0; // every part before this one is counted and has its place
    qint64 units_ = 0, lines_ = 0;
    char before_ = 0;
    bool stopped_ = false;
    std::atomic<bool> tooLarge_{false};
};

// Nothing when the file changed or failed while it was read, or could not be cut into parts: the
// caller reads it again another way.
//
// Each part is read once: its bytes, fresh in the cache, are counted (their units and lines), and
// decoded into their place in the text as soon as the parts before them are counted, which the
// threads reading them, a part behind, do at about the same time. The text has room for a unit for
// each byte, which valid bytes never pass; only the memory its units are written to is taken. The
// lines are checked against the memory available as they are counted, and nothing more is decoded
// once they are past it (the file is within largestOpenableSize(), which holds its text).
std::optional<ReadResult> readInParts(QFile& in, qint64 size, const PartCoding& coding) {
    const int fd = in.handle();
    if (fd < 0 || size <= 0) return std::nullopt;
    const std::size_t count = std::size_t((size + kPart - 1) / kPart);
    const std::size_t workers = Parallel::workerCount(count);
    std::vector<FilePart> parts(count);
    const qint64 room = coding.before + kPart + coding.after;
    // Each thread's own buffer, kept from part to part: mapping fresh 4 KiB pages costs more than
    // reading bytes into them, much more on a virtual machine that maps each through its host.
    const Memory::SlotBlock buffers(std::size_t(room), workers);
    CountedInOrder inOrder(parts, size, availableMemory());
    QString text = Memory::withHugePages(qsizetype(size));
    QChar* const out = text.data();
    const qint64 capacity = Memory::roomOf(text);
    std::atomic<bool> changed{false}, notValid{false};
    const std::atomic<bool>* cancelled = LongWork::cancelFlag();

    // Reads and counts part k into `buffer`: where its bytes are there, or false when the file
    // changed or failed, or the reading is cancelled.
    const auto countPart = [&](std::size_t k, char* buffer, qint64& head, qint64& end) {
        if (changed.load(std::memory_order_relaxed) || cancelRaised(cancelled)) return false;
        const qint64 nominal = qint64(k) * kPart;
        const qint64 origin = k > 0 ? nominal - coding.before : 0; // where the buffer's bytes start
        const qint64 n = std::min(room, size - origin);
        // A part nearly always ends within a few bytes of its nominal end: the bytes further on are
        // read only when no place to end it was found before them.
        qint64 got = std::min(coding.before + kPart + kLookFirst, n);
        if (!readAt(fd, buffer, got, origin)) return false;
        const auto* b = reinterpret_cast<const uchar*>(buffer);
        const qint64 start = nominal - origin;
        head = k > 0 ? coding.cut(b, start, got) : 0;
        end = nominal + kPart < size ? coding.cut(b, start + kPart, got) : got;
        if (end < 0 && got < n) {
            if (!readAt(fd, buffer + got, n - got, origin + got)) return false;
            got = n;
            end = coding.cut(b, start + kPart, got);
        }
        if (head < 0 || end < 0) return false;
        FilePart& part = parts[k];
        part.from = origin + head;
        part.to = origin + std::max(head, end);
        if (end <= head) return true;
        part.lines = countLines(QByteArrayView(buffer + head, end - head));
        part.units = coding.units(b + head, end - head);
        part.first = char(b[head]);
        part.last = char(b[end - 1]);
        return true;
    };
    const auto readPart = [&](std::size_t k, std::size_t worker) {
        // On the calling thread the windows are kept painted between its parts.
        LongWork::whileWaiting();
        char* const buffer = buffers.slot(worker);
        qint64 head = 0, end = 0;
        bool counted = false;
        try {
            counted = countPart(k, buffer, head, end);
        } catch (...) {
            inOrder.done(k, false); // no part waits for this one
            throw;
        }
        if (!counted) changed = true;
        if (!inOrder.done(k, counted)) return;
        const qint64 at = inOrder.placeOf(k);
        const FilePart& part = parts[k];
        if (at < 0 || end <= head || inOrder.tooLarge() || notValid.load(std::memory_order_relaxed) ||
            cancelRaised(cancelled))
            return;
        // More units than bytes before it: bytes that are not valid, or changed; the whole reading
        // tells which.
        if (part.units > capacity - at) {
            changed = true;
            return;
        }
        const auto* b = reinterpret_cast<const uchar*>(buffer);
        switch (coding.decode(b + head, end - head, out + at, part.units)) {
        case PartCoding::Outcome::Done:
            break;
        case PartCoding::Outcome::NotValid:
            notValid = true;
            break;
        case PartCoding::Outcome::Changed:
            changed = true;
            break;
        }
    };
    Parallel::forEachPart(count, readPart, LongWork::whileWaiting, LongWork::pumpIntervalMs());
    LongWork::poll();
    if (changed || !inOrder.whole()) return std::nullopt;
    const qint64 needed = memoryToOpen(size, inOrder.lines());
    if (inOrder.tooLarge()) return ReadResult{ReadStatus::TooLarge, QString(), size, needed};
    if (notValid) return ReadResult{ReadStatus::NotValid, QString()};
    // The units written, within the room; the room past them, never written, is given back.
    text.resize(qsizetype(inOrder.units()));
    text.squeeze();
    return ReadResult{ReadStatus::OK, std::move(text)};
}

// Whether a file of this size is read in parts on all cores.
bool readsInParts(qint64 size) {
    return readInParallel && size >= kStreamFrom && size <= largestOpenableSize() &&
           Parallel::workerCount(2) > 1;
}

} // namespace

void setReadInParallelForTesting(bool parallel) {
    readInParallel = parallel;
}

ReadResult ReadUTF8(const QString& file) {
    if (!file.isEmpty()) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly) && in.size() >= kStreamFrom) {
            const qint64 size = in.size();
            if (readsInParts(size))
                if (std::optional<ReadResult> result = readInParts(in, size, kUtf8Parts))
                    return std::move(*result);
            if (!in.seek(0)) return {};
            return readUTF8InBlocks(in);
        }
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
    if (!file.isEmpty()) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly) && readsInParts(in.size()))
            if (std::optional<ReadResult> result = readInParts(in, in.size(), kCp932Parts))
                return std::move(*result);
    }
    return readWith(file, Codecs::decodeCP932);
}

qint64 availableMemory() {
    return MemoryBound::availableMemory();
}

void setAvailableMemoryForTesting(qint64 bytes) {
    MemoryBound::setAvailableMemoryForTesting(bytes);
}

qint64 memoryToOpen(qint64 bytes, qint64 lines) {
    return bytes * kMemoryPerFileByte + lines * kMemoryPerLine;
}

qint64 largestOpenableSize() {
    return availableMemory() / kMemoryPerFileByte;
}

} // namespace TextFileRead
