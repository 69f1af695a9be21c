// Protected NFC on QString's UTF-16 buffer through ICU, and the module's small helpers.
#include "text/UnicodeNormalization.h"

#include "text/HugePages.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/ParallelParts.h"

#include <QRegularExpression>
#include <QUuid>

#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UnicodeNormalization {
namespace {

// Every character that NFC changes when it stands alone, in the order of the classes' text; the
// two compatibility-ideograph blocks are taken whole. The last three entries are kept only by the
// wider class: names compose musical symbols and supplement ideographs like any other character.
// clang-format off
constexpr CodePointRange kSafety[] = {
    {0x0340, 0x0340}, {0x0341, 0x0341}, {0x0343, 0x0343}, {0x0344, 0x0344}, // combining marks
    {0x0374, 0x0374}, {0x037E, 0x037E}, {0x0387, 0x0387},                   // Greek and Coptic
    {0x0958, 0x095F},                                                       // Devanagari
    {0x09DC, 0x09DC}, {0x09DD, 0x09DD}, {0x09DF, 0x09DF},                   // Bengali
    {0x0A33, 0x0A33}, {0x0A36, 0x0A36}, {0x0A59, 0x0A5B}, {0x0A5E, 0x0A5E}, // Gurmukhi
    {0x0B5C, 0x0B5C}, {0x0B5D, 0x0B5D},                                     // Oriya
    // Tibetan
    {0x0F43, 0x0F43}, {0x0F4D, 0x0F4D}, {0x0F52, 0x0F52}, {0x0F57, 0x0F57}, {0x0F5C, 0x0F5C},
    {0x0F69, 0x0F69}, {0x0F73, 0x0F73}, {0x0F75, 0x0F75}, {0x0F76, 0x0F76}, {0x0F78, 0x0F78},
    {0x0F81, 0x0F81}, {0x0F93, 0x0F93}, {0x0F9D, 0x0F9D}, {0x0FA2, 0x0FA2}, {0x0FA7, 0x0FA7},
    {0x0FAC, 0x0FAC}, {0x0FB9, 0x0FB9},
    // Greek Extended
    {0x1F71, 0x1F71}, {0x1F73, 0x1F73}, {0x1F75, 0x1F75}, {0x1F77, 0x1F77}, {0x1F79, 0x1F79},
    {0x1F7B, 0x1F7B}, {0x1F7D, 0x1F7D}, {0x1FBB, 0x1FBB}, {0x1FBE, 0x1FBE}, {0x1FC9, 0x1FC9},
    {0x1FCB, 0x1FCB}, {0x1FD3, 0x1FD3}, {0x1FDB, 0x1FDB}, {0x1FE3, 0x1FE3}, {0x1FEB, 0x1FEB},
    {0x1FEE, 0x1FEE}, {0x1FEF, 0x1FEF}, {0x1FF9, 0x1FF9}, {0x1FFB, 0x1FFB}, {0x1FFD, 0x1FFD},
    {0x2000, 0x2000}, {0x2001, 0x2001},                   // General Punctuation
    {0x2126, 0x2126}, {0x212A, 0x212A}, {0x212B, 0x212B}, // Letterlike Symbols
    {0x2329, 0x232A},                                     // Miscellaneous Technical
    {0x2ADC, 0x2ADC},                                     // Supplemental Mathematical Operators
    {0xF900, 0xFAFF},                                     // CJK Compatibility Ideographs
    // Alphabetic Presentation Forms
    {0xFB1D, 0xFB1D}, {0xFB1F, 0xFB1F}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E},
    {0xFB40, 0xFB40}, {0xFB41, 0xFB41}, {0xFB43, 0xFB43}, {0xFB44, 0xFB44}, {0xFB46, 0xFB4E},
    // kept by NFC_Safety only
    {0x1D15E, 0x1D164}, {0x1D1BB, 0x1D1C0}, // Musical Symbols
    {0x2F800, 0x2FA1F},                     // CJK Compatibility Ideographs Supplement
};
// clang-format on
constexpr std::size_t kSafetyMoreCount = std::size(kSafety) - 3;

