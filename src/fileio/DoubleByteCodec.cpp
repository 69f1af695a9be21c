// Builds the flat CP932 and MacJapanese lookup tables and converts with them.
#include "fileio/DoubleByteCodec.h"

#include "text/HugePages.h"
#include "text/ParallelParts.h"

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// GCC 12's own 512-bit intrinsics start from an undefined vector, which it then warns of (clang
// has no such warning, and would warn of the unknown name instead).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

using namespace CodecTables;

// What reading whole blocks of 64 bytes needs of a codec: its table of pairs and its two ranges of
// lead bytes.
struct DoubleByteBlockReader {
    const char16_t* pair;
    quint8 first0, last0, first1, last1;
    bool plainAscii;
};

namespace {

constexpr quint8 kUserAreaFirstLead = 0xF0;
constexpr char16_t kUserAreaFirstUnit = 0xE000;

constexpr int doubleIndex(quint8 lead, quint8 trail) {
    return (lead - 0x80) << 8 | trail;
}

constexpr quint8 trailAt(int index) {
    return quint8(index < 63 ? 0x40 + index : 0x41 + index);
}

// True for a decoded code unit, false for a marker (markers lie in the surrogate range).
constexpr bool isUnit(char16_t value) {
    return (value & 0xF800) != 0xD800;
}

const Sequence* findSequence(const CodecData& data, quint16 code) {
    for (std::size_t i = 0; i < data.sequenceCount; ++i) {
        if (data.sequences[i].code == code) return &data.sequences[i];
    }
    return nullptr;
}

} // namespace

DoubleByteCodec::DoubleByteCodec(const CodecData& data, quint8 userAreaLastLead) {
    single_.fill(kInvalid);
    double_.fill(kInvalid);
    encode_.fill(kLoss);

    const auto take = [&](quint16 code, char16_t value, char16_t* slot) {
        if (value == kNone) return;
        if (value == kLead)
            *slot = kLeadByte;
        else if (value == CodecTables::kSequence)
            addSequence(code, *findSequence(data, code), slot);
        else {
            *slot = value;
            addDecoded(code, value);
        }
    };
    for (int b = 0; b < 256; ++b)
        take(quint16(b), data.single[b], &single_[b]);
    for (std::size_t r = 0; r < data.rowCount; ++r) {
        const LeadRow& row = data.rows[r];
        for (int i = 0; i < 188; ++i) {
            const quint8 trail = trailAt(i);
            take(quint16(row.lead << 8 | trail), row.units[i], &double_[doubleIndex(row.lead, trail)]);
        }
    }
    for (std::size_t i = 0; i < data.preferredCount; ++i)
        encode_[data.preferred[i].unit] = data.preferred[i].code;
    for (std::size_t i = 0; i < data.oneWayCount; ++i)
        encode_[data.oneWay[i].unit] = data.oneWay[i].code;
    if (userAreaLastLead) addUserArea(userAreaLastLead);

    // The characters that begin a sequence send the encoder to their starter entry, which also
    // keeps the code of the character alone.
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        const char16_t first = sequences_[i].units[0];
        if (encode_[first] < kStarterBase || encode_[first] == kLoss) {
            starters_.push_back(Starter{encode_[first], {}});
            encode_[first] = quint16(kStarterBase + starters_.size() - 1);
        }
        starters_[encode_[first] - kStarterBase].sequences.push_back(quint16(i));
        longestSequence_ = std::max(longestSequence_, int(sequences_[i].length));
    }
    for (Starter& starter : starters_) {
        std::stable_sort(starter.sequences.begin(), starter.sequences.end(), [this](quint16 a, quint16 b) {
            return sequences_[a].length > sequences_[b].length;
        });
    }

    setUpFastPaths();
}

