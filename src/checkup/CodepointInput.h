// The code-point panel's reading of code points: which texts count as a code point, what the copy
// menu offers for one, and what the input field would insert.
#pragma once

#include <QString>
#include <QStringList>

namespace CodepointInput {

// True when the text is exactly four or five hexadecimal digits with uppercase letters.
bool isCodepointToken(const QString& text);

// The token that a selection of the code-point text stands for: the selected text when it is one
// of the text's blank-separated pieces as a whole and a code-point token, else the empty text.
QString selectedToken(const QString& codePoints, const QString& selected);

// The three notations the copy menu offers for a token, in menu order: "3042", "U+3042", "\x{3042}".
QStringList copyTexts(const QString& token);

// The token's value in decimal ("1F600" → "128512"), as the outside code-point application takes it.
QString decimalOf(const QString& token);

// What the input field's text would insert. The text is upper-cased and cut at single blanks; a
// piece that is no code-point token is passed over; "0000" or "00000" refuses the whole input;
// every other token adds its character, a surrogate code point none.
struct Preview {
    QString characters;
    bool refused = false;
};
Preview preview(const QString& field);

} // namespace CodepointInput
