// The clipboard trim: two anchored PCRE replacements with multiline off.
#include "shared/ClipboardTrim.h"

#include "text/forRegExMBSGeneral.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Other {

void TrimClipboardText(TextServices& failures) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty()) return;
    // Multiline off: "^" and "$" only at the ends of the whole text, never at inner line breaks.
    const PcreOptions options{false, false};
    const QString set = QStringLiteral("[\\x{0000}-\\x{0020}\\x{007F}-\\x{009F}\\x{00A0}\\x{00AD}\\x{2000}-"
                                       "\\x{200D}\\x{2028}\\x{2029}\\x{2060}\\x{3000}\\x{FEFF}]+");
    QString result =
        forRegExMBSGeneral::ReplaceAllWithOptions(text, QLatin1Char('^') + set, QString(), options, failures);
    result = forRegExMBSGeneral::ReplaceAllWithOptions(result, set + QLatin1Char('$'), QString(), options,
                                                       failures);
    clipboard->setText(result, QClipboard::Clipboard);
}

} // namespace Other
