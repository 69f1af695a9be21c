// Strict codecs: the Japanese ones through their lookup tables, the Unicode ones and ASCII here.
#include "fileio/Codecs.h"

#include "fileio/DoubleByteCodec.h"
#include "text/HugePages.h"
#include "text/LoneSurrogates.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVAREL_UTF8_AVX2 1
// GCC 12's own 512-bit intrinsics start from an undefined vector, which it then warns of (clang
// has no such warning, and would warn of the unknown name instead).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace Codecs {

std::optional<QString> decodeCP932(QByteArrayView bytes) {
    return DoubleByteCodec::cp932().decode(bytes);
}

std::optional<QByteArray> encodeCP932(QStringView text) {
    return DoubleByteCodec::cp932().encode(text);
}

std::optional<QString> decodeMacJapanese(QByteArrayView bytes) {
    return DoubleByteCodec::macJapanese().decode(bytes);
}

std::optional<QByteArray> encodeMacJapanese(QStringView text) {
    return DoubleByteCodec::macJapanese().encode(text);
}

bool cp932DecodesTo(QByteArrayView bytes, QStringView text) {
    return DoubleByteCodec::cp932().decodesTo(bytes, text);
}

bool macJapaneseDecodesTo(QByteArrayView bytes, QStringView text) {
    return DoubleByteCodec::macJapanese().decodesTo(bytes, text);
}

std::optional<QString> decodeUTF8(QByteArrayView bytes) {
    // Decoded straight into a buffer that holds the longest result (a unit for each byte at most),
    // so that a large file's text is written once, into huge pages, and never copied or grown.
    QString text(bytes.size(), Qt::Uninitialized);
    Memory::adviseHugePages(text.data(), std::size_t(text.size()) * sizeof(QChar));
    const Utf8Decoding decoded = decodeUtf8Into(bytes, reinterpret_cast<char16_t*>(text.data()), text.size());
    if (decoded.outcome != Utf8Decoded::Done) return std::nullopt;
    text.truncate(decoded.end - reinterpret_cast<const char16_t*>(text.constData()));
    return text;
}

namespace {

// One character (one unit, or a surrogate pair) of the text before `end`; `s` moves past it. Null
// for a surrogate without its partner.
inline uchar* writeUtf8Char(const char16_t*& s, const char16_t* end, uchar* o) {
    const char16_t c = *s++;
    if (c < 0x80) {
        *o++ = uchar(c);
    } else if (c < 0x800) {
        *o++ = uchar(0xC0 | (c >> 6));
        *o++ = uchar(0x80 | (c & 0x3F));
    } else if ((c & 0xF800) != 0xD800) {
        *o++ = uchar(0xE0 | (c >> 12));
        *o++ = uchar(0x80 | ((c >> 6) & 0x3F));
        *o++ = uchar(0x80 | (c & 0x3F));
    } else {
        if (!QChar::isHighSurrogate(c) || s == end || !QChar::isLowSurrogate(*s)) return nullptr;
        const char32_t u = 0x10000 + (char32_t(c - 0xD800) << 10) + char32_t(*s++ - 0xDC00);
        *o++ = uchar(0xF0 | (u >> 18));
        *o++ = uchar(0x80 | ((u >> 12) & 0x3F));
        *o++ = uchar(0x80 | ((u >> 6) & 0x3F));
        *o++ = uchar(0x80 | (u & 0x3F));
    }
    return o;
}

#if defined(TOVAREL_UTF8_AVX2)

// For four units that each take one to three bytes, laid out a unit to 32 bits as the blocks below
// lay them out (its byte as ASCII, the last byte of two or three, the first of three, and the first
// of two or the middle of three): which of those bytes make the UTF-8, in order, and in the last
// byte, which the shuffle never fills (twelve bytes at most), how many they are, plus 0x80 so that
// the shuffle leaves a zero there. The index has two bits a unit, from the lowest: whether it takes
// one byte, and whether it takes one or two (a unit with neither takes three).
struct Utf8Pack {
    static constexpr int kLengthAt = 15;
    alignas(16) std::array<std::array<qint8, 16>, 256> shuffle{};
    constexpr Utf8Pack() {
        for (int index = 0; index < 256; ++index) {
            int at = 0;
            for (int unit = 0; unit < 4; ++unit) {
                const int bits = (index >> (unit * 2)) & 3;
                const int base = unit * 4;
                if (bits & 1) {
                    shuffle[index][at++] = qint8(base);
                } else if (bits & 2) {
                    shuffle[index][at++] = qint8(base + 3);
                    shuffle[index][at++] = qint8(base + 1);
                } else {
                    shuffle[index][at++] = qint8(base + 2);
                    shuffle[index][at++] = qint8(base + 3);
                    shuffle[index][at++] = qint8(base + 1);
                }
            }
            for (int rest = at; rest < 16; ++rest)
                shuffle[index][rest] = qint8(-128); // a zero byte
            shuffle[index][kLengthAt] = qint8(0x80 | at);
        }
    }
};
constexpr Utf8Pack kUtf8Pack;

// Four units laid out as Utf8Pack says, of the kinds whose index times 16 is `offset` (the entry's
// place in the table): their UTF-8 at `o`, in a store of 16 bytes; returns the end of their bytes.
__attribute__((target("avx2"))) inline uchar* writeFourUnits(__m128i fourUnits, unsigned offset, uchar* o) {
    const auto* entry = reinterpret_cast<const qint8*>(kUtf8Pack.shuffle.data()) + offset;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_shuffle_epi8(fourUnits, _mm_load_si128(reinterpret_cast<const __m128i*>(entry))));
    return o + (quint8(entry[Utf8Pack::kLengthAt]) - 0x80);
}

