// Code point ↔ character, on UTF-16 text.
#include "shared/forCodePoint.h"

namespace forCodePoint {

// Example: the pair D83D DE00 gives "1F600", and "a" gives "0061"; rightJustified only pads up to
// four digits and never cuts longer ones.
QString CharacterToCodepoint(const QString& text) {
    if (text.isEmpty()) return {};
    char32_t code = text[0].unicode();
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        code = QChar::surrogateToUcs4(text[0], text[1]);
    return QString::number(uint(code), 16).toUpper().rightJustified(4, u'0');
}

QString CodepointToCharacter(const QString& hex) {
    // At most five digits keeps the value at or below 0xFFFFF, so the sum below cannot overflow.
    if (hex.isEmpty() || hex.size() > 5) return {};
    char32_t code = 0;
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        const int digit = u >= u'0' && u <= u'9'   ? u - u'0'
                          : u >= u'A' && u <= u'F' ? u - u'A' + 10
                          : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                                   : -1;
        if (digit < 0) return {};
        code = code * 16 + char32_t(digit);
    }
    // A surrogate value alone names no character, so it is refused.
    if (QChar::isSurrogate(code)) return {};
    // Values above U+FFFF need two units, e.g. 1F600 becomes D83D DE00.
    if (QChar::requiresSurrogates(code)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(code)));
}

QString withLoneSurrogatesReplaced(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!out[i].isSurrogate()) continue;
        // A valid pair is skipped whole, so any low surrogate reached on its own lacks a high
        // partner.
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        out[i] = QChar(0xFFFD);
    }
    return out;
}

} // namespace forCodePoint