// The tables of the fast paths: the units held alone, and how blocks of bytes are read.
void DoubleByteCodec::setUpFastPaths() {
    for (int unit = 0; unit < 0x10000; ++unit) {
        const quint16 code = encode_[unit];
        if (code >= kStarterBase) continue;
        const char16_t back =
            code < 0x100 ? single_[code] : double_[doubleIndex(quint8(code >> 8), quint8(code))];
        if (back == unit && (code < 0x100 || single_[code >> 8] == kLeadByte))
            heldAlone_[unit >> 6] |= quint64(1) << (unit & 63);
    }
    plainAscii_ = true;
    for (int b = 0; b < 0x80; ++b)
        plainAscii_ = plainAscii_ && single_[b] == b && encode_[b] == b;
    // The lead bytes in ranges, the bytes between two runs of them taken in where none is valid alone.
    std::vector<ByteRange> ranges;
    for (int b = 0x80; b < 256; ++b) {
        if (single_[b] != kLeadByte) continue;
        const bool joins =
            !ranges.empty() && std::all_of(single_.begin() + ranges.back().last + 1, single_.begin() + b,
                                           [](char16_t value) { return value == kInvalid; });
        if (joins)
            ranges.back().last = quint8(b);
        else
            ranges.push_back({quint8(b), quint8(b)});
    }
    const bool leadsBelow0x80 = std::any_of(single_.begin(), single_.begin() + 0x80,
                                            [](char16_t value) { return value == kLeadByte; });
    inBlocks_ = sequences_.empty() && !leadsBelow0x80 && !ranges.empty() && ranges.size() <= 2;
    if (!inBlocks_) return;
    leadRanges_[0] = ranges.front();
    leadRanges_[1] = ranges.back();
    pair_.resize(0x10000 + 1); // one more, for readers that take 32 bits from an entry's place
    for (int lead = 0; lead < 256; ++lead)
        for (int next = 0; next < 256; ++next)
            pair_[next << 8 | lead] =
                single_[lead] == kLeadByte ? double_[doubleIndex(quint8(lead), quint8(next))] : single_[lead];
}

bool DoubleByteCodec::holdsEachUnit(QStringView text) const {
    const char16_t* const units = text.utf16();
    quint64 missing = 0; // no branch a unit: the text is nearly always held whole
    for (qsizetype i = 0; i < text.size(); ++i)
        missing |= ~heldAlone_[units[i] >> 6] & (quint64(1) << (units[i] & 63));
    return missing == 0;
}

void DoubleByteCodec::addDecoded(quint16 code, char16_t unit) {
    // Where several codes decode to one character, the first keeps it until the generated list of
    // preferred codes says otherwise.
    if (encode_[unit] == kLoss) encode_[unit] = code;
}

void DoubleByteCodec::addSequence(quint16 code, const CodecTables::Sequence& sequence, char16_t* slot) {
    Sequence copy{code, sequence.length, {}};
    std::copy(sequence.units, sequence.units + sequence.length, copy.units);
    *slot = char16_t(kSequenceBase + sequences_.size());
    sequences_.push_back(copy);
}

void DoubleByteCodec::addUserArea(quint8 lastLead) {
    char16_t unit = kUserAreaFirstUnit;
    for (int lead = kUserAreaFirstLead; lead <= lastLead; ++lead) {
        single_[lead] = kLeadByte;
        for (int i = 0; i < 188; ++i, ++unit) {
            const quint8 trail = trailAt(i);
            double_[doubleIndex(quint8(lead), trail)] = unit;
            encode_[unit] = quint16(lead << 8 | trail);
        }
    }
}

const DoubleByteCodec& DoubleByteCodec::cp932() {
    static const DoubleByteCodec codec(kCp932, 0); // Perl's table holds the user-defined area itself
    return codec;
}

const DoubleByteCodec& DoubleByteCodec::macJapanese() {
    static const DoubleByteCodec codec(kMacJapanese, 0xFC);
    return codec;
}

qsizetype DoubleByteCodec::decodedLength(const uchar* in, const uchar* end) const {
    qsizetype units = 0;
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            if (end - in < 2) return -1;
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            ++units;
            continue;
        }
        if (value == kInvalid || value == kLeadByte) return -1;
        units += sequences_[value - kSequenceBase].length;
    }
    return units;
}

namespace {

#if defined(__SSE2__)
// A bit for each of 16 bytes that lies in [first, last].
inline quint64 inRange(__m128i bytes, quint8 first, quint8 last) {
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(char(first)));
    const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(char(last - first))), shifted);
    return quint64(unsigned(_mm_movemask_epi8(inside)));
}

// Whether the 64 bytes from `in` are all below 0x80.
inline bool asciiBlock(const uchar* in) {
    __m128i high = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)));
    return _mm_movemask_epi8(high) == 0;
}

