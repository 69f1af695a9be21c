// The break classes of characters and the break opportunities between two classes that every
// context agrees on.
#include "editor/ui/RowMeasurer.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kClasses = RowMeasurer::PairSmallKana + 1;

// CJK closing punctuation and brackets.
constexpr char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF09, 0x300D, 0x300F, 0x3011,
                                 0x3009, 0x300B, 0x3015, 0xFF3D, 0xFF5D, 0xFF61, 0xFF63, 0xFF64};
// ! ? , . : ; / ) ] and CJK marks no row may start with.
constexpr char32_t kNoBreakBefore[] = {u'!',   u'?',   u',',   u'.',   u':',   u';',   u'/',
                                       u')',   u']',   0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x30FB,
                                       0x3005, 0x309D, 0x309E, 0x30FD, 0x30FE, 0xFF65};
// Narrow opening brackets.
constexpr char32_t kOpening[] = {u'(', u'[', u'{'};
// Full-width and CJK opening brackets.
constexpr char32_t kOpeningWide[] = {0xFF08, 0x300C, 0x300E, 0x3010, 0x3008,
                                     0x300A, 0x3014, 0xFF3B, 0xFF5B, 0xFF62};
// Small kana and the long vowel marks: Qt breaks lines by the strict rules, which treat them as
// characters no row may start with.
constexpr char32_t kSmallKana[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
                                   0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
                                   0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FC, 0xFF67, 0xFF68,
                                   0xFF69, 0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70};

// The class of the characters the tables above list, PairUnknown for the others.
RowMeasurer::PairClass listedClassOf(char32_t c) {
    const auto listed = [c](const auto& table) {
        return std::find(std::begin(table), std::end(table), c) != std::end(table);
    };
    if (listed(kClosing)) return RowMeasurer::PairClosing;
    if (listed(kNoBreakBefore)) return RowMeasurer::PairNoBreakBefore;
    if (listed(kOpening)) return RowMeasurer::PairOpening;
    if (listed(kOpeningWide)) return RowMeasurer::PairOpeningWide;
    if (listed(kSmallKana)) return RowMeasurer::PairSmallKana;
    return RowMeasurer::PairUnknown;
}

bool in(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// Kanji, kana but the small ones, full-width letters and digits, half-width kana.
bool isIdeographic(char32_t c) {
    return in(c, 0x4E00, 0x9FFF) || in(c, 0x3400, 0x4DBF) || in(c, 0xF900, 0xFAD9) ||
           in(c, 0x20000, 0x2A6DF) || in(c, 0x3042, 0x3094) || in(c, 0x30A2, 0x30FA) ||
           in(c, 0xFF10, 0xFF19) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A) || in(c, 0xFF71, 0xFF9D);
}

// The blocks of Latin, Greek and Cyrillic letters, where not every character is a letter.
bool inLetterBlocks(char32_t c) {
    return (in(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || in(c, 0x391, 0x3A9) || in(c, 0x3B1, 0x3C9) ||
           in(c, 0x410, 0x44F);
}

} // namespace

const RowMeasurer::SureBreaks& RowMeasurer::sureBreakTable() {
    static const SureBreaks table = [] {
        SureBreaks t{};
        for (int before = 0; before < kClasses; ++before)
            for (int after = 0; after < kClasses; ++after)
                t[size_t(before)][size_t(after)] = std::int8_t(
                    RowMeasurer::sureBreak(RowMeasurer::PairClass(before), RowMeasurer::PairClass(after)));
        return t;
    }();
    return table;
}

RowMeasurer::PairClass RowMeasurer::pairClassOf(char32_t c) {
    if (in(c, u'0', u'9') || in(c, u'A', u'Z') || in(c, u'a', u'z')) return PairAlphaNumeric;
    if (const PairClass listed = listedClassOf(c); listed != PairUnknown) return listed;
    if (isIdeographic(c)) return PairIdeographic;
    if (inLetterBlocks(c)) return QChar::isLetter(c) ? PairAlphaNumeric : PairUnknown;
    return PairUnknown;
}

int RowMeasurer::sureBreak(PairClass before, PairClass after) {
    if (after == PairClosing || after == PairNoBreakBefore || after == PairSmallKana) return 0;
    if (before == PairOpening || before == PairOpeningWide) return 0;
    if (before == PairUnknown || after == PairUnknown) return -1;
    switch (before) {
    case PairIdeographic:
    case PairClosing:
    case PairSmallKana:
        return 1;
    case PairAlphaNumeric:
        // Before a wide opening bracket a word may end; before a narrow one it may not.
        return after == PairAlphaNumeric ? 0 : after == PairIdeographic || after == PairOpeningWide ? 1 : -1;
    case PairUnknown:
    case PairNoBreakBefore:
    case PairOpening:
    case PairOpeningWide:
        break;
    }
    return -1;
}
