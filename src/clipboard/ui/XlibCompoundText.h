// COMPOUND_TEXT's characters read by Xlib's own conversion (Xutf8TextPropertyToTextList), which
// wrote most such texts: its tables are the ones other X programs' texts were made with.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace XlibCompoundText {

// The text of `stretch` as Xlib reads it (PastedText::CompoundTextReader), or nullopt when Xlib
// cannot read all of it, or there is no X display to ask. Any thread may call it: the calls take
// turns on a connection of their own to the display Qt uses.
std::optional<QString> read(QByteArrayView stretch);

} // namespace XlibCompoundText