// A save's text is read once, straight from memory: the blocks ask for the units this far ahead of
// them, which a writer that otherwise waits on each load from memory gets through in about two
// thirds of the time. (A hint past the text's end is harmless.)
constexpr std::uintptr_t kPrefetchBytes = 4096;
inline void readAhead(const char16_t* s) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(s) + kPrefetchBytes),
                 _MM_HINT_T0);
}

// Sixteen units at a time: sixteen below U+0080, which English text is mostly made of, narrowed to
// their bytes in one store; otherwise each unit's one to three bytes laid out in its 32 bits
// without leaving the 16-bit lanes (no unit is widened on its own), and four stores of 16 bytes,
// each store's first bytes being the UTF-8 of four units. The last store reaches 52 bytes past
// the block's first byte: 18 units left give that room at three bytes a unit. A block with a
// surrogate is written unit by unit. With `kStops`, the blocks end before the first unit that is
// `stopA` or `stopB`, `from` left at it: the block that holds it is written whole and the end of
// what it wrote taken back to the end of the units before the stop, the bytes past it being
// scratch. Null at a surrogate without its partner.
template <int kStops>
__attribute__((target("avx2"))) uchar* writeUtf8Blocks(const char16_t*& from, const char16_t* end, uchar* o,
                                                       char16_t stopA = 0, char16_t stopB = 0) {
    const char16_t* s = from;
    __m256i notAscii = _mm256_set1_epi16(short(0xFF80));
    __m256i above2 = _mm256_set1_epi16(short(0xF800));
    __m256i surrogate = _mm256_set1_epi16(short(0xD800));
    __m256i stopsA = _mm256_set1_epi16(short(stopA));
    __m256i stopsB = _mm256_set1_epi16(short(stopB));
    // Each unit's low byte in both of its bytes.
    __m256i lowTwice = _mm256_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, //
                                        0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
    __m256i lowBits = _mm256_set1_epi16(0x3F7F);
    __m256i lastMark = _mm256_set1_epi16(short(0x8000));
    __m256i middleBits = _mm256_set1_epi16(0x0FFC);
    __m256i moveUp = _mm256_set1_epi16(0x0140);
    __m256i firstMarks = _mm256_set1_epi16(short(0xC0E0));
    __m256i threeMark = _mm256_set1_epi16(0x4000);
    // Made once and kept: left to itself, GCC builds each of these anew in every block, from a
    // general register, which costs about a third of the block's instructions.
    asm("" : "+x"(notAscii), "+x"(above2), "+x"(surrogate), "+x"(lowTwice));
    asm(""
        : "+x"(lowBits), "+x"(lastMark), "+x"(middleBits), "+x"(moveUp), "+x"(firstMarks), "+x"(threeMark));
    if constexpr (kStops >= 1) asm("" : "+x"(stopsA));
    if constexpr (kStops == 2) asm("" : "+x"(stopsB));
    while (end - s >= 18) {
        readAhead(s);
        const __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        int count = 16; // the units before the first stop
        if constexpr (kStops > 0) {
            __m256i found = _mm256_cmpeq_epi16(units, stopsA);
            if constexpr (kStops == 2) found = _mm256_or_si256(found, _mm256_cmpeq_epi16(units, stopsB));
            const unsigned stops = unsigned(_mm256_movemask_epi8(found));
            if (stops) {
                count = std::countr_zero(stops) / 2;
                if (count == 0) break;
            }
        }
        if (_mm256_testz_si256(units, notAscii)) {
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(o),
                _mm_packus_epi16(_mm256_castsi256_si128(units), _mm256_extracti128_si256(units, 1)));
            o += count;
            s += count;
            if (count < 16) break;
            continue;
        }
        const __m256i narrow = _mm256_and_si256(units, above2); // zero for one or two bytes
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(narrow, surrogate))) {
            // A pair may end one unit past the block (a stop is no surrogate: never inside one).
            for (const char16_t* const stop = s + count; s < stop;)
                if (!(o = writeUtf8Char(s, end, o))) return nullptr;
            if (count < 16) break;
            continue;
        }
        const __m256i zero = _mm256_setzero_si256();
        const __m256i oneMask = _mm256_cmpeq_epi16(_mm256_and_si256(units, notAscii), zero);
        const __m256i oneOrTwoMask = _mm256_cmpeq_epi16(narrow, zero);
        // Low 16 bits: the ASCII byte (0ccccccc, the unit's low 7 bits), then 10cccccc, the last
        // byte of two or three.
        const __m256i low =
            _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(units, lowTwice), lowBits), lastMark);
        // High 16 bits: 1110aaaa, then 110bbbbb for two bytes or 10bbbbbb for three (the bits
        // 6 to 11 moved up by the multiply, the top four bits down).
        const __m256i high = _mm256_xor_si256(
            _mm256_or_si256(
                _mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(units, 4), middleBits), moveUp),
                firstMarks),
            _mm256_andnot_si256(oneOrTwoMask, threeMark));
        // Units 0-3 and 8-11, then 4-7 and 12-15, each in 32 bits.
        const __m256i first = _mm256_unpacklo_epi16(low, high);
        const __m256i second = _mm256_unpackhi_epi16(low, high);
        const unsigned kinds = unsigned(_mm256_movemask_epi8(_mm256_blendv_epi8(oneMask, oneOrTwoMask, lastMark)));
        uchar* const blockStart = o;
        o = writeFourUnits(_mm256_castsi256_si128(first), (kinds << 4) & 0xFF0, o);
        o = writeFourUnits(_mm256_castsi256_si128(second), (kinds >> 4) & 0xFF0, o);
        o = writeFourUnits(_mm256_extracti128_si256(first, 1), (kinds >> 12) & 0xFF0, o);
        o = writeFourUnits(_mm256_extracti128_si256(second, 1), (kinds >> 20) & 0xFF0, o);
        if (count < 16) {
            // Three bytes a unit before the stop, less one for each of the two marks it has.
            o = blockStart + 3 * count - std::popcount(kinds & ((1u << (2 * count)) - 1));
            s += count;
            break;
        }
        s += 16;
    }
    from = s;
    return o;
}

