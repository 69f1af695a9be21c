// One-pass replace-all and text measurement.
#include "text/forText.h"

#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/SpareText.h"

#include <QFontMetricsF>

#include <algorithm>

namespace forText {

FindMatcher::FindMatcher(const QString& findText, Qt::CaseSensitivity cs)
    : matcher_(findText, cs), findText_(findText),
      halfFirst_(cs == Qt::CaseInsensitive && !findText.isEmpty() && findText.front().isLowSurrogate()) {}

namespace {

// A search reads a long text this many units at a time, with a chance for the windows to paint
// after each: a find text that comes late or never held them for all of a text of hundreds of
// megabytes (Replace All's first look for a hit, Find Next over a whole document).
constexpr qsizetype kSearchStretch = 256 * 1024;

} // namespace

qsizetype FindMatcher::indexIn(QStringView text, qsizetype from) const {
    if (from < 0 || text.size() - from <= kSearchStretch) return indexInStretch(text, from);
    // Each stretch is searched in the text up to its end and a find text's length less one unit
    // past it, so an occurrence that starts inside it is found whole. The text is cut only at its
    // end: what comes before a place (a surrogate's first half) is seen as in the whole.
    const qsizetype reach = findText_.size() - 1;
    for (qsizetype start = from;; start += kSearchStretch) {
        const qsizetype end = std::min(text.size(), start + kSearchStretch + reach);
        const qsizetype hit = indexInStretch(text.first(end), start);
        if (hit >= 0 || end == text.size()) return hit;
        // Searching only reads: every window may paint, the document's included.
        LongWork::whileWaiting();
    }
}

qsizetype FindMatcher::lastIndexIn(QStringView text, qsizetype limit) const {
    const qsizetype n = findText_.size();
    limit = std::min(limit, text.size());
    if (n == 0 || limit < n) return -1;
    // The places where an occurrence may start, from the last down, a stretch of them at a time.
    // Each stretch is searched in the piece of the text from one unit before its first place (a
    // surrogate pair that a place cuts is seen whole, as in the whole text) to the end of an
    // occurrence at its last place; a hit before its first place is the next stretch's to find.
    for (qsizetype last = limit - n;; last -= kSearchStretch) {
        const qsizetype first = std::max<qsizetype>(0, last - kSearchStretch + 1);
        const qsizetype pieceStart = std::max<qsizetype>(0, first - 1);
        const qsizetype hit = lastInPiece(text.sliced(pieceStart, last + n - pieceStart), last - pieceStart);
        if (hit >= 0 && pieceStart + hit >= first) return pieceStart + hit;
        if (first == 0) return -1;
        // Searching only reads: every window may paint, the document's included.
        LongWork::whileWaiting();
    }
}

qsizetype FindMatcher::lastInPiece(QStringView piece, qsizetype from) const {
    if (!halfFirst_) return piece.lastIndexOf(findText_, from, matcher_.caseSensitivity());
    // Its first unit exactly, the rest ignoring case, as indexInStretch takes it.
    const QChar first = findText_.front();
    const QStringView rest = QStringView(findText_).sliced(1);
    for (qsizetype i = piece.lastIndexOf(first, from); i >= 0; i = i > 0 ? piece.lastIndexOf(first, i - 1) : -1) {
        if (piece.sliced(i + 1, rest.size()).compare(rest, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

qsizetype FindMatcher::indexInStretch(QStringView text, qsizetype from) const {
    // One unit found exactly is looked for many units at a time, where the matcher's table takes
    // one unit a step.
    if (findText_.size() == 1 && matcher_.caseSensitivity() == Qt::CaseSensitive)
        return text.indexOf(findText_.front(), std::max<qsizetype>(from, 0));
    if (!halfFirst_) return matcher_.indexIn(text, from);
    const QChar first = findText_.front();
    const QStringView rest = QStringView(findText_).sliced(1);
    for (qsizetype i = text.indexOf(first, from); i >= 0 && i + findText_.size() <= text.size();
         i = text.indexOf(first, i + 1)) {
        if (text.sliced(i + 1, rest.size()).compare(rest, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

namespace {

// One scan of the source: the matcher's skip table is built once and every search resumes where
// the last occurrence ended. onHit(position) for each occurrence; false when there is none.
template <class OnHit>
bool forEachHit(const QString& source, const QString& find, Qt::CaseSensitivity cs, OnHit onHit) {
    const FindMatcher matcher(find, cs);
    qsizetype hit = matcher.indexIn(source, 0);
    if (hit < 0) return false;
    do {
        onHit(hit);
        hit = matcher.indexIn(QStringView(source), hit + find.size());
        LongWork::poll();
    } while (hit >= 0);
    return true;
}

QString replaceAll(const QString& source, const QString& find, const QString& replacement,
                   Qt::CaseSensitivity cs) {
    if (source.isEmpty()) return QString();
    if (find.isEmpty()) return source;
    const QStringView whole(source);
    QString result;
    qsizetype from = 0;
    const bool any = forEachHit(source, find, cs, [&](qsizetype hit) {
        if (from == 0 && result.isEmpty()) result = SpareText::take(source.size());
        MemoryBound::checkUnits(result.size() + (hit - from) + replacement.size());
        result.append(whole.sliced(from, hit - from));
        result.append(replacement);
        from = hit + find.size();
    });
    if (!any) return source;
    result.append(whole.sliced(from));
    return result;
}

} // namespace

QString ReplaceFastAll(const QString& source, const QString& find, const QString& replacement) {
    return replaceAll(source, find, replacement, Qt::CaseInsensitive);
}

QString ReplaceFastAllB(const QString& source, const QString& find, const QString& replacement) {
    return replaceAll(source, find, replacement, Qt::CaseSensitive);
}

void ReplaceAllEdits(const QString& source, const QString& find, const QString& replacement,
                     Qt::CaseSensitivity cs, TextEdits& edits) {
    edits.clear();
    if (source.isEmpty() || find.isEmpty()) return;
    forEachHit(source, find, cs, [&](qsizetype hit) { edits.add(hit, find.size(), replacement); });
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace forText
