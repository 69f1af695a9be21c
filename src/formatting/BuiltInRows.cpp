// The built-in conversion rows, each reached by its kind key.
#include "formatting/BuiltInRows.h"

namespace Formatting {

QString runBuiltInRow(const RowClass& row, QString text, QString& regexError) {
    // No conversion is part of the program yet: every built-in kind keeps the text.
    Q_UNUSED(row);
    Q_UNUSED(regexError);
    return text;
}

} // namespace Formatting
