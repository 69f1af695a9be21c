// The built-in conversions of the formatting rows: whitespace, spacing and duplicate lines, width
// of katakana, brackets, letters and digits, CJK radicals, variation sequences and vertical
// punctuation. Each is a function from a text to a text; an empty text gives an empty text.
//
// The conversions that use a character class take it as text (one PCRE bracket expression, see
// Formatting::CharClasses) and compile it once per call. Their result is what the class's patterns
// give, found in one scan of the text; a class that is not one bracket expression runs the patterns
// themselves. A pattern that does not compile leaves the text as the pattern's step would, and the
// first failure ("RegEx Error: ", LF and the engine's message) is put into error when error is
// still empty, so that a row reports once. Within a command's memory bound (MemoryBound::Scope) a
// result that would pass it throws MemoryBound::TooLarge. Main thread only.
#pragma once

#include <QString>

namespace FormattingMethods {

// Line starts and ends; wa is the whitespace class A.
QString BOL_DeleteWhitespaces(const QString& text, const QString& wa, QString& error);
QString BOL_RepWhiteWithFullOne(const QString& text, const QString& wa, QString& error);
QString EOL_DelWhite(const QString& text, const QString& wa, QString& error);

// Whitespace (class B) in front of and behind the brackets of the classes lb and rb.
QString Bracket_DelWhiteFrontAndBack(const QString& text, const QString& wb, const QString& lb,
                                     const QString& rb, QString& error);
// SPACE runs between a character of the full-width class k and one outside it.
QString Waoukan_DelSpace(const QString& text, const QString& k, QString& error);
// Every run of equal adjacent lines becomes its first line; line breaks become LF.
QString MergeDuplicateRows(const QString& text);

// Table conversions of width ("Full" the full-width form, "Prop" the half-width one).
QString Katakana_RepAllWithFull(const QString& text);
QString Bracket_RepAllWithFull(const QString& text);
QString Bracket_RepAllWithProp(const QString& text);
QString Alphabet_RepAllWithProp(const QString& text);
QString Alphabet_RepAllWithFull(const QString& text);
QString Digit_RepAllWithProp(const QString& text);
QString Digit_RepAllWithFull(const QString& text);

// Letters half-width, then every standalone run of 1 to limit (1 … 6) letters full-width: a run
// between line boundaries or characters of the full-width class k.
QString Alphabet_RepAllWithPropPlus(const QString& text, int limit, const QString& k, QString& error);
// Digits half-width, then standalone single digits full-width.
QString Digit_RepOnlyOneWithFull(const QString& text, const QString& k, QString& error);
// Digits half-width, then standalone runs of one digit or of three or more full-width.
QString Digit_RepOnlyTwoWithProp(const QString& text, const QString& k, QString& error);

// CJK ideographs and punctuation, by fixed tables: radicals to ideographs; compatibility ideographs
// to standardized variation sequences (toSVS) or back; compatibility ideographs to Adobe-Japan1
// ideographic variation sequences (toIVS) or back; vertical presentation forms to horizontal ones.
// A sequence is found only as a whole, base and selector.
QString CJK_RadicalToIdeograph(const QString& text);
QString CJK_SVS(const QString& text, bool toSVS);
QString CJK_IVS(const QString& text, bool toIVS);
QString PunctuationVerticalToNormal(const QString& text);

} // namespace FormattingMethods
