// COMPOUND_TEXT's characters read and written by Xlib's own conversions
// (Xutf8TextPropertyToTextList, Xutf8TextListToTextProperty), which wrote most such texts: their
// tables are the ones other X programs' texts were made with and are read by.
#pragma once

#include "clipboard/PastedText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace XlibCompoundText {

// Xlib's reading of COMPOUND_TEXT's characters (read) where Xlib converts in the process's locale
// and there is an X display to ask; else none, and the decoder reads the text itself
// (PastedText::decode without a reader: ASCII and Latin-1, a U+FFFD for each other character)
// rather than asking Xlib character by character for what it cannot convert at all (a locale it
// does not know, which glibc may well take).
PastedText::CompoundTextReader reader();

// The text of `stretch` as Xlib reads it (PastedText::CompoundTextReader), or nullopt when Xlib
// cannot read all of it, or converts nothing at all (see reader()). Any thread may call it: the
// calls take turns on a connection of their own to the display Qt uses.
std::optional<QString> read(QByteArrayView stretch);

// The COMPOUND_TEXT that Xlib writes for `utf8` (well-formed UTF-8), each U+0000 in it kept as the
// separator of a list's texts, as a property of several texts holds it. It ends in the state it
// began in (ASCII in GL, Latin-1's right half in GR), the designations that Xlib left added where
// needed, so that the COMPOUND_TEXT of the text after it may follow as it is. What Xlib cannot
// convert it leaves out, as it always does. Nullopt when Xlib cannot write in the locale or there
// is no X display to ask; throws std::bad_alloc when its memory ran out. Any thread may call it:
// the calls take turns with read()'s.
std::optional<QByteArray> write(QByteArrayView utf8);

} // namespace XlibCompoundText