// 64 bytes below 0x80 as 64 UTF-16 units.
inline void widenBlock(const uchar* in, char16_t* o) {
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * i),
                         _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * i + 8),
                         _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    }
}
#endif

// Whether none of the `count` values from `values` is a marker.
inline bool allUnits(const char16_t* values, int count) {
#if defined(__SSE2__)
    __m128i markers = _mm_setzero_si128();
    int i = 0;
    for (; count - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
        markers = _mm_or_si128(markers, _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))),
                                                        _mm_set1_epi16(short(0xD800))));
    }
    bool marker = _mm_movemask_epi8(markers) != 0;
    for (; i < count; ++i)
        marker |= !isUnit(values[i]);
    return !marker;
#else
    bool marker = false;
    for (int i = 0; i < count; ++i)
        marker |= !isUnit(values[i]);
    return !marker;
#endif
}

// The lead bytes among 64 bytes, a bit each, from the bytes that can lead: read from the start of a
// character there (or of the byte after, which is then the trail of a lead byte before).
[[gnu::always_inline]] inline quint64 leadsAmong(quint64 canLead, bool trailFirst) {
    if (trailFirst) canLead &= ~quint64(1);
    // A run of bytes that can lead begins a character (the byte before it leads nothing), so every
    // other byte of the run from its first leads. Adding a run's first bit clears the whole run:
    // what the first bits at even places clear are the runs whose leads are at even places.
    constexpr quint64 kEven = 0x5555555555555555ull;
    const quint64 firsts = canLead & ~(canLead << 1);
    const quint64 evenRuns = canLead & ~(canLead + (firsts & kEven));
    return (evenRuns & kEven) | (canLead & ~evenRuns & ~kEven);
}

// Where a loop over blocks of 64 bytes stands: the bytes and units it has gone past, and whether
// the next block begins with the trail of a lead byte before it.
struct BlockWalk {
    const uchar* in;
    char16_t* o;
    bool trailFirst = false;

    // Past a block that wrote `count` units and held the lead bytes `leads`.
    void pass(int count, quint64 leads) {
        o += count;
        trailFirst = leads >> 63;
    }
    // Ends the walk, moving `from` and `to` on to where it stands: `valid` as it is given.
    bool end(const uchar*& from, char16_t*& to, bool valid) const {
        from = in + (valid ? trailFirst : 0);
        to = o;
        return valid;
    }
};

// The lead bytes among the 64 bytes from `in`, a bit each, read from the start of a character there
// (or of the byte after, which is then the trail of a lead byte before).
[[gnu::always_inline]] inline quint64 leadsInBlock(DoubleByteBlockReader r, const uchar* in,
                                                   bool trailFirst) {
#if defined(__SSE2__)
    quint64 canLead = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        canLead |= (inRange(bytes, r.first0, r.last0) | inRange(bytes, r.first1, r.last1)) << (16 * i);
    }
#else
    quint64 canLead = 0;
    for (int i = 0; i < 64; ++i) {
        const bool can = (in[i] >= r.first0 && in[i] <= r.last0) || (in[i] >= r.first1 && in[i] <= r.last1);
        canLead |= quint64(can) << i;
    }
#endif
    return leadsAmong(canLead, trailFirst);
}

// The lead bytes of the whole blocks of 64 bytes from `in` while more than 64 bytes are left,
// moving `in` on to the first byte after them, and whether that byte is the trail of the last.
[[gnu::always_inline]] inline qsizetype leadsInBlocks(DoubleByteBlockReader r, const uchar*& in,
                                                      const uchar* end, bool& trailFirst) {
    qsizetype leads = 0;
    for (; end - in > 64; in += 64) {
        const quint64 blockLeads = leadsInBlock(r, in, trailFirst);
        leads += std::popcount(blockLeads);
        trailFirst = blockLeads >> 63;
    }
    return leads;
}