QString bracketClass(std::span<const CodePointRange> ranges) {
    const auto escape = [](char32_t c) {
        return QStringLiteral("\\x{%1}").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    };
    QString text = QStringLiteral("[");
    for (const CodePointRange& r : ranges) {
        text += escape(r.first);
        if (r.last != r.first) text += QLatin1Char('-') + escape(r.last);
    }
    return text + QLatin1Char(']');
}

// What composing with one normaliser, one protected class kept, knows of each unit of the Basic
// Multilingual Plane, so that the normaliser sees only the few stretches of a text it may change.
//
// A stable unit is one the normaliser leaves as it is, standing alone, and that nothing before it
// composes with (it has a boundary before it, and no combining class): a text of stable units only
// is composed already, and a text cut before a stable unit composes as its two pieces do. Every
// other unit is looked at: kept characters, surrogates, combining marks, characters that compose
// with what comes before them, characters the normaliser changes.
class Plan {
public:
    Plan(const UNormalizer2* normalizer, std::span<const CodePointRange> keep) {
        for (const CodePointRange& r : keep) {
            for (char32_t c = r.first; c <= std::min<char32_t>(r.last, 0xFFFF); ++c)
                if (!QChar::isSurrogate(c)) set(kept_, c);
            if (r.last > 0xFFFF) supplementary_.push_back({std::max<char32_t>(r.first, 0x10000), r.last});
        }
        // Asking the normaliser about every unit takes a millisecond or two, on the way to the
        // first text composed: on all cores, each part setting words of its own.
        constexpr std::size_t kParts = 16;
        Parallel::forEachPart(kParts, [&](std::size_t part, std::size_t) {
            const char32_t end = char32_t(part + 1) * (0x10000 / kParts);
            for (char32_t c = char32_t(part) * (0x10000 / kParts); c < end; ++c)
                if (!isStable(normalizer, c) || has(kept_, c)) set(looked_, c);
        });
        findGaps();
    }

    // The length of the kept character at s[i] (2 for a pair), or 0. A surrogate pair counts as its
    // code point, a lone surrogate (or the low half of a pair looked at alone) as nothing kept.
    int keptAt(const char16_t* s, qsizetype i, qsizetype to) const {
        const char16_t u = s[i];
        if (QChar::isHighSurrogate(u) && i + 1 < to && QChar::isLowSurrogate(s[i + 1]))
            return keepsSupplementary(QChar::surrogateToUcs4(u, s[i + 1])) ? 2 : 0;
        return int(has(kept_, u));
    }

