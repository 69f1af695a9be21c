// The XML layout of formatting sets and rows, shared by the sets files, the one-set exchange file
// and the stock file, and the escape that keeps control characters in row fields readable.
#pragma once

#include "formatting/Formatting.h"
#include "shared/XmlDocument.h"

#include <QString>

namespace Formatting {

// Every character of a row field that a user may type but an XML file should not hold as it is
// (C0 and C1 controls except TAB, LF and CR; DEL; U+2028, U+2029; U+FFFE, U+FFFF) as the marker
// "<#☓", four uppercase hex digits and ">". Everything else, a typed marker included, stays.
QString ControlCharEncode(const QString& text);

// Every marker "<#☓" + uppercase hex digits + ">" replaced by its character, also markers that
// a decoded character completes. A marker of more than five digits or of a surrogate value
// decodes to nothing; anything else that is not such a marker (lowercase digits, no digits, no
// ">") stays as it is.
QString ControlCharDecode(const QString& text);

// A row as its element, named `elementName`, with the attributes "kind", "name", "find",
// "replace", "caseless", "note", "use" in this order; name, find, replace and note go through
// ControlCharEncode. Values are made holdable (XmlDocument::holdableText), so a row always builds.
XmlElement rowToElement(const RowClass& row, const QString& elementName = QStringLiteral("Row"));
// A row from any element: each attribute looked up by name, a missing one empty, the escaped
// four decoded. The element's name is not tested.
RowClass rowFromElement(const XmlElement& element);

// A set as a "Set" element with the attributes "name" and "id" (not escaped) and a row element for
// each row.
XmlElement setToElement(const SetClass& set);
// A set from any element: its name and id from the attributes, a row from every child element.
SetPtr setFromElement(const XmlElement& element);

} // namespace Formatting