// Decodes whole blocks of 64 bytes from `in` while more than 64 bytes are left and `oEnd` leaves
// room for 64 units, moving `in` and `o` on; false when the bytes are not valid.
[[gnu::always_inline]] inline bool decodeBlocks(DoubleByteBlockReader r, const uchar*& from, const uchar* end,
                                                char16_t*& to, const char16_t* oEnd) {
    // Held in locals: written through references, they would be stored again for every character.
    BlockWalk walk{from, to};
    const char16_t* const pair = r.pair;
    for (; end - walk.in > 64 && oEnd - walk.o >= 64; walk.in += 64) {
        const uchar* const in = walk.in;
        char16_t* const o = walk.o;
#if defined(__SSE2__)
        if (r.plainAscii && !walk.trailFirst && asciiBlock(in)) {
            widenBlock(in, o);
            walk.pass(64, 0);
            continue;
        }
#endif
        const bool trailFirst = walk.trailFirst;
        const quint64 leads = leadsInBlock(r, in, trailFirst);
        // Every byte that is no trail begins a character; a lead at the block's end reads its
        // trail from the next block, which is there. The two bytes are read as one little-endian
        // word, which is how the table is ordered. Four characters a turn: the turns past the last
        // character read the block's last byte and the one after it and write within the room of
        // 64 units, where the characters after them go.
        quint64 starts = ~((leads << 1) | quint64(trailFirst));
        const int count = std::popcount(starts);
        for (int i = 0; i < count; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const int at = std::countr_zero(starts | quint64(1) << 63);
                o[i + k] = pair[qFromLittleEndian<quint16>(in + at)];
                starts &= starts - 1;
            }
        }
        if (!allUnits(o, count)) return walk.end(from, to, false);
        walk.pass(count, leads);
    }
    return walk.end(from, to, true);
}

// The block loops built three ways, the fastest the processor runs taken once: plain; with the bit
// instructions (a population count, the lowest bit found and cleared in one instruction each),
// which most processors have; and with the 512-bit instructions that move words by a mask and read
// sixteen table entries at once, where the characters of a block are gathered from their positions
// and looked up sixteen at a time.
struct BlockLoops {
    qsizetype (*leads)(DoubleByteBlockReader r, const uchar*& in, const uchar* end, bool& trailFirst);
    bool (*decode)(DoubleByteBlockReader r, const uchar*& in, const uchar* end, char16_t*& o,
                   const char16_t* oEnd);
};

constexpr BlockLoops kPlainLoops{leadsInBlocks, decodeBlocks};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVAREL_BIT_INSTRUCTIONS __attribute__((target("popcnt,bmi")))
#define TOVAREL_WIDE_INSTRUCTIONS                                                                            \
    __attribute__((target("popcnt,bmi,avx512f,avx512bw,avx512vbmi,avx512vbmi2")))

TOVAREL_BIT_INSTRUCTIONS qsizetype leadsInBlocksBits(DoubleByteBlockReader r, const uchar*& in,
                                                     const uchar* end, bool& trailFirst) {
    return leadsInBlocks(r, in, end, trailFirst);
}

TOVAREL_BIT_INSTRUCTIONS bool decodeBlocksBits(DoubleByteBlockReader r, const uchar*& in, const uchar* end,
                                               char16_t*& o, const char16_t* oEnd) {
    return decodeBlocks(r, in, end, o, oEnd);
}

// A bit for each of the 64 bytes that lies in [first, last].
TOVAREL_WIDE_INSTRUCTIONS inline quint64 inWideRange(__m512i bytes, quint8 first, quint8 last) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(char(first))),
                                  _mm512_set1_epi8(char(last - first)));
}

// leadsInBlock() with a mask for each range.
TOVAREL_WIDE_INSTRUCTIONS inline quint64 leadsInWideBlock(DoubleByteBlockReader r, __m512i bytes,
                                                          bool trailFirst) {
    return leadsAmong(inWideRange(bytes, r.first0, r.last0) | inWideRange(bytes, r.first1, r.last1),
                      trailFirst);
}

TOVAREL_WIDE_INSTRUCTIONS qsizetype leadsInBlocksWide(DoubleByteBlockReader r, const uchar*& in,
                                                      const uchar* end, bool& trailFirst) {
    qsizetype leads = 0;
    for (; end - in > 64; in += 64) {
        const quint64 blockLeads = leadsInWideBlock(r, _mm512_loadu_si512(in), trailFirst);
        leads += std::popcount(blockLeads);
        trailFirst = blockLeads >> 63;
    }
    return leads;
}

