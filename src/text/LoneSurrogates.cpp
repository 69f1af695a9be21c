// Where UTF-16 text is not well formed.
#include "text/LoneSurrogates.h"

#include "text/ParallelParts.h"

#include <algorithm>
#include <atomic>

namespace Utf16 {

namespace {

// The first lone surrogate that starts in [from, to), or -1. A pair may end past `to`; a low
// surrogate at `from` whose high one lies before it belongs to the part before.
qsizetype firstIn(const char16_t* d, qsizetype n, qsizetype from, qsizetype to) {
    qsizetype i = from;
    if (i > 0 && i < n && QChar::isLowSurrogate(d[i]) && QChar::isHighSurrogate(d[i - 1])) ++i;
    for (; i < to; ++i) {
        if (!QChar::isSurrogate(d[i])) continue;
        if (QChar::isHighSurrogate(d[i]) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

} // namespace

qsizetype firstLoneSurrogate(QStringView text) {
    constexpr qsizetype kPart = 1024 * 1024;
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    if (n < 4 * kPart) return firstIn(d, n, 0, n);
    const std::size_t parts = std::size_t((n + kPart - 1) / kPart);
    std::atomic<qsizetype> first{n};
    Parallel::forEachPart(parts, [&](std::size_t k, std::size_t) {
        const qsizetype from = qsizetype(k) * kPart;
        if (from >= first.load(std::memory_order_relaxed)) return; // one before it was found
        const qsizetype found = firstIn(d, n, from, std::min(n, from + kPart));
        if (found < 0) return;
        for (qsizetype seen = first.load(); found < seen && !first.compare_exchange_weak(seen, found);) {
        }
    });
    return first == n ? -1 : first.load();
}

} // namespace Utf16
