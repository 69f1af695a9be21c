// COMPOUND_TEXT's characters read by Xlib's own conversion (Xutf8TextPropertyToTextList), which
// wrote most such texts: its tables are the ones other X programs' texts were made with.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace XlibCompoundText {

// The text of `stretch` as Xlib reads it (PastedText::CompoundTextReader), or nullopt when Xlib
// cannot read all of it. Where Xlib converts nothing at all (a locale it does not know, which
// glibc may well take; no X display to ask), as the program reads it itself (PastedText::decode
// without a reader: ASCII and Latin-1, a U+FFFD for each other character), never asking Xlib
// character by character. Any thread may call it: the calls take turns on a connection of their
// own to the display Qt uses.
std::optional<QString> read(QByteArrayView stretch);

} // namespace XlibCompoundText