#define TOVAREL_UTF8_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi2")))

// Sixteen units at a time where the processor has the 512-bit instructions: each unit's one to
// three bytes laid out in its 32 bits, and the bytes that belong to the UTF-8 moved together by a
// mask. The store writes only those bytes; sixteen units below U+0080, which English text is
// mostly made of, are narrowed to their bytes instead. With `kStops`, the blocks end before the
// first unit that is `stopA` or `stopB`, `from` left at it. Null at a surrogate without its partner.
template <int kStops>
TOVAREL_UTF8_WIDE uchar* writeUtf8WideBlocks(const char16_t*& from, const char16_t* end, uchar* o,
                                             char16_t stopA = 0, char16_t stopB = 0) {
    const char16_t* s = from;
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __m512i stopsA = _mm512_set1_epi32(stopA);
    const __m512i stopsB = _mm512_set1_epi32(stopB);
    while (end - s >= 17) {
        readAhead(s);
        const __m512i v = _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
        // The units before the first stop, all sixteen when there is none.
        __mmask16 lanes = 0xFFFF;
        int count16 = 16;
        if constexpr (kStops > 0) {
            __mmask16 stops = _mm512_cmpeq_epi32_mask(v, stopsA);
            if constexpr (kStops == 2) stops |= _mm512_cmpeq_epi32_mask(v, stopsB);
            if (stops) {
                count16 = std::countr_zero(unsigned(stops));
                lanes = __mmask16((1u << count16) - 1);
            }
        }
        if (_mm512_mask_cmpeq_epi32_mask(lanes, _mm512_and_si512(v, _mm512_set1_epi32(0xF800)),
                                         _mm512_set1_epi32(0xD800))) {
            // A pair may end one unit past the sixteen (a stop is no surrogate: never inside one).
            for (const char16_t* const stop = s + count16; s < stop;)
                if (!(o = writeUtf8Char(s, end, o))) return nullptr;
            if (count16 < 16) break;
            continue;
        }
        const __mmask16 takesTwo = _mm512_mask_cmpgt_epu32_mask(lanes, v, _mm512_set1_epi32(0x7F));
        if (!takesTwo) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm512_cvtepi32_epi8(v));
            o += count16;
            s += count16;
            if (count16 < 16) break;
            continue;
        }
        const __m512i last = _mm512_or_si512(_mm512_and_si512(v, low6), _mm512_set1_epi32(0x80));
        const __m512i middle =
            _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(v, 6), low6), _mm512_set1_epi32(0x80));
        const __m512i three =
            _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 12), _mm512_set1_epi32(0xE0)),
                            _mm512_or_si512(_mm512_slli_epi32(middle, 8), _mm512_slli_epi32(last, 16)));
        const __m512i two = _mm512_or_si512(_mm512_or_si512(_mm512_srli_epi32(v, 6), _mm512_set1_epi32(0xC0)),
                                            _mm512_slli_epi32(last, 8));
        const __mmask16 takesThree = _mm512_mask_cmpgt_epu32_mask(lanes, v, _mm512_set1_epi32(0x7FF));
        const __m512i bytes =
            _mm512_mask_blend_epi32(takesThree, _mm512_mask_blend_epi32(takesTwo, v, two), three);
        // In each lane a non-zero byte for each byte its unit takes: the first always, the second
        // and the third for the wider units; none in the lanes from the stop on.
        __m512i taken = _mm512_maskz_mov_epi32(lanes, _mm512_set1_epi32(1));
        taken = _mm512_mask_or_epi32(taken, takesTwo, taken, _mm512_set1_epi32(0x100));
        taken = _mm512_mask_or_epi32(taken, takesThree, taken, _mm512_set1_epi32(0x10000));
        const __mmask64 keep = _mm512_test_epi8_mask(taken, taken);
        const int count = std::popcount(quint64(keep));
        _mm512_mask_storeu_epi8(o, (__mmask64(1) << count) - 1, _mm512_maskz_compress_epi8(keep, bytes));
        o += count;
        s += count16;
        if (count16 < 16) break;
    }
    from = s;
    return o;
}

