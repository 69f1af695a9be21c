// Edit lists one after another, composed without building the text between them.
#include "formatting/EditChain.h"

#include "text/GrowingText.h"
#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/SpareText.h"

#include <algorithm>
#include <vector>

namespace Formatting {

namespace {

// An edit of the first list inside one group of touching edits: where its replacement lies in the
// text between the two lists, and what it replaced.
struct FirstEdit {
    qsizetype start;  // of the replacement, in the text between
    qsizetype end;    // of the replacement, in the text between
    qsizetype length; // units of the original it replaced
    QStringView replacement;
};

struct SecondEdit {
    qsizetype start; // in the text between
    qsizetype end;
    QStringView replacement;
};

// Appends [from, to) of the text between the lists to `out`, within the memory bound: a first
// edit's replacement where one lies, else the original, `delta` (the size change of the first edits
// before) behind it. `at` and `delta` move on with the position; positions only grow from one call
// to the next.
void appendBetween(QString& out, QStringView original, const std::vector<FirstEdit>& firsts, std::size_t& at,
                   qsizetype& delta, qsizetype from, qsizetype to) {
    while (from < to) {
        while (at < firsts.size() && firsts[at].end <= from) {
            delta += (firsts[at].end - firsts[at].start) - firsts[at].length;
            ++at;
        }
        if (at < firsts.size() && firsts[at].start <= from) {
            const FirstEdit& e = firsts[at];
            const qsizetype n = std::min(to, e.end) - from;
            MemoryBound::checkUnits(out.size() + n);
            GrowingText::makeRoom(out, n);
            out.append(e.replacement.mid(from - e.start, n));
            from += n;
        } else {
            const qsizetype next = at < firsts.size() ? std::min(to, firsts[at].start) : to;
            MemoryBound::checkUnits(out.size() + (next - from));
            GrowingText::makeRoom(out, next - from);
            out.append(original.mid(from - delta, next - from));
            from = next;
        }
    }
}

} // namespace

TextEdits composeEdits(QStringView original, const TextEdits& first, const TextEdits& second) {
    TextEdits out;
    TextEdits::Reader a(first);
    TextEdits::Reader b(second);
    // The size change of the first list's edits taken so far: the next one's replacement starts at
    // its start plus this in the text between.
    qsizetype delta = 0;
    std::vector<FirstEdit> firsts;
    std::vector<SecondEdit> seconds;
    while (!a.atEnd() || !b.atEnd()) {
        // One group: the earliest edit of either list, and every edit of either that starts
        // before the group's end or at it, in the text between the lists.
        const qsizetype deltaBefore = delta;
        firsts.clear();
        seconds.clear();
        const auto firstStart = [&] { return a.edit().start + delta; };
        qsizetype groupStart = !a.atEnd() && (b.atEnd() || firstStart() <= b.edit().start) ? firstStart()
                                                                                          : b.edit().start;
        qsizetype groupEnd = groupStart;
        for (;;) {
            if (!a.atEnd() && firstStart() <= groupEnd) {
                const TextEdits::Edit& e = a.edit();
                const qsizetype start = firstStart();
                firsts.push_back({start, start + e.size, e.length, a.replacement()});
                groupEnd = std::max(groupEnd, start + e.size);
                delta += e.size - e.length;
                a.next();
            } else if (!b.atEnd() && b.edit().start <= groupEnd) {
                const TextEdits::Edit& e = b.edit();
                seconds.push_back({e.start, e.end(), b.replacement()});
                groupEnd = std::max(groupEnd, e.end());
                b.next();
            } else {
                break;
            }
        }
        // The group's text between the lists with the second edits in it, over the original's
        // units from where the group starts to where it ends.
        QString& texts = out.texts();
        const qsizetype before = texts.size();
        std::size_t at = 0;
        qsizetype walkDelta = deltaBefore;
        qsizetype from = groupStart;
        for (const SecondEdit& e : seconds) {
            appendBetween(texts, original, firsts, at, walkDelta, from, e.start);
            MemoryBound::checkUnits(texts.size() + e.replacement.size());
            GrowingText::makeRoom(texts, e.replacement.size());
            texts.append(e.replacement);
            from = e.end;
        }
        appendBetween(texts, original, firsts, at, walkDelta, from, groupEnd);
        const qsizetype originalStart = groupStart - deltaBefore;
        const qsizetype originalEnd = groupEnd - delta;
        out.addAppended(originalStart, originalEnd - originalStart, texts.size() - before);
        LongWork::keepAlive(); // millions of groups take seconds
    }
    return out;
}

QString appliedEdits(const QString& text, const TextEdits& edits) {
    QString out = SpareText::take(text.size() + edits.delta());
    qsizetype copied = 0;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next()) {
        out.append(text.constData() + copied, r.edit().start - copied);
        out.append(r.replacement());
        copied = r.edit().end();
        LongWork::keepAlive();
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

TextEdits movedEdits(TextEdits edits, qsizetype offset) {
    if (offset == 0) return edits;
    TextEdits moved;
    for (TextEdits::Reader r(edits); !r.atEnd(); r.next())
        moved.add(r.edit().start + offset, r.edit().length, r.replacement());
    return moved;
}

} // namespace Formatting
