// Code-point tokens, the copy menu's notations and the input field's preview.
#include "checkup/CodepointInput.h"

#include "shared/forCodePoint.h"
#include "text/forRegExMBSGeneral.h"

namespace CodepointInput {

// True only when the whole text is four or five hex digits written with 0-9 and A-F.
bool isCodepointToken(const QString& text) {
    return forRegExMBSGeneral::RegExMBS_Match(
        text, QStringLiteral("^(?<![0-9A-F])[0-9A-F]{4,5}(?![0-9A-F])$"), false, ownPatternFailures());
}

QString selectedToken(const QString& codePoints, const QString& selected) {
    if (codePoints.isEmpty() || selected.isEmpty()) return {};
    // The selection counts only when it is one whole space-separated piece, e.g. "1F600" in "0041
    // 1F600".
    if (!codePoints.split(QLatin1Char(' ')).contains(selected)) return {};
    return isCodepointToken(selected) ? selected : QString();
}

QStringList copyTexts(const QString& token) {
    return {token, QStringLiteral("U+") + token, QStringLiteral("\\x{") + token + QLatin1Char('}')};
}

QString decimalOf(const QString& token) {
    // Read as hex, so "00E9" gives "233".
    return QString::number(token.toUInt(nullptr, 16));
}

Preview preview(const QString& field) {
    Preview result;
    if (field.isEmpty()) return result;
    // Pieces are uppercased first, so "00e9" is taken; empty pieces from double spaces are not
    // tokens and are skipped.
    for (const QString& piece : field.toUpper().split(QLatin1Char(' '))) {
        if (!isCodepointToken(piece)) continue;
        // A zero code point drops whatever earlier pieces added and returns with the second field
        // set.
        if (piece == QLatin1String("0000") || piece == QLatin1String("00000")) return {QString(), true};
        result.characters += forCodePoint::CodepointToCharacter(piece);
    }
    return result;
}

} // namespace CodepointInput