const bool kHasAvx2 = [] {
    __builtin_cpu_init(); // may run before the constructors that would have done it
    return __builtin_cpu_supports("avx2") != 0;
}();

const bool kHasWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2");
}();

#endif

inline bool isTrail(uint c) {
    return (c & 0xC0) == 0x80;
}

#if defined(TOVAREL_UTF8_AVX2)

// The ASCII bytes from `p` on, 32 at a time while there are 32 and room for them: each block is
// widened and stored whole, and `p` and `o` move past its bytes before the first that is not ASCII.
__attribute__((target("avx2"))) void widenAscii(const uchar*& p, const uchar* end, char16_t*& o,
                                                const char16_t* roomEnd) {
    while (end - p >= 32 && roomEnd - o >= 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16),
                            _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
        if (const unsigned high = unsigned(_mm256_movemask_epi8(v))) {
            const int ascii = std::countr_zero(high);
            p += ascii;
            o += ascii;
            return;
        }
        p += 32;
        o += 32;
    }
}

// Four characters of three bytes each in the first twelve bytes of a lane, as four units in the
// low 64 bits of the lane; `bad` gets the lanes whose bytes are not four such characters, or
// encode a surrogate or an overlong form.
__attribute__((target("avx2"))) inline __m256i threeByteUnits(__m256i v, bool& bad) {
    const __m256i leadMask = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(char(0xF0), char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0), char(0xF0),
                      char(0xC0), char(0xC0), char(0xF0), char(0xC0), char(0xC0), 0, 0, 0, 0));
    const __m256i leadBits = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(char(0xE0), char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80), char(0xE0),
                      char(0x80), char(0x80), char(0xE0), char(0x80), char(0x80), 0, 0, 0, 0));
    // Each character's lead and second byte as one 16-bit word (the lead high), its third byte
    // in a word of its own eight bytes further on.
    const __m256i gather = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(1, 0, 4, 3, 7, 6, 10, 9, 2, -128, 5, -128, 8, -128, 11, -128));
    const unsigned shape =
        unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, leadMask), leadBits)));
    const __m256i words = _mm256_shuffle_epi8(v, gather);
    const __m256i units = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(words, _mm256_set1_epi16(0x0F00)), 4),
                        _mm256_slli_epi16(_mm256_and_si256(words, _mm256_set1_epi16(0x003F)), 6)),
        _mm256_and_si256(_mm256_srli_si256(words, 8), _mm256_set1_epi16(0x003F)));
    // Below U+0800 (an overlong form after E0), or a surrogate (after ED).
    const __m256i overlong =
        _mm256_cmpeq_epi16(_mm256_max_epu16(units, _mm256_set1_epi16(0x07FF)), _mm256_set1_epi16(0x07FF));
    const __m256i surrogate = _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(short(0xF800))),
                                                 _mm256_set1_epi16(short(0xD800)));
    const unsigned wrong = unsigned(_mm256_movemask_epi8(_mm256_or_si256(overlong, surrogate)));
    bad = shape != 0xFFFFFFFFu || (wrong & 0x00FF00FFu) != 0;
    return units;
}