    // Goes through s[from, to), which starts and ends where the normaliser has a boundary, from its
    // start to its end, handing out each piece in order: stable(a, b) a stretch the normaliser
    // leaves as it is, changing(a, b) a stretch it has to compose (starting and ending at a
    // boundary, so that it composes alone as it does within the text), kept(a, b) a kept
    // character. Stops when a call answers false, and then answers false.
    template <class Stable, class Changing, class Kept>
    bool walk(const char16_t* s, qsizetype from, qsizetype to, Stable&& stable, Changing&& changing,
              Kept&& kept) const {
        qsizetype handed = from;           // everything before it was handed out
        qsizetype open = -1, openEnd = -1; // the stretch for the normaliser being gathered
        // Hands out the open stretch and the stable units after it, up to `at`.
        const auto handUpTo = [&](qsizetype at) {
            if (open >= 0) {
                if (!changing(open, openEnd)) return false;
                handed = openEnd;
                open = -1;
            }
            if (at > handed && !stable(handed, at)) return false;
            handed = std::max(handed, at);
            return true;
        };
        // A unit looked at: kept, stable after all, or one more for the normaliser.
        const auto look = [&](qsizetype i) {
            if (i < handed || i < openEnd) return true; // the low half of a pair handed out
            if (const int length = keptAt(s, i, to)) {
                if (!handUpTo(i) || !kept(i, i + length)) return false;
                handed = i + length;
                return true;
            }
            if (!has(looked_, s[i])) return true; // stable, but in none of the gaps
            if (open >= 0 && i - openEnd < kJoin) {
                openEnd = i + 1; // near enough: one call of the normaliser is cheaper than two
                return true;
            }
            // The stable unit before it, if not handed out yet, may compose with it.
            const qsizetype begin = i > handed ? i - 1 : i;
            if (!handUpTo(begin)) return false;
            open = begin;
            openEnd = i + 1;
            return true;
        };
        qsizetype i = from;
        for (; to - i >= kBlock; i += kBlock) {
            readAhead(s + i);
            for (quint64 bits = lookedIn(s + i); bits; bits &= bits - 1)
                if (!look(i + std::countr_zero(bits))) return false;
        }
        for (; i < to; ++i)
            if (has(looked_, s[i]) && !look(i)) return false;
        return handUpTo(to);
    }

private:
    static constexpr qsizetype kBlock = 64;
    // Stable units between two looked at that are fewer than this go to the normaliser with them:
    // it takes about as long to start as to go through that many.
    static constexpr qsizetype kJoin = 24;
    // Blocks of units are told apart several units at once by kGaps stretches of stable units (a
    // unit in none of them is looked at one by one): those that hold the characters most texts are
    // mostly written in (Latin, CJK punctuation, hiragana, katakana and ideographs, Hangul, the
    // full-width forms), then the widest others.
    static constexpr int kGaps = 6;
    static constexpr char16_t kCommon[] = {u'a',      u'\u3002', u'\u3042', u'\u30A2',
                                           u'\u6F22', u'\uD55C', u'\uFF21'};
    struct Gap {
        char16_t first = 0, size = 0; // size 0 holds nothing
    };
    using Bits = std::array<quint64, 0x10000 / 64>;

    static void set(Bits& bits, char32_t c) { bits[c >> 6] |= quint64(1) << (c & 63); }
    static bool has(const Bits& bits, char32_t c) { return bits[c >> 6] >> (c & 63) & 1; }

    static bool isStable(const UNormalizer2* normalizer, char32_t c) {
        if (!normalizer || QChar::isSurrogate(c)) return false;
        const UChar unit = UChar(c);
        UErrorCode status = U_ZERO_ERROR;
        return unorm2_hasBoundaryBefore(normalizer, UChar32(c)) &&
               unorm2_getCombiningClass(normalizer, UChar32(c)) == 0 &&
               unorm2_isNormalized(normalizer, &unit, 1, &status) && U_SUCCESS(status);
    }

    void findGaps() {
        std::vector<Gap> gaps;
        for (char32_t u = 0; u <= 0xFFFF;) {
            const char32_t first = u;
            while (u <= 0xFFFF && !has(looked_, u))
                ++u;
            if (u > first) gaps.push_back({char16_t(first), char16_t(std::min<char32_t>(u - first, 0xFFFF))});
            while (u <= 0xFFFF && has(looked_, u))
                ++u;
        }
        const auto common = [](const Gap& gap) {
            for (const char16_t c : kCommon)
                if (char16_t(c - gap.first) < gap.size) return true;
            return false;
        };
        std::stable_sort(gaps.begin(), gaps.end(), [&](const Gap& a, const Gap& b) {
            return common(a) != common(b) ? common(a) : a.size > b.size;
        });
        std::copy_n(gaps.begin(), std::min<std::size_t>(gaps.size(), kGaps), gaps_.begin());
    }

    // An opened text is gone through once, straight from memory: each block asks for the two
    // cache lines of units 4 KiB ahead of it, which takes about a sixth off the composition of a
    // large text that otherwise waits on each load. (A hint past the text's end is harmless.)
    static void readAhead(const char16_t* s) {
#if defined(__SSE2__)
        const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(s) + 4096;
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + 64), _MM_HINT_T0);
#else
        (void)s;