// Looks up the first `count` (at most 32) of the 32 words and writes what they decode to at `o`,
// sixteen at a time; past `count` it may write up to 15 units more.
TOVAREL_WIDE_INSTRUCTIONS inline void lookUpWords(const char16_t* pair, __m512i words, int count,
                                                  char16_t* o) {
    // Each entry is read as the 32 bits from its place (the table has one entry more for the
    // last), of which the low 16 are the entry.
    const __m512i low = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(words));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        _mm512_cvtepi32_epi16(_mm512_i32gather_epi32(low, pair, 2)));
    if (count <= 16) return;
    const __m512i high = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(words, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16),
                        _mm512_cvtepi32_epi16(_mm512_i32gather_epi32(high, pair, 2)));
}

TOVAREL_WIDE_INSTRUCTIONS bool decodeBlocksWide(DoubleByteBlockReader r, const uchar*& from, const uchar* end,
                                                char16_t*& to, const char16_t* oEnd) {
    BlockWalk walk{from, to};
    // The word at each place of a block, its byte and the next (from the block read one byte on) as
    // one little-endian word: places 0 to 31, and 32 to 63.
    alignas(64) static constexpr quint8 kPlaces[2][64] = {
        {0,  64, 1,  65, 2,  66, 3,  67, 4,  68, 5,  69, 6,  70, 7,  71, 8,  72, 9,  73, 10, 74,
         11, 75, 12, 76, 13, 77, 14, 78, 15, 79, 16, 80, 17, 81, 18, 82, 19, 83, 20, 84, 21, 85,
         22, 86, 23, 87, 24, 88, 25, 89, 26, 90, 27, 91, 28, 92, 29, 93, 30, 94, 31, 95},
        {32, 96,  33, 97,  34, 98,  35, 99,  36, 100, 37, 101, 38, 102, 39, 103, 40, 104, 41, 105, 42, 106,
         43, 107, 44, 108, 45, 109, 46, 110, 47, 111, 48, 112, 49, 113, 50, 114, 51, 115, 52, 116, 53, 117,
         54, 118, 55, 119, 56, 120, 57, 121, 58, 122, 59, 123, 60, 124, 61, 125, 62, 126, 63, 127}};
    const __m512i firstPlaces = _mm512_load_si512(kPlaces[0]);
    const __m512i laterPlaces = _mm512_load_si512(kPlaces[1]);
    const __m512i markerBits = _mm512_set1_epi16(short(0xF800));
    const __m512i marker = _mm512_set1_epi16(short(0xD800));
    // A block writes at most 64 units and up to 15 more past them, which the next block overwrites.
    for (; end - walk.in > 64 && oEnd - walk.o >= 80; walk.in += 64) {
        const uchar* const in = walk.in;
        char16_t* const o = walk.o;
        const bool trailFirst = walk.trailFirst;
        const __m512i bytes = _mm512_loadu_si512(in);
        if (r.plainAscii && !trailFirst && _mm512_movepi8_mask(bytes) == 0) {
            _mm512_storeu_si512(o, _mm512_cvtepu8_epi16(_mm512_castsi512_si256(bytes)));
            _mm512_storeu_si512(o + 32, _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(bytes, 1)));
            walk.pass(64, 0);
            continue;
        }
        const quint64 leads = leadsInWideBlock(r, bytes, trailFirst);
        const quint64 starts = ~((leads << 1) | quint64(trailFirst));
        const __m512i next = _mm512_loadu_si512(in + 1); // the byte after the block is there
        const __m512i firstWords = _mm512_maskz_compress_epi16(
            __mmask32(starts), _mm512_permutex2var_epi8(bytes, firstPlaces, next));
        const __m512i laterWords = _mm512_maskz_compress_epi16(
            __mmask32(starts >> 32), _mm512_permutex2var_epi8(bytes, laterPlaces, next));
        const int firstCount = std::popcount(quint32(starts));
        const int count = firstCount + std::popcount(quint32(starts >> 32));
        lookUpWords(r.pair, firstWords, firstCount, o);
        lookUpWords(r.pair, laterWords, count - firstCount, o + firstCount);
        const quint64 written = count == 64 ? ~quint64(0) : (quint64(1) << count) - 1;
        const __mmask32 low = __mmask32(written), high = __mmask32(written >> 32);
        // Only the units written are read back: a read past them could be the first touch of a
        // fresh page of the text, which the kernel would then map to its page of zeros and have to
        // replace at the next write, telling every core the mapping changed.
        if (_mm512_mask_cmpeq_epi16_mask(low, _mm512_and_si512(_mm512_maskz_loadu_epi16(low, o), markerBits),
                                         marker) |
            _mm512_mask_cmpeq_epi16_mask(
                high, _mm512_and_si512(_mm512_maskz_loadu_epi16(high, o + 32), markerBits), marker))
            return walk.end(from, to, false);
        walk.pass(count, leads);
    }
    return walk.end(from, to, true);
}

