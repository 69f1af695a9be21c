// Where UTF-16 text is not well formed.
#pragma once

#include <QStringView>

namespace Utf16 {

// The index of the first lone surrogate (a high one not followed by a low one, or a low one not
// preceded by a high one), or -1 when the text is well formed. A long text is searched on all
// cores.
qsizetype firstLoneSurrogate(QStringView text);

} // namespace Utf16
