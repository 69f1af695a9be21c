// The edits between a part and what the line passes made of it, in flat memory while both sit in
// the cache.
#include "formatting/PartDifference.h"

#include <QString>

#include <algorithm>

namespace Formatting {

namespace {

// How far past a difference the unchanged text after it is looked for, and how many equal units
// make it unchanged: the passes change a few characters at a time here and there, or a line
// throughout.
constexpr qsizetype kLookAhead = 16;
constexpr qsizetype kAnchor = 4;

// Whether before from i and after from j agree: kAnchor equal units, or the same shorter rest.
bool agree(QStringView before, qsizetype i, QStringView after, qsizetype j) {
    const qsizetype restBefore = before.size() - i;
    const qsizetype restAfter = after.size() - j;
    if (restBefore < 0 || restAfter < 0) return false;
    const qsizetype n = std::min({kAnchor, restBefore, restAfter});
    if (n < kAnchor && restBefore != restAfter) return false;
    return std::equal(before.begin() + i, before.begin() + i + n, after.begin() + j);
}

qsizetype lineEnd(QStringView text, qsizetype from) {
    const qsizetype feed = text.indexOf(QLatin1Char('\n'), from);
    return feed < 0 ? text.size() : feed;
}

} // namespace

void addDifference(QStringView before, QStringView after, TextEdits& edits) {
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        const qsizetype most = std::min(before.size() - i, after.size() - j);
        const qsizetype same =
            std::mismatch(before.begin() + i, before.begin() + i + most, after.begin() + j).first - (before.begin() + i);
        i += same;
        j += same;
        if (i == before.size() || j == after.size()) break;
        qsizetype taken = -1;
        qsizetype given = -1;
        for (qsizetype d = 1; d <= 2 * kLookAhead && taken < 0; ++d)
            for (qsizetype x = std::max<qsizetype>(0, d - kLookAhead); x <= std::min(d, kLookAhead); ++x)
                if (agree(before, i + x, after, j + d - x)) {
                    taken = x;
                    given = d - x;
                    break;
                }
        if (taken < 0) {
            const QStringView restBefore = before.sliced(i, lineEnd(before, i) - i);
            const QStringView restAfter = after.sliced(j, lineEnd(after, j) - j);
            const qsizetype shorter = std::min(restBefore.size(), restAfter.size());
            const qsizetype tail =
                std::mismatch(restBefore.rbegin(), restBefore.rbegin() + shorter, restAfter.rbegin()).first -
                restBefore.rbegin();
            taken = restBefore.size() - tail;
            given = restAfter.size() - tail;
        }
        edits.add(i, taken, after.sliced(j, given));
        i += taken;
        j += given;
    }
    if (i < before.size() || j < after.size()) edits.add(i, before.size() - i, after.sliced(j));
}

} // namespace Formatting