#endif
    }

    // A bit for each of the kBlock units from s that is looked at (and for a few stable ones
    // outside the gaps, which look() passes over).
    quint64 lookedIn(const char16_t* s) const {
        quint64 bits = 0;
#if defined(__SSE2__)
        // In a gap: the unit less the gap's first below its size, unsigned; as a saturated
        // subtraction, size - (unit - first) above 0.
        __m128i first[kGaps], size[kGaps];
        for (int g = 0; g < kGaps; ++g) {
            first[g] = _mm_set1_epi16(short(gaps_[g].first));
            size[g] = _mm_set1_epi16(short(gaps_[g].size));
        }
        const auto outside = [&](const char16_t* at) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i in = _mm_setzero_si128();
            // Written out for every gap, so that all stay in registers.
            [&]<int... g>(std::integer_sequence<int, g...>) {
                ((in = _mm_or_si128(in, _mm_subs_epu16(size[g], _mm_sub_epi16(u, first[g])))), ...);
            }
            (std::make_integer_sequence<int, kGaps>());
            return _mm_cmpeq_epi16(in, _mm_setzero_si128());
        };
        for (int k = 0; k < kBlock; k += 16)
            bits |= quint64(unsigned(_mm_movemask_epi8(_mm_packs_epi16(outside(s + k), outside(s + k + 8)))))
                    << k;
#else
        for (int k = 0; k < kBlock; ++k)
            bits |= quint64(has(looked_, s[k])) << k;
#endif
        return bits;
    }

    bool keepsSupplementary(char32_t c) const {
        for (const CodePointRange& r : supplementary_)
            if (c >= r.first && c <= r.last) return true;
        return false;
    }

    Bits kept_{};
    Bits looked_{};
    std::vector<CodePointRange> supplementary_;
    std::array<Gap, kGaps> gaps_{};
};

const UNormalizer2* nfcInstance() {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    return U_SUCCESS(status) ? nfc : nullptr;
}

// Below U+0300 every character is a starter that NFC leaves alone and none is protected.
constexpr char16_t kFirstActiveUnit = 0x0300;

// Index of the first unit >= kFirstActiveUnit, or n. Blocks keep the loop branch-free, so the
// compiler vectorises it and plain ASCII text is scanned at memory speed.
qsizetype firstActiveUnit(const char16_t* s, qsizetype n) {
    constexpr qsizetype kBlock = 64;
    qsizetype i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned hit = 0;
        for (qsizetype k = 0; k < kBlock; ++k)
            hit |= unsigned(s[i + k] >= kFirstActiveUnit);
        if (hit) break;
    }
    while (i < n && s[i] < kFirstActiveUnit)
        ++i;
    return i;
}

// Pieces handed to ICU are at most this long and end where the next character has a
// normalisation boundary before it, so that they compose independently of each other.
constexpr qsizetype kPiece = qsizetype(1) << 20;
// Units composed, checked or copied between two readings of the clock for a chance to paint.
constexpr qsizetype kChanceUnits = qsizetype(1) << 18;

qsizetype pieceEnd(const UNormalizer2* normalizer, const char16_t* s, qsizetype n, qsizetype start) {
    qsizetype end = start + kPiece;
    if (end >= n) return n;
    // Only a pathological run of marks longer than ICU's int32 lengths gives up the boundary.
    const qsizetype limit = std::min(n, start + qsizetype(INT_MAX / 2));
    while (end < limit) {
        const char16_t u = s[end];
        if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(s[end - 1])) {
            ++end;
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && end + 1 < n && QChar::isLowSurrogate(s[end + 1]))
            c = QChar::surrogateToUcs4(u, s[end + 1]);
        if (unorm2_hasBoundaryBefore(normalizer, UChar32(c))) return end;
        end += c > 0xFFFF ? 2 : 1;
    }
    if (end < n && QChar::isLowSurrogate(s[end]) && QChar::isHighSurrogate(s[end - 1])) --end;
    return end;
}

} // namespace