// The loops each processor runs, plainest first.
std::vector<BlockLoops> runnableLoops() {
    std::vector<BlockLoops> loops{kPlainLoops};
    __builtin_cpu_init(); // may run before the constructors that would have done it
    if (!__builtin_cpu_supports("popcnt") || !__builtin_cpu_supports("bmi")) return loops;
    loops.push_back({leadsInBlocksBits, decodeBlocksBits});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2"))
        loops.push_back({leadsInBlocksWide, decodeBlocksWide});
    return loops;
}
#else
std::vector<BlockLoops> runnableLoops() {
    return {kPlainLoops};
}
#endif

const std::vector<BlockLoops>& runnable() {
    static const std::vector<BlockLoops> loops = runnableLoops();
    return loops;
}

// The loops in use: the fastest unless a test chose others.
std::atomic<const BlockLoops*> inUse{nullptr};

const BlockLoops& blockLoops() {
    const BlockLoops* loops = inUse.load(std::memory_order_relaxed);
    return loops ? *loops : runnable().back();
}

} // namespace

qsizetype DoubleByteCodec::countUnits(const uchar* in, const uchar* end) const {
    if (!inBlocks_) return decodedLength(in, end);
    // The blocks and the bytes after them are read as decodeInto() reads them.
    const uchar* const start = in;
    bool trailFirst = false;
    const DoubleByteBlockReader reader = blockReader();
    qsizetype leads = blockLoops().leads(reader, in, end, trailFirst);
    for (in += trailFirst; in < end;) {
        if (single_[*in] == kLeadByte) {
            ++leads;
            in += 2;
        } else {
            ++in;
        }
    }
    return (end - start) - leads;
}

int DoubleByteCodec::blockLoopKinds() {
    return int(runnable().size());
}

void DoubleByteCodec::setBlockLoopsForTesting(int kind) {
    inUse = &runnable()[std::size_t(std::clamp(kind, 0, blockLoopKinds() - 1))];
}

DoubleByteBlockReader DoubleByteCodec::blockReader() const {
    return {pair_.data(),         leadRanges_[0].first, leadRanges_[0].last,
            leadRanges_[1].first, leadRanges_[1].last,  plainAscii_};
}

char16_t* DoubleByteCodec::decodeInto(const uchar* in, const uchar* end, char16_t* o,
                                      const char16_t* oEnd) const {
    if (inBlocks_) {
        const DoubleByteBlockReader reader = blockReader();
        if (!blockLoops().decode(reader, in, end, o, oEnd)) return nullptr;
    }
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            if (end - in < 2) return nullptr;
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            if (o == oEnd) return nullptr;
            *o++ = value;
            continue;
        }
        if (value == kInvalid || value == kLeadByte) return nullptr;
        const Sequence& sequence = sequences_[value - kSequenceBase];
        if (oEnd - o < sequence.length) return nullptr;
        o = std::copy(sequence.units, sequence.units + sequence.length, o);
    }
    return o;
}

qsizetype DoubleByteCodec::partLength(QByteArrayView part) const {
    const auto* in = reinterpret_cast<const uchar*>(part.data());
    return countUnits(in, in + part.size());
}

qsizetype DoubleByteCodec::decodePart(QByteArrayView part, char16_t* out, qsizetype room) const {
    const auto* in = reinterpret_cast<const uchar*>(part.data());
    const char16_t* const end = decodeInto(in, in + part.size(), out, out + room);
    return end ? end - out : -1;
}

namespace {

// Inputs from this size on are decoded in parts of about kPart bytes, on all cores.
constexpr qsizetype kInParts = 8 * 1024 * 1024;
constexpr qsizetype kPart = 1024 * 1024;

} // namespace

