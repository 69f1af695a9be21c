// The text form of a row dragged between two lists of rows, and the rule that accepts a drop.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace RowDragText {

// The format that marks a drag started in a list of rows, with that list's own identity: a list
// knows its own rows by it, also when the drag carries no text.
QString listMarkFormat();

// U+2D46, TAB, U+2E2C: written between each two neighbouring cells; nothing is escaped.
QString separator();

// Cells 0 to 7 of a row joined by the separator (missing cells count as empty).
QString join(const QStringList& cells);

// The text split at every separator, through its UTF-8 form; always at least one field.
QStringList split(const QString& text);

// True for the three find/replace kinds, ignoring letter case.
bool isFindReplaceKind(const QString& kind);

// The cells of the row a dropped text stands for: exactly eight fields whose field 1 is a
// find/replace kind. Anything else (plain text from elsewhere, a cell that held the separator,
// a built-in conversion, a set or a checkup row) gives nothing.
std::optional<QStringList> acceptedRow(const QString& text);

} // namespace RowDragText
