// One-pass replace-all and text measurement.
#include "text/forText.h"

#include "text/LongWork.h"
#include "text/MemoryBound.h"
#include "text/SpareText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace forText {

FindMatcher::FindMatcher(const QString& findText, Qt::CaseSensitivity cs)
    : matcher_(findText, cs), findText_(findText),
      halfFirst_(cs == Qt::CaseInsensitive && !findText.isEmpty() && findText.front().isLowSurrogate()) {}

namespace {

// A search reads a long text this many units at a time (half a megabyte, a millisecond or so), with
// a chance for the windows to paint and for a cancel to end it after each: a find text that comes
// late or never held them, and the cancel, for all of a text of hundreds of megabytes (Replace
// All's first look for a hit, Find Next over a whole document).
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
        // Searching only reads: every window may paint, the document's included, and a cancel
        // ends the search here rather than after the whole text.
        LongWork::pollStretch();
    }
}

// A backward search ignoring case looks at the unit where an occurrence would start and, unless it
// may open one, moves down as far as no occurrence can hold that unit: the matcher's skip table
// mirrored, with an entry for each whole folded unit rather than its low byte, so that a unit whose
// folding only shares the low byte of one of the find text's (kana beside Latin letters) is passed
// over as well. Two units are the same
// ignoring case when Qt's simple folding of each gives the same code point; only a low surrogate's
// folding depends on the unit before it (a pair folds as one code point), so a low surrogate of
// the text may stand for any low surrogate of the find text. Each possible start is then compared
// as Qt's own search compares it, ignoring case: where the two agree, the hash with which
// lastIndexOf filters its starts agrees as well, and so this finds what it finds. A find text that
// opens with a low surrogate is searched otherwise (lastInPiece).
class FindMatcher::BackwardSkips {
public:
    explicit BackwardSkips(QStringView find) : byFolded_(new quint8[kUnits]) {
        const qsizetype n = find.size();
        // A skip is at most 255 units: a shorter one never passes over an occurrence.
        const quint8 most = quint8(std::min<qsizetype>(n, 255));
        std::fill_n(byFolded_.get(), kUnits, most);
        quint8 lowSurrogate = most;
        for (qsizetype k = most - 1; k >= 1; --k) {
            const char16_t unit = find[k].unicode();
            if (QChar::isLowSurrogate(unit))
                lowSurrogate = quint8(k);
            else
                byFolded_[folded(unit)] = quint8(k);
        }
        // No other unit folds to a low surrogate, which folds to itself alone.
        std::fill(byFolded_.get() + 0xDC00, byFolded_.get() + 0xE000, lowSurrogate);
        const char16_t opening = folded(find.front().unicode());
        afterOpening_ = byFolded_[opening];
        byFolded_[opening] = 0;
    }
    // How far down the start may move from a place whose unit is this; 0 when it may open one.
    quint8 at(char16_t unit) const { return byFolded_[folded(unit)]; }
    // How far down from a place whose unit may open an occurrence but does not.
    quint8 afterOpening() const { return afterOpening_; }

private:
    static constexpr char32_t kUnits = 0x10000;
    // A unit alone folds within the basic plane (half a pair to itself). The foldings of all units
    // are looked up once, for every search after.
    static char16_t folded(char16_t unit) {
        static const std::unique_ptr<const char16_t[]> folds = [] {
            auto table = std::make_unique<char16_t[]>(kUnits);
            for (char32_t u = 0; u < kUnits; ++u)
                table[u] = char16_t(QChar::toCaseFolded(u));
            return table;
        }();
        return folds[unit];
    }

    std::unique_ptr<quint8[]> byFolded_;
    quint8 afterOpening_;
};

qsizetype FindMatcher::lastIndexIn(QStringView text, qsizetype limit) const {
    const qsizetype n = findText_.size();
    limit = std::min(limit, text.size());
    if (n == 0 || limit < n) return -1;
    std::optional<BackwardSkips> skips;
    if (matcher_.caseSensitivity() == Qt::CaseInsensitive && !halfFirst_) skips.emplace(findText_);
    // The places where an occurrence may start, from the last down, a stretch of them at a time.
    // Each stretch is searched in the piece of the text from one unit before its first place (a
    // surrogate pair that a place cuts is seen whole, as in the whole text) to the end of an
    // occurrence at its last place; a hit before its first place is the next stretch's to find.
    for (qsizetype last = limit - n;; last -= kSearchStretch) {
        const qsizetype first = std::max<qsizetype>(0, last - kSearchStretch + 1);
        const qsizetype pieceStart = std::max<qsizetype>(0, first - 1);
        const qsizetype hit = lastInPiece(text.sliced(pieceStart, last + n - pieceStart), last - pieceStart,
                                          skips ? &*skips : nullptr);
        if (hit >= 0 && pieceStart + hit >= first) return pieceStart + hit;
        if (first == 0) return -1;
        // Searching only reads: every window may paint, the document's included; a cancel ends it.
        LongWork::pollStretch();
    }
}

qsizetype FindMatcher::lastInPiece(QStringView piece, qsizetype from, const BackwardSkips* skips) const {
    const qsizetype n = findText_.size();
    if (skips) {
        const char16_t* units = piece.utf16();
        for (qsizetype i = std::min(from, piece.size() - n); i >= 0;) {
            const quint8 skip = skips->at(units[i]);
            if (skip != 0) {
                i -= skip;
            } else {
                if (piece.sliced(i, n).compare(findText_, Qt::CaseInsensitive) == 0) return i;
                i -= skips->afterOpening();
            }
        }
        return -1;
    }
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

bool canOverlapItself(const QString& findText, Qt::CaseSensitivity cs) {
    const qsizetype n = findText.size();
    if (n == 0) return false;
    const bool caseless = cs == Qt::CaseInsensitive;
    const auto unit = [&](qsizetype i) { return char32_t(findText.at(i).unicode()); };
    // A low surrogate after a high one: ignoring case it is compared as the pair's character.
    const auto closesPair = [&](qsizetype i) {
        return caseless && i > 0 && QChar::isLowSurrogate(unit(i)) && QChar::isHighSurrogate(unit(i - 1));
    };
    // Each unit as Qt's comparison ignoring case takes it: folded alone, a pair's low surrogate as the
    // pair's character folded, and half a pair alone as itself (folding the whole string would make
    // that half U+FFFD, unlike anything the matcher sees).
    std::vector<char32_t> f(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c =
            closesPair(i) ? QChar::surrogateToUcs4(char16_t(unit(i - 1)), char16_t(unit(i))) : unit(i);
        f[size_t(i)] = caseless ? QChar::toCaseFolded(c) : c;
    }
    // The unit at i against the one at k of an occurrence that starts later in the text. Where that
    // occurrence starts (k 0), a pair's low surrogate of the text is its first unit alone: the find
    // text must open with that very half, and the pair it makes with the high surrogate before i
    // must be i's character ignoring case.
    const auto same = [&](qsizetype i, qsizetype k) {
        if (k > 0 || !closesPair(i)) return f[size_t(i)] == f[size_t(k)];
        return QChar::isLowSurrogate(unit(0)) &&
               QChar::toCaseFolded(QChar::surrogateToUcs4(char16_t(unit(i - 1)), char16_t(unit(0)))) ==
                   f[size_t(i)];
    };
    std::vector<qsizetype> border(size_t(n), 0);
    for (qsizetype i = 1, k = 0; i < n; ++i) {
        while (k > 0 && !same(i, k))
            k = border[size_t(k - 1)];
        if (same(i, k)) ++k;
        border[size_t(i)] = k;
    }
    return border[size_t(n - 1)] > 0;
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
