// Protected NFC on QString's UTF-16 buffer through ICU, and the module's small helpers.
#include "text/UnicodeNormalization.h"

#include "text/HugePages.h"
#include "text/TextError.h"

#include <QRegularExpression>
#include <QUuid>

#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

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

// The characters one protected class keeps: a bitmap of the Basic Multilingual Plane, and the
// supplementary ranges, which are few.
class Protection {
public:
    explicit Protection(std::span<const CodePointRange> ranges) {
        for (const CodePointRange& r : ranges) {
            for (char32_t c = r.first; c <= std::min<char32_t>(r.last, 0xFFFF); ++c)
                bmp_[c >> 6] |= quint64(1) << (c & 63);
            if (r.last > 0xFFFF) supplementary_.push_back({std::max<char32_t>(r.first, 0x10000), r.last});
            lowest_ = std::min<char32_t>({lowest_, r.first, 0xD800}); // surrogates always looked at
        }
    }

    // Index of the first kept character in s[from, to), its length in units in `length`; `to` when
    // there is none. A surrogate pair counts as its code point, a lone surrogate as nothing kept.
    qsizetype next(const char16_t* s, qsizetype from, qsizetype to, int& length) const {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t u = s[i];
            if (u < lowest_) continue;
            if (QChar::isHighSurrogate(u) && i + 1 < to && QChar::isLowSurrogate(s[i + 1])) {
                if (keepsSupplementary(QChar::surrogateToUcs4(u, s[i + 1]))) {
                    length = 2;
                    return i;
                }
                ++i;
            } else if (bmp_[u >> 6] >> (u & 63) & 1) {
                length = 1;
                return i;
            }
        }
        length = 0;
        return to;
    }

private:
    bool keepsSupplementary(char32_t c) const {
        for (const CodePointRange& r : supplementary_)
            if (c >= r.first && c <= r.last) return true;
        return false;
    }

    std::array<quint64, 0x10000 / 64> bmp_{};
    std::vector<CodePointRange> supplementary_;
    char32_t lowest_ = 0x10FFFF;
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

// The text composed by `normalizer`, every character of `keep` (nothing when null) left exactly as
// it was: the runs between kept characters are composed separately, so nothing composes across a
// kept character. This is ICU's filtered normaliser, done here on the plain one, which composes
// several times faster than the filtered one and writes straight into the result.
//
// Writes the composed text into `out`, reusing the room it has, and answers true; answers false,
// `out` left as it was, when the text needs no change (or the normaliser fails).
bool composeKeepingInto(const UNormalizer2* normalizer, const Protection* keep, QStringView text, QString& out) {
    const char16_t* src = text.utf16(); // a view's own units, never a copy
    const qsizetype n = text.size();
    const qsizetype active = firstActiveUnit(src, n);
    if (active == n || !normalizer) return false;
    const auto nextKept = [&](qsizetype from, qsizetype to, int& length) {
        length = 0;
        return keep ? keep->next(src, from, to, length) : to;
    };

    // The unchanged prefix: the character before the first active unit may compose with it. It ends
    // where ICU's quick check stops, at a boundary, so the rest composes independently of it.
    qsizetype done = active > 0 ? active - 1 : 0;
    bool changes = false;
    while (done < n && !changes) {
        const qsizetype end = pieceEnd(normalizer, src, n, done);
        while (done < end) {
            int kept = 0;
            const qsizetype run = nextKept(done, end, kept);
            if (run > done) {
                UErrorCode status = U_ZERO_ERROR;
                const qsizetype yes =
                    unorm2_spanQuickCheckYes(normalizer, src + done, int32_t(run - done), &status);
                if (U_FAILURE(status)) return false;
                done += yes;
                if (done < run) {
                    changes = true;
                    break;
                }
            }
            done = run + kept;
        }
    }
    if (!changes) return false;

    // A string of its own with room for the text: one used before keeps its room.
    out.resize(n + 16);
    Memory::adviseHugePages(out.data(), std::size_t(out.size()) * sizeof(QChar));
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    std::memcpy(dst, src, size_t(done) * sizeof(char16_t));
    qsizetype written = done;
    // Makes room for `needed` more units beyond what is written.
    const auto reserve = [&](qsizetype needed) {
        if (out.size() - written >= needed) return;
        out.resize(std::max(out.size() + out.size() / 2, written + needed));
        dst = reinterpret_cast<char16_t*>(out.data());
    };
    for (qsizetype start = done; start < n;) {
        const qsizetype end = pieceEnd(normalizer, src, n, start);
        for (qsizetype at = start; at < end;) {
            int kept = 0;
            const qsizetype run = nextKept(at, end, kept);
            while (run > at) {
                const int32_t capacity = int32_t(std::min<qsizetype>(out.size() - written, INT_MAX));
                UErrorCode status = U_ZERO_ERROR;
                const int32_t length = unorm2_normalize(normalizer, src + at, int32_t(run - at),
                                                        dst + written, capacity, &status);
                if (status == U_BUFFER_OVERFLOW_ERROR) {
                    // The text grew: room for this run and the rest at their present size, then redo it.
                    reserve(length + (n - run) + 16);
                    continue;
                }
                if (U_FAILURE(status)) return false;
                written += length;
                break;
            }
            if (kept) {
                reserve(kept);
                std::memcpy(dst + written, src + run, size_t(kept) * sizeof(char16_t));
                written += kept;
            }
            at = run + kept;
        }
        start = end;
    }
    out.resize(written);
    return true;
}

QString composeKeeping(const UNormalizer2* normalizer, const Protection* keep, const QString& text) {
    QString out;
    return composeKeepingInto(normalizer, keep, text, out) ? out : text;
}

const Protection& safetyProtection() {
    static const Protection keep(protectedRangesSafety());
    return keep;
}

} // namespace

QString composeWith(const UNormalizer2* normalizer, const QString& text) {
    return composeKeeping(normalizer, nullptr, text);
}

QString NFC_Safety(const QString& text) {
    return composeKeeping(nfcInstance(), &safetyProtection(), text);
}

bool NFC_SafetyInto(QStringView text, QString& out) {
    return composeKeepingInto(nfcInstance(), &safetyProtection(), text, out);
}

QString NFC_SafetyMore(const QString& text) {
    static const Protection keep(protectedRangesSafetyMore());
    return composeKeeping(nfcInstance(), &keep, text);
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

bool Mach_TreatAsOneLIne(const QString& subject, const QString& pattern, qint64 position,
                         bool caseSensitive) {
    if (subject.isEmpty() || pattern.isEmpty()) return false;
    const QRegularExpression re(pattern, optionsFor(caseSensitive));
    if (!re.isValid()) {
        TextError::report(QStringLiteral("RegEx error: \n") + re.errorString());
        return false;
    }
    const qsizetype offset = unitIndexOf(subject, position);
    return offset >= 0 && re.match(subject, offset).hasMatch();
}

} // namespace UnicodeNormalization
