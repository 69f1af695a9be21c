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

// For four units that each take one to three bytes, laid out a unit to 32 bits with its bytes in
// order from the lowest: which bytes make the UTF-8, by the units that take two bytes or more (the
// low four bits of the index) and three (the high four), and how many they are.
struct Utf8Gather {
    alignas(16) std::array<std::array<qint8, 16>, 256> shuffle{};
    std::array<quint8, 256> length{};
    constexpr Utf8Gather() {
        for (int index = 0; index < 256; ++index) {
            int at = 0;
            for (int unit = 0; unit < 4; ++unit) {
                const int bytes = 1 + ((index >> unit) & 1) + ((index >> (unit + 4)) & 1);
                for (int b = 0; b < bytes; ++b)
                    shuffle[index][at++] = qint8(unit * 4 + b);
            }
            for (int rest = at; rest < 16; ++rest)
                shuffle[index][rest] = qint8(-128); // a zero byte
            length[index] = quint8(at);
        }
    }
};
constexpr Utf8Gather kUtf8Gather;

// Eight units, none a surrogate, each in 32 bits: their UTF-8 written at `o` as two stores of 16
// bytes, one for each four units, each store's first bytes being their UTF-8.
__attribute__((target("avx2"))) inline uchar* writeEightUnits(__m256i v, uchar* o) {
    const __m256i low6 = _mm256_and_si256(v, _mm256_set1_epi32(0x3F));
    const __m256i middle6 = _mm256_and_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0x3F));
    const __m256i three = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(v, 12), _mm256_set1_epi32(0xE0)),
                        _mm256_slli_epi32(_mm256_or_si256(middle6, _mm256_set1_epi32(0x80)), 8)),
        _mm256_slli_epi32(_mm256_or_si256(low6, _mm256_set1_epi32(0x80)), 16));
    const __m256i two = _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi32(v, 6), _mm256_set1_epi32(0xC0)),
                                        _mm256_slli_epi32(_mm256_or_si256(low6, _mm256_set1_epi32(0x80)), 8));
    const __m256i takesTwo = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(0x7F));
    const __m256i takesThree = _mm256_cmpgt_epi32(v, _mm256_set1_epi32(0x7FF));
    const __m256i bytes = _mm256_blendv_epi8(_mm256_blendv_epi8(v, two, takesTwo), three, takesThree);
    const int two8 = _mm256_movemask_ps(_mm256_castsi256_ps(takesTwo));
    const int three8 = _mm256_movemask_ps(_mm256_castsi256_ps(takesThree));
    const int first = (two8 & 15) | (three8 & 15) << 4;
    const int second = two8 >> 4 | (three8 >> 4) << 4;
    const __m256i gather = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(kUtf8Gather.shuffle[first].data()))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kUtf8Gather.shuffle[second].data())), 1);
    const __m256i gathered = _mm256_shuffle_epi8(bytes, gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(gathered));
    o += kUtf8Gather.length[first];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_extracti128_si256(gathered, 1));
    return o + kUtf8Gather.length[second];
}

// A save's text is read once, straight from memory: the blocks ask for the units this far ahead of
// them, which a writer that otherwise waits on each load from memory gets through in about two
// thirds of the time. (A hint past the text's end is harmless.)
constexpr std::uintptr_t kPrefetchBytes = 4096;
inline void readAhead(const char16_t* s) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(s) + kPrefetchBytes),
                 _MM_HINT_T0);
}

// Eight units at a time. The store of four units' bytes writes 16 bytes, which the room of three
// bytes a unit holds while six units or more are left from the first of the four. Null at a
// surrogate without its partner.
__attribute__((target("avx2"))) uchar* writeUtf8Blocks(const char16_t*& from, const char16_t* end, uchar* o) {
    const char16_t* s = from;
    while (end - s >= 10) {
        readAhead(s);
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i surrogates = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xF800))),
                                                   _mm_set1_epi16(short(0xD800)));
        if (_mm_movemask_epi8(surrogates) != 0) {
            // A pair may end one unit past the eight.
            for (const char16_t* const stop = s + 8; s < stop;)
                if (!(o = writeUtf8Char(s, end, o))) return nullptr;
            continue;
        }
        o = writeEightUnits(_mm256_cvtepu16_epi32(units), o);
        s += 8;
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
template <bool kStops>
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
        if constexpr (kStops) {
            const __mmask16 stops = _mm512_cmpeq_epi32_mask(v, stopsA) | _mm512_cmpeq_epi32_mask(v, stopsB);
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

uchar* writeUtf8(QStringView text, uchar* o) {
    const char16_t* s = text.utf16();
    const char16_t* const end = s + text.size();
#if defined(TOVAREL_UTF8_AVX2)
    if (kHasWide && !(o = writeUtf8WideBlocks<false>(s, end, o))) return nullptr;
    if (kHasAvx2 && !(o = writeUtf8Blocks(s, end, o))) return nullptr;
#endif
    while (s < end && o)
        o = writeUtf8Char(s, end, o);
    return o;
}

uchar* writeUtf8Until(const char16_t*& from, const char16_t* end, uchar* o, char16_t stopA, char16_t stopB) {
    const char16_t* s = from;
#if defined(TOVAREL_UTF8_AVX2)
    if (kHasWide) {
        o = writeUtf8WideBlocks<true>(s, end, o, stopA, stopB);
        while (o && s < end && *s != stopA && *s != stopB)
            o = writeUtf8Char(s, end, o);
        from = s;
        return o;
    }
    // Without the 512-bit instructions: the stop found first, eight units at a time, then the
    // units before it written in blocks.
    const char16_t* stop = s;
    const __m128i a = _mm_set1_epi16(short(stopA));
    const __m128i b = _mm_set1_epi16(short(stopB));
    for (; end - stop >= 8; stop += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stop));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)));
        if (found) {
            stop += std::countr_zero(unsigned(found)) / 2;
            break;
        }
    }
    while (stop < end && *stop != stopA && *stop != stopB)
        ++stop;
    o = writeUtf8(QStringView(s, stop - s), o);
    from = stop;
    return o;
#else
    while (o && s < end && *s != stopA && *s != stopB)
        o = writeUtf8Char(s, end, o);
    from = s;
    return o;
#endif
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
