// The trim: two anchored PCRE replacements with multiline off.
#include "shared/ClipboardTrim.h"

#include "text/forRegExMBSGeneral.h"

namespace Other {

QString TrimmedText(const QString& text, TextServices& failures) {
    if (text.isEmpty()) return text;
    // Multiline off: "^" and "$" only at the ends of the whole text, never at inner line breaks.
    const PcreOptions options{false, false};
    const QString set = QStringLiteral("[\\x{0000}-\\x{0020}\\x{007F}-\\x{009F}\\x{00A0}\\x{00AD}\\x{2000}-"
                                       "\\x{200D}\\x{2028}\\x{2029}\\x{2060}\\x{3000}\\x{FEFF}]+");
    const QString result =
        forRegExMBSGeneral::ReplaceAllWithOptions(text, QLatin1Char('^') + set, QString(), options, failures);
    return forRegExMBSGeneral::ReplaceAllWithOptions(result, set + QLatin1Char('$'), QString(), options,
                                                     failures);
}

} // namespace Other
