// Text-view helpers.
#include "text/forNSTextView.h"

namespace forNSTextView {

// QString holds UTF-16, so its size is already the count of code units.
qint64 LenUTF16(const QString& text) {
    return text.size();
}

} // namespace forNSTextView