std::optional<QString> DoubleByteCodec::decode(QByteArrayView bytes) const {
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = in + bytes.size();
    // A large input is taken in parts that end after a byte below 0x40: no code has such a byte as
    // its lead or trail byte, so every part starts where a character does.
    const bool inParts = bytes.size() >= kInParts && Parallel::workerCount(2) > 1;
    std::vector<const uchar*> bounds{in};
    while (bounds.back() < end) {
        const uchar* cut = inParts ? bounds.back() + std::min<qsizetype>(kPart, end - bounds.back()) : end;
        while (cut < end && !beginsPartAfter(cut[-1]))
            ++cut;
        bounds.push_back(cut);
    }
    // Each part's length is found first, so that it is then written straight into its place in a
    // text of that size.
    const std::size_t parts = bounds.size() - 1;
    std::vector<qsizetype> at(parts + 1, 0);
    Parallel::forEachPart(
        parts, [&](std::size_t k, std::size_t) { at[k + 1] = countUnits(bounds[k], bounds[k + 1]); });
    for (std::size_t k = 1; k <= parts; ++k) {
        if (at[k] < 0) return std::nullopt;
        at[k] += at[k - 1];
    }
    QString out(at[parts], Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    Memory::adviseHugePages(o, std::size_t(out.size()) * 2);
    std::atomic<bool> valid{true};
    Parallel::forEachPart(parts, [&](std::size_t k, std::size_t) {
        if (decodeInto(bounds[k], bounds[k + 1], o + at[k], o + at[k + 1]) != o + at[k + 1]) valid = false;
    });
    if (!valid) return std::nullopt;
    return out;
}

bool DoubleByteCodec::decodesTo(QByteArrayView bytes, QStringView text) const {
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = in + bytes.size();
    const char16_t* t = text.utf16();
    const char16_t* const tEnd = t + text.size();
    while (in < end) {
        char16_t value = single_[*in];
        qsizetype width = 1;
        if (value == kLeadByte) {
            if (end - in < 2) return false;
            value = double_[doubleIndex(in[0], in[1])];
            width = 2;
        }
        in += width;
        if (isUnit(value)) {
            if (t == tEnd || *t++ != value) return false;
            continue;
        }
        if (value == kInvalid || value == kLeadByte) return false;
        const Sequence& sequence = sequences_[value - kSequenceBase];
        if (tEnd - t < sequence.length || !std::equal(sequence.units, sequence.units + sequence.length, t))
            return false;
        t += sequence.length;
    }
    return t == tEnd;
}

void DoubleByteCodec::writeCode(quint16 code, uchar*& out) const {
    if (code >= 0x100) *out++ = uchar(code >> 8);
    *out++ = uchar(code);
}

std::optional<QByteArray> DoubleByteCodec::encode(QStringView text) const {
    QByteArray out(text.size() * 2, Qt::Uninitialized); // two bytes per character at most
    uchar* o = reinterpret_cast<uchar*>(out.data());
    Memory::adviseHugePages(o, std::size_t(out.size()));
    const uchar* const end = encodeInto(text, o);
    if (!end) return std::nullopt;
    out.truncate(end - o);
    return out;
}

uchar* DoubleByteCodec::encodeInto(QStringView text, uchar* o) const {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    while (s < end) {
#if defined(__SSE2__)
        // Runs of plain ASCII eight units at a time.
        if (*s < 0x80 && plainAscii_) {
            while (end - s >= 8) {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                const __m128i high = _mm_and_si128(units, _mm_set1_epi16(short(0xFF80)));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(units, units));
                s += 8;
                o += 8;
            }
            if (s == end) break;
        }
#endif
        const quint16 code = encode_[*s];
        if (code < 0x100) {
            *o++ = uchar(code);
            ++s;
        } else if (code < kStarterBase) {
            *o++ = uchar(code >> 8);
            *o++ = uchar(code);
            ++s;
        } else if (code == kLoss) {
            return nullptr;
        } else {
            const Starter& starter = starters_[code - kStarterBase];
            const Sequence* match = nullptr;
            for (const quint16 index : starter.sequences) {
                const Sequence& sequence = sequences_[index];
                if (end - s >= sequence.length &&
                    std::equal(sequence.units, sequence.units + sequence.length, s)) {
                    match = &sequence;
                    break;
                }
            }
            if (match) {
                writeCode(match->code, o);
                s += match->length;
            } else if (starter.aloneCode != kLoss) {
                writeCode(starter.aloneCode, o);
                ++s;
            } else {
                return nullptr;
            }
        }
    }
    return o;
}
