// Conversions between a character and the hexadecimal text of its Unicode code point.
#pragma once

#include <QString>

namespace forCodePoint {

// The code point of the first character of text in uppercase hex: four digits up to U+FFFF, five
// up to U+FFFFF, six beyond. A surrogate pair counts as its one character; a lone surrogate gives
// its own value. An empty text gives an empty text.
QString CharacterToCodepoint(const QString& text);

// The one character whose code point hex names (leading zeros and lowercase letters allowed).
// Empty for an empty text, more than five digits, anything but hex digits, or a surrogate value.
// "0000" gives a text of one U+0000.
QString CodepointToCharacter(const QString& hex);

// text with each lone surrogate replaced by U+FFFD (one unit for one, so positions stay): for
// writers whose encoding (UTF-8) cannot hold one and would drop or mangle it.
QString withLoneSurrogatesReplaced(const QString& text);

} // namespace forCodePoint