// The characters of three bytes from `p` on, eight at a time (two lanes of four) and then four,
// while there are that many in a row and room for them; `p` and `o` move past those decoded here.
// What is not such a character, or not a well-formed one, is left to the caller.
__attribute__((target("avx2"))) void widenThreeBytes(const uchar*& p, const uchar* end, char16_t*& o,
                                                     const char16_t* roomEnd) {
    bool bad = false;
    // Only runs of such characters are tried, by the lead of their fourth or eighth character: a
    // try that fails costs about what the scalar decoding of a character does.
    while (end - p >= 28 && roomEnd - o >= 8 && (p[21] & 0xF0) == 0xE0) {
        const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12),
                                              reinterpret_cast<const __m128i*>(p));
        const __m256i units = threeByteUnits(v, bad);
        if (bad) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(units, 0x08)));
        p += 24;
        o += 8;
    }
    if (end - p >= 16 && roomEnd - o >= 4 && (p[9] & 0xF0) == 0xE0) {
        const __m256i v = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        const __m256i units = threeByteUnits(_mm256_inserti128_si256(v, _mm256_castsi256_si128(v), 1), bad);
        if (bad) return;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(units));
        p += 12;
        o += 4;
    }
}

#endif

} // namespace

// Table 3-7 of the Unicode Standard: a lead C2-DF takes one trail byte (80-BF); E0 takes A0-BF
// then one more, ED 80-9F then one more (no surrogates), E1-EC and EE-EF two; F0 takes 90-BF then
// two more, F4 80-8F then two (nothing past U+10FFFF), F1-F3 three. Anything else is malformed.
Utf8Decoding decodeUtf8Into(QByteArrayView bytes, char16_t* out, qsizetype room) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    char16_t* o = out;
    char16_t* const roomEnd = out + room;
    const Utf8Decoding notValid{Utf8Decoded::NotValid};
    const Utf8Decoding noRoom{Utf8Decoded::NoRoom};
    while (p < end) {
        const uint c = *p;
        if (c < 0x80) {
#if defined(TOVAREL_UTF8_AVX2)
            if (kHasAvx2) widenAscii(p, end, o, roomEnd);
#endif
            for (; p < end && *p < 0x80; ++p) {
                if (o == roomEnd) return noRoom;
                *o++ = *p;
            }
            continue;
        }
        if (c < 0xE0) {
            if (c < 0xC2 || end - p < 2 || !isTrail(p[1])) return notValid;
            if (o == roomEnd) return noRoom;
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
#if defined(TOVAREL_UTF8_AVX2)
            // Runs of them are taken in blocks, tried where the fourth character leads as one too:
            // a try that fails costs about what decoding a character here does.
            if (kHasAvx2 && end - p >= 16 && (p[9] & 0xF0) == 0xE0) {
                const uchar* const before = p;
                widenThreeBytes(p, end, o, roomEnd);
                if (p != before) continue;
            }
#endif
            if (end - p < 3) return notValid;
            const uint c1 = p[1], c2 = p[2];
            if (!isTrail(c1) || !isTrail(c2) || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
                return notValid;
            if (o == roomEnd) return noRoom;
            *o++ = char16_t((c & 0x0F) << 12 | (c1 & 0x3F) << 6 | (c2 & 0x3F));
            p += 3;
        } else {
            if (c > 0xF4 || end - p < 4) return notValid;
            const uint c1 = p[1], c2 = p[2], c3 = p[3];
            if (!isTrail(c1) || !isTrail(c2) || !isTrail(c3) || (c == 0xF0 && c1 < 0x90) ||
                (c == 0xF4 && c1 > 0x8F))
                return notValid;
            if (roomEnd - o < 2) return noRoom;
            const uint u = ((c & 0x07) << 18 | (c1 & 0x3F) << 12 | (c2 & 0x3F) << 6 | (c3 & 0x3F)) - 0x10000;
            *o++ = char16_t(0xD800 | (u >> 10));
            *o++ = char16_t(0xDC00 | (u & 0x3FF));
            p += 4;
        }
    }
    return {Utf8Decoded::Done, o};
}

