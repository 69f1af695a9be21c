// The exchange file of one formatting set (".set"): an indented XML document with the root
// "Formatting" holding one "set" element and a "Row" element per row, so that users can pass sets
// to each other.
#pragma once

#include "formatting/Formatting.h"

#include <QString>
#include <QStringList>

namespace Other {
class AlertSink;
}

// Each message below is shown through the `sink` the call is given.
namespace SetExchange {

// The file name an export proposes: the set's name with "/" and control characters made "_", so
// that it names one file in the chosen folder, then ".set" (also when the name holds a point).
QString exportFileName(const QString& setname);

// Writes the set to `path` (replacing the file) as an indented document: "set" with "name" and
// "id", then one "Row" per row with "kind", "name", "find", "replace", "caseless", "note", "use"
// in that order; the four row texts go through the control-character escape. A set without rows
// is a "set" element without children. False after the message: "XML error: " when the document
// could not be built or transformed, "Save error: " when the write failed (the old file is then as
// it was).
bool writeSetFile(Other::AlertSink& sink, const Formatting::SetClass& set, const QString& path);

// The first set of the file at `path`, read by position: the root is the document element, the
// set its first child element, every child element of the set a row; attributes by name (a missing
// one is empty), the four row texts decoded; neither element names nor values are tested. Null for
// a file of zero bytes, a root without a child element or a set without rows; null after
// "XML error: " for a file that cannot be read or does not parse.
Formatting::SetPtr readSetFile(Other::AlertSink& sink, const QString& path);

// readSetFile for an import into the set-managing sheet's list: the file's id is kept unless a set
// of Formatting::ALL or one of `takenIds` (the sheet's list) has it, letter case ignored; then it
// is advanced one second at a time until no one has it.
Formatting::SetPtr importSetFile(Other::AlertSink& sink, const QString& path, const QStringList& takenIds);

} // namespace SetExchange
