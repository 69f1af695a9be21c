// The form an opened plain text takes before a document window shows it.
#include "document/OpenedTextForm.h"

#include "document/LineTools.h"
#include "shared/forPlefs.h"
#include "text/UnicodeNormalization.h"

namespace OpenedTextForm {

QString prepare(QString text) {
    // Composition never joins characters across CR or LF, so composing first gives the same text;
    // the line breaks are then rewritten inside the composed copy instead of a third one.
    if (forPlefs::pOpenConposite) text = UnicodeNormalization::NFC_Safety(text);
    if (forPlefs::pOpenReplaceAllWithLF) text = LineTools::toLF(std::move(text));
    return text;
}

} // namespace OpenedTextForm
