// The exchange file of one checkup item (".duzezi"): an indented XML document whose root holds a
// single "item" element, so that users can pass items to each other.
#pragma once

#include "checkup/Checkup.h"

#include <optional>

namespace Checkup {

// The file name an export proposes for an item: its stored name (a built-in key for a shipped
// item) with "/" and control characters made "_", then ".duzezi".
QString exportFileName(const QString& name);

// Writes the item to `path` (replacing the file) as an indented document: the root "checkup" and
// one "item" with "name", "regex", "default" and "use" in that order. False after the message
// (shown through `sink`): "XML error: " when the document could not be built or transformed,
// "Save error: " when the write failed (the old file is then as it was).
bool writeExchangeFile(Other::AlertSink& sink, const CheckupClass& item, const QString& path);

// The item of the exchange file at `path`: the first element inside the root, its four attributes
// read by name (a missing one is empty); neither the names of the elements nor "ver" are looked
// at, and the pattern is taken as it is. Nothing for a file of zero bytes, or without a root or
// an item; nothing after "XML error: " (through `sink`) for a file that does not read or parse.
// The item comes back as a user item (Default "0"), whatever the file says.
std::optional<CheckupClass> readExchangeFile(Other::AlertSink& sink, const QString& path);

} // namespace Checkup