std::span<const CodePointRange> protectedRangesSafety() {
    return kSafety;
}
std::span<const CodePointRange> protectedRangesSafetyMore() {
    return std::span<const CodePointRange>(kSafety, kSafetyMoreCount);
}

QString kProtectedClassSafety() {
    return bracketClass(protectedRangesSafety());
}
QString kProtectedClassSafetyMore() {
    return bracketClass(protectedRangesSafetyMore());
}

namespace {

// The text composed by the plan's normaliser, every character it keeps left exactly as it was:
// the runs between kept characters are composed separately, so nothing composes across a kept
// character. This is ICU's filtered normaliser, done here on the plain one, which composes several
// times faster than the filtered one and writes straight into the result; the normaliser is only
// given the stretches around the units it may change.
//
// Writes the composed text into `out`, reusing the room it has, and answers true; answers false,
// `out` left as it was, when the text needs no change (or the normaliser fails).
bool composeKeepingInto(const UNormalizer2* normalizer, const Plan& plan, QStringView text, QString& out) {
    const char16_t* src = text.utf16(); // a view's own units, never a copy
    const qsizetype n = text.size();
    const qsizetype active = firstActiveUnit(src, n);
    if (active == n || !normalizer) return false;

    // The unchanged prefix: the character before the first active unit may compose with it. It ends
    // where ICU's quick check stops, at a boundary, so the rest composes independently of it.
    qsizetype done = active > 0 ? active - 1 : 0;
    bool changes = false, failed = false;
    // Each stretch handed out is a chance for the work's windows to paint, as a match is in a search:
    // hundreds of megabytes take seconds on a busy machine. A search's poll reads the clock at every
    // 64th call only, and a stretch may be a megabyte long: every so many units gone through read it.
    qsizetype sinceChance = 0;
    const auto chance = [&sinceChance](qsizetype units) {
        sinceChance += units;
        if (sinceChance < kChanceUnits) {
            LongWork::keepAlive();
            return;
        }
        sinceChance = 0;
        LongWork::keepPainting();
    };
    const auto check = [&](qsizetype a, qsizetype b) {
        chance(b - a);
        UErrorCode status = U_ZERO_ERROR;
        const qsizetype yes = unorm2_spanQuickCheckYes(normalizer, src + a, int32_t(b - a), &status);
        failed = U_FAILURE(status);
        changes = !failed && a + yes < b;
        done = failed ? done : a + yes;
        return !failed && !changes;
    };
    const auto pass = [&](qsizetype a, qsizetype b) {
        chance(b - a);
        done = b;
        return true;
    };
    while (done < n && !changes && !failed)
        plan.walk(src, done, pieceEnd(normalizer, src, n, done), pass, check, pass);
    if (!changes) return false;

    // A string of its own with room for the text: one used before keeps its room.
    MemoryBound::checkUnits(n + 16);
    out.resize(n + 16);
    Memory::adviseHugePages(out.data(), std::size_t(out.size()) * sizeof(QChar));
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype at = 0; at < done; at += kChanceUnits) {
        const qsizetype units = std::min(kChanceUnits, done - at);
        std::memcpy(dst + at, src + at, size_t(units) * sizeof(char16_t));
        chance(units);
    }
    qsizetype written = done;
    // Makes room for `needed` more units beyond what is written.
    const auto reserve = [&](qsizetype needed) {
        if (out.size() - written >= needed) return;
        MemoryBound::checkUnits(written + needed); // the text grew
        out.resize(std::max(out.size() + out.size() / 2, written + needed));
        dst = reinterpret_cast<char16_t*>(out.data());
    };
    const auto copy = [&](qsizetype a, qsizetype b) {
        chance(b - a);
        reserve(b - a);
        std::memcpy(dst + written, src + a, size_t(b - a) * sizeof(char16_t));
        written += b - a;
        return true;
    };
    const auto compose = [&](qsizetype a, qsizetype b) {
        chance(b - a);
        for (;;) {
            const int32_t capacity = int32_t(std::min<qsizetype>(out.size() - written, INT_MAX));
            UErrorCode status = U_ZERO_ERROR;
            const int32_t length =
                unorm2_normalize(normalizer, src + a, int32_t(b - a), dst + written, capacity, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                // The text grew: room for this stretch and the rest at their present size, then redo it.
                reserve(length + (n - b) + 16);
                continue;
            }
            if (U_FAILURE(status)) return false;
            written += length;
            return true;
        }
    };
    for (qsizetype start = done; start < n;) {
        const qsizetype end = pieceEnd(normalizer, src, n, start);
        if (!plan.walk(src, start, end, copy, compose, copy)) return false;
        start = end;
    }
    out.resize(written);
    return true;
}

