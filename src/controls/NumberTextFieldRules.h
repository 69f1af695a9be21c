// Which keys the digits field lets through, and the digits-only filter for text that reaches it
// any other way (pasted, dropped, set by code).
#pragma once

#include <QString>
#include <Qt>

namespace NumberTextFieldRules {

// True when a typed key goes on to the field: the ten ASCII digits, Home, End, Backspace, Tab,
// the four arrows and forward Delete. Keys with Ctrl held are editing commands (copy, paste,
// undo, select all), not typed characters, and go on as well.
bool keyAllowed(int key, const QString& text, Qt::KeyboardModifiers modifiers);

// The text with every character other than an ASCII digit removed; `cursor` (a position in the
// text) is moved back by the characters removed before it.
QString digitsOnly(const QString& text, int* cursor = nullptr);

} // namespace NumberTextFieldRules
