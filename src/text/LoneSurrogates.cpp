// Where UTF-16 text is not well formed, and whether it holds NUL characters.
#include "text/LoneSurrogates.h"

#include "text/LongWork.h"
#include "text/ParallelParts.h"

#include <algorithm>
#include <atomic>

namespace Utf16 {

namespace {

// Whether the unit at i is a surrogate without its partner. Pairing is decided by the neighbours
// alone (a low surrogate belongs to the high one just before it, never to anything else), so any
// stretch of the text can be judged apart from the rest.
inline bool isLoneAt(const char16_t* d, qsizetype n, qsizetype i) {
    const char16_t u = d[i];
    if (QChar::isHighSurrogate(u)) return i + 1 == n || !QChar::isLowSurrogate(d[i + 1]);
    if (QChar::isLowSurrogate(u)) return i == 0 || !QChar::isHighSurrogate(d[i - 1]);
    return false;
}

// Blocks of units are looked at without a branch per unit, so that the compiler vectorises the
// test; only a block that holds a surrogate is looked at unit by unit.
constexpr qsizetype kBlock = 64;

inline bool isSurrogate(char16_t u) {
    return (u & 0xF800) == 0xD800;
}

// The first lone surrogate in [from, to) (-1 for none) and, with kNuls, whether a NUL lies there;
// without, the search ends at the first lone surrogate.
template <bool kNuls> Scan scanIn(const char16_t* d, qsizetype n, qsizetype from, qsizetype to) {
    Scan found;
    char16_t zeros = 0; // units as wide as the text's, so that the compiler keeps whole vectors
    for (qsizetype i = from; i < to; i += kBlock) {
        char16_t surrogates = 0;
        if (to - i >= kBlock) {
            for (qsizetype k = 0; k < kBlock; ++k) {
                surrogates |= char16_t(isSurrogate(d[i + k]));
                if constexpr (kNuls) zeros |= char16_t(d[i + k] == 0);
            }
        } else {
            for (qsizetype k = i; k < to; ++k) {
                surrogates |= char16_t(isSurrogate(d[k]));
                if constexpr (kNuls) zeros |= char16_t(d[k] == 0);
            }
        }
        if (!surrogates || found.firstLoneSurrogate >= 0) continue;
        for (qsizetype k = i, end = std::min(to, i + kBlock); k < end; ++k) {
            if (isLoneAt(d, n, k)) {
                found.firstLoneSurrogate = k;
                break;
            }
        }
        if (!kNuls && found.firstLoneSurrogate >= 0) break;
    }
    found.hasNul = zeros != 0;
    return found;
}

// scanIn over the whole text, a long one in parts on all cores (this thread calls `waiting` while
// they work, when given).
template <bool kNuls> Scan scanAll(QStringView text, const std::function<void()>& waiting = {}) {
    constexpr qsizetype kPart = 1024 * 1024;
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    if (n < 4 * kPart) return scanIn<kNuls>(d, n, 0, n);
    const std::size_t parts = std::size_t((n + kPart - 1) / kPart);
    std::atomic<qsizetype> first{n};
    std::atomic<bool> nul{false};
    const auto scanPart = [&](std::size_t k, std::size_t) {
        const qsizetype from = qsizetype(k) * kPart;
        // Without NULs to look for, nothing after a lone surrogate found before matters.
        if (!kNuls && from >= first.load(std::memory_order_relaxed)) return;
        const Scan found = scanIn<kNuls>(d, n, from, std::min(n, from + kPart));
        if (found.hasNul) nul.store(true, std::memory_order_relaxed);
        if (found.firstLoneSurrogate < 0) return;
        for (qsizetype seen = first.load(); found.firstLoneSurrogate < seen &&
                                            !first.compare_exchange_weak(seen, found.firstLoneSurrogate);) {
        }
    };
    if (waiting)
        Parallel::forEachPart(parts, scanPart, waiting, LongWork::pumpIntervalMs());
    else
        Parallel::forEachPart(parts, scanPart);
    return {first == n ? -1 : first.load(), nul.load()};
}

} // namespace

qsizetype firstLoneSurrogate(QStringView text) {
    return scanAll<false>(text).firstLoneSurrogate;
}

qsizetype firstLoneSurrogate(QStringView text, const std::function<void()>& waiting) {
    return scanAll<false>(text, waiting).firstLoneSurrogate;
}

Scan scan(QStringView text) {
    return scanAll<true>(text);
}

} // namespace Utf16