QString composeKeeping(const UNormalizer2* normalizer, const Plan& plan, const QString& text) {
    QString out;
    return composeKeepingInto(normalizer, plan, text, out) ? out : text;
}

const Plan& safetyPlan() {
    static const Plan plan(nfcInstance(), protectedRangesSafety());
    return plan;
}

} // namespace

QString composeWith(const UNormalizer2* normalizer, const QString& text) {
    if (!normalizer) return text;
    if (normalizer == nfcInstance()) {
        static const Plan plan(normalizer, {});
        return composeKeeping(normalizer, plan, text);
    }
    return composeKeeping(normalizer, Plan(normalizer, {}), text);
}

QString NFC_Safety(const QString& text) {
    return composeKeeping(nfcInstance(), safetyPlan(), text);
}

bool NFC_SafetyInto(QStringView text, QString& out) {
    return composeKeepingInto(nfcInstance(), safetyPlan(), text, out);
}

QString NFC_SafetyMore(const QString& text) {
    static const Plan plan(nfcInstance(), protectedRangesSafetyMore());
    return composeKeeping(nfcInstance(), plan, text);
}

QString NFC(const QString& text) {
    return Form(QStringLiteral("NFC"), text);
}

QString Form(const QString& formName, const QString& text) {
    if (formName.compare(QLatin1String("NFC"), Qt::CaseInsensitive) != 0) return text;
    return composeWith(nfcInstance(), text);
}

QString GetUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// The UTF-16 index of code point `position`, or -1 when the subject is shorter.
qsizetype unitIndexOf(const QString& subject, qint64 position) {
    qsizetype i = 0;
    for (qint64 k = std::max<qint64>(position, 0); k > 0; --k) {
        if (i >= subject.size()) return -1;
        i += (QChar::isHighSurrogate(subject.at(i).unicode()) && i + 1 < subject.size() &&
              subject.at(i + 1).isLowSurrogate())
                 ? 2
                 : 1;
    }
    return i;
}

QRegularExpression::PatternOptions optionsFor(bool caseSensitive) {
    return caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption;
}

} // namespace

QString MachStr(const QString& subject, const QString& pattern, qint64 position, bool caseSensitive) {
    if (subject.isEmpty() || pattern.isEmpty()) return QString();
    const QRegularExpression re(pattern, optionsFor(caseSensitive) | QRegularExpression::MultilineOption);
    const qsizetype offset = unitIndexOf(subject, position);
    if (!re.isValid() || offset < 0) return QString();
    return re.match(subject, offset).captured(0);
}

bool Mach_TreatAsOneLIne(const QString& subject, const QString& pattern, qint64 position, bool caseSensitive,
                         TextServices& failures) {
    if (subject.isEmpty() || pattern.isEmpty()) return false;
    const QRegularExpression re(pattern, optionsFor(caseSensitive));
    if (!re.isValid()) {
        failures.reportTextError(QStringLiteral("RegEx error: \n") + re.errorString());
        return false;
    }
    const qsizetype offset = unitIndexOf(subject, position);
    return offset >= 0 && re.match(subject, offset).hasMatch();
}

} // namespace UnicodeNormalization
