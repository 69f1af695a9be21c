// The form an opened plain text takes before a document window shows it (LF, composition).
#pragma once
#include <QString>

namespace OpenedTextForm {

// The opened text with its line breaks made LF (pOpenReplaceAllWithLF) and composed with
// NFC_Safety (pOpenConposite). A text nobody else holds is rewritten without a further copy.
QString prepare(QString text);

} // namespace OpenedTextForm
