// The forms of text that X programs hand each other through a selection (PRIMARY, the clipboard, a
// drag's), and the names of their atoms: one list for both sides, the forms the program offers its
// own text in and those it reads another program's in.
#pragma once

#include <QFlags>

namespace XTextForm {

// What bytes of text are, by the form they were offered or sent in.
enum class Form {
    Utf8 = 0x1,   // UTF8_STRING, text/plain;charset=utf-8 (and text/plain, as Qt writes it)
    Latin1 = 0x2, // STRING: a unit a byte
    // COMPOUND_TEXT: ISO 2022 with the X conventions (Japanese in JIS X 0208 among them)
    CompoundText = 0x4,
};
Q_DECLARE_FLAGS(Forms, Form)

// The names of the atoms (and of a drag's forms, which are the atoms of their names).
inline constexpr char kUtf8String[] = "UTF8_STRING";
inline constexpr char kPlainUtf8[] = "text/plain;charset=utf-8";
// A Qt program's UTF-8, a GTK program's ASCII.
inline constexpr char kPlain[] = "text/plain";
inline constexpr char kCompoundText[] = "COMPOUND_TEXT";
// Predefined (XCB_ATOM_STRING): it needs no asking for.
inline constexpr char kString[] = "STRING";
// Text in an encoding that ICCCM leaves to the owner.
inline constexpr char kText[] = "TEXT";

} // namespace XTextForm

Q_DECLARE_OPERATORS_FOR_FLAGS(XTextForm::Forms)
