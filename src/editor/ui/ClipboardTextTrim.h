// Tools > Trim Clipboard Text: the clipboard's text read as a paste reads it, trimmed within the
// memory bound, and offered again by the program itself, so that Qt converts no large text on the
// window's thread.
#pragma once

#include <functional>

class QObject;
class TextServices;

namespace LongWork {
class Host;
}
namespace Other {
class AlertSink;
}

namespace ClipboardTextTrim {

// Trims the clipboard's text at both ends (Other::TrimmedText) and offers the result in its place,
// also when nothing was trimmed. Another program's text is read as a paste reads it
// (ClipboardText), as its bytes decoded by the program, as long work that can be cancelled; a large
// text is trimmed as long work shown by the host that `longWorkHost` answers, as the offer's bytes
// are later. The program's own offer is trimmed where its text lies (its document, or the text it
// kept), only what stays copied, as long work that can be cancelled when large. A clipboard without text, or
// whose reading was cancelled, is left alone. A text that did not come (or not whole) says so, and
// a trim that the memory available cannot take shows the memory alert, both through `sink` (a
// sheet of `alertParent` when given), and leave the clipboard as it was. A search that outruns its budget is reported to
// `failures`.
void trim(Other::AlertSink& sink, const std::function<LongWork::Host&()>& longWorkHost,
          TextServices& failures, QObject* alertParent = nullptr);

} // namespace ClipboardTextTrim
