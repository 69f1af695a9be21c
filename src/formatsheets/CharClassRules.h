// What the character class sheet stores: one line of each class, the built-in value for an empty
// field, and the check that a class works where the conversions put it.
#pragma once

#include "formatting/CharacterClasses.h"

#include <QString>

#include <array>

namespace CharClassRules {

constexpr int kClassCount = 5;

// The five classes in the sheet's order (the order of its fields and Restore Defaults buttons):
// whitespace at line ends, whitespace around brackets, left brackets, right brackets, full-width
// characters.
std::array<QString, kClassCount> toArray(const Formatting::CharClasses& classes);
Formatting::CharClasses fromArray(const std::array<QString, kClassCount>& values);

// The built-in value of class `index` (0 to 4); empty for any other index.
QString builtInValue(int index);

// A field's text as its class is stored: CR, LF, U+2028 and U+2029 removed (a class is one line,
// whatever was typed or pasted); an empty result takes the built-in value. Nothing else is
// trimmed or changed, so a single space stays a space.
QString storedValue(int index, const QString& fieldText);

// Why the class cannot be stored, or the empty text when it can: it must compile as a pattern of
// its own and inside a look-behind, "(?<=" … ")", as the conversions use it ("RegEx Error: ", a
// line break and the engine's message), and be one bracket expression, "[" … "]" (a message of our
// own).
QString refusal(const QString& charClass);

} // namespace CharClassRules