namespace {

// The blocks of writeUtf8 and writeUtf8Until in the widest instructions the processor has, with
// or without the stops; the units they leave, fewer than a block, are the caller's. Null at a
// surrogate without its partner.
template <int kStops>
uchar* writeUtf8InBlocks(const char16_t*& s, const char16_t* end, uchar* o, char16_t stopA = 0,
                         char16_t stopB = 0) {
#if defined(TOVAREL_UTF8_AVX2)
    if (kHasWide) return writeUtf8WideBlocks<kStops>(s, end, o, stopA, stopB);
    if (kHasAvx2) return writeUtf8Blocks<kStops>(s, end, o, stopA, stopB);
#else
    (void)s, (void)end, (void)stopA, (void)stopB;
#endif
    return o;
}

} // namespace

uchar* writeUtf8(QStringView text, uchar* o) {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
    o = writeUtf8InBlocks<0>(s, end, o);
    while (s < end && o)
        o = writeUtf8Char(s, end, o);
    return o;
}

uchar* writeUtf8Until(const char16_t*& from, const char16_t* end, uchar* o, char16_t stopA, char16_t stopB) {
    const char16_t* s = from;
    o = stopA == stopB ? writeUtf8InBlocks<1>(s, end, o, stopA, stopB)
                       : writeUtf8InBlocks<2>(s, end, o, stopA, stopB);
    while (o && s < end && *s != stopA && *s != stopB)
        o = writeUtf8Char(s, end, o);
    from = s;
    return o;
}

bool isWellFormed(QStringView text) {
    return Utf16::firstLoneSurrogate(text) < 0;
}

std::optional<QString> decodeUTF16(QByteArrayView bytes, bool bigEndian) {
    if (bytes.size() % 2) return std::nullopt;
    const uchar* data = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype units = bytes.size() / 2;
    const char16_t firstUnit =
        units ? (bigEndian ? qFromBigEndian<quint16>(data) : qFromLittleEndian<quint16>(data)) : 0;
    if (units && firstUnit == 0xFEFF) {
        data += 2;
        --units;
    }
    QString text(units, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<quint16>(data, units, text.data());
    else
        qFromLittleEndian<quint16>(data, units, text.data());
    if (!isWellFormed(text)) return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeUTF16(QStringView text, bool bigEndian) {
    if (!isWellFormed(text)) return std::nullopt;
    if (text.isEmpty()) return QByteArray(); // an empty view may hold no storage to copy from
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    if (bigEndian)
        qToBigEndian<quint16>(text.utf16(), text.size(), bytes.data());
    else
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

std::optional<QByteArray> encodeASCII(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) return std::nullopt;
        *out++ = char(c.unicode());
    }
    return bytes;
}

} // namespace Codecs
