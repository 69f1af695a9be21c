// Where UTF-16 text is not well formed, and whether it holds NUL characters.
#pragma once

#include <QStringView>

#include <functional>

namespace Utf16 {

// The index of the first lone surrogate (a high one not followed by a low one, or a low one not
// preceded by a high one), or -1 when the text is well formed. A long text is searched on all
// cores.
qsizetype firstLoneSurrogate(QStringView text);
// The same, calling `waiting` on this thread while the other cores search (see
// Parallel::forEachPart): a scan that only reads may let every window paint meanwhile.
qsizetype firstLoneSurrogate(QStringView text, const std::function<void()>& waiting);

// What one pass over a text tells: firstLoneSurrogate(text), and whether the text holds any
// U+0000 (looked for in the whole text, before and after a lone surrogate alike).
struct Scan {
    qsizetype firstLoneSurrogate = -1;
    bool hasNul = false;
};
Scan scan(QStringView text);

} // namespace Utf16
