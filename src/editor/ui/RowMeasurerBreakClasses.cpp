// The break classes of characters and the break opportunities between two classes that every
// context agrees on.
#include "editor/ui/RowMeasurer.h"

namespace {

constexpr int kClasses = RowMeasurer::PairSmallKana + 1;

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
    auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    if (in(u'0', u'9') || in(u'A', u'Z') || in(u'a', u'z')) return PairAlphaNumeric;
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x3009:
    case 0x300B:
    case 0x3015:
    case 0xFF3D:
    case 0xFF5D:
    case 0xFF61:
    case 0xFF63:
    case 0xFF64:
        return PairClosing;
    case u'!':
    case u'?':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'/':
    case u')':
    case u']':
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0x30FB:
    case 0x3005:
    case 0x309D:
    case 0x309E:
    case 0x30FD:
    case 0x30FE:
    case 0xFF65:
        return PairNoBreakBefore;
    case u'(':
    case u'[':
    case u'{':
        return PairOpening;
    case 0xFF08:
    case 0x300C:
    case 0x300E:
    case 0x3010:
    case 0x3008:
    case 0x300A:
    case 0x3014:
    case 0xFF3B:
    case 0xFF5B:
    case 0xFF62:
        return PairOpeningWide;
    // Small kana and the long vowel marks: Qt breaks lines by the strict rules, which treat them as
    // characters no row may start with.
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x308E:
    case 0x3095:
    case 0x3096:
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case 0x30EE:
    case 0x30F5:
    case 0x30F6:
    case 0x30FC:
    case 0xFF67:
    case 0xFF68:
    case 0xFF69:
    case 0xFF6A:
    case 0xFF6B:
    case 0xFF6C:
    case 0xFF6D:
    case 0xFF6E:
    case 0xFF6F:
    case 0xFF70:
        return PairSmallKana;
    default:
        break;
    }
    if (in(0x4E00, 0x9FFF) || in(0x3400, 0x4DBF) || in(0xF900, 0xFAD9) || in(0x20000, 0x2A6DF) ||
        in(0x3042, 0x3094) || in(0x30A2, 0x30FA) || in(0xFF10, 0xFF19) || in(0xFF21, 0xFF3A) ||
        in(0xFF41, 0xFF5A) || in(0xFF71, 0xFF9D))
        return PairIdeographic;
    if ((in(0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || in(0x391, 0x3A9) || in(0x3B1, 0x3C9) ||
        in(0x410, 0x44F))
        return QChar::isLetter(c) ? PairAlphaNumeric : PairUnknown;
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
    default:
        return -1;
    }
}
