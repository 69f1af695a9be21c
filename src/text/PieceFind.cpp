// Searches over a text's pieces: each stretch is joined into a small buffer only where it spans
// pieces, and searched with the find panel's matcher.
#include "text/PieceFind.h"

#include "text/LongWork.h"
#include "text/forText.h"

#include <algorithm>

namespace PieceFind {

void Pieces::append(QStringView piece) {
    if (piece.isEmpty()) return;
    if (!pieces_.empty() && pieces_.back().data() + pieces_.back().size() == piece.data()) {
        pieces_.back() = QStringView(pieces_.back().data(), pieces_.back().size() + piece.size());
    } else {
        starts_.push_back(size_);
        pieces_.push_back(piece);
    }
    size_ += piece.size();
}

Pieces::Piece Pieces::pieceAt(qsizetype pos) const {
    const auto index = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin() - 1);
    return {starts_[index], pieces_[index]};
}

void Pieces::copy(qsizetype from, qsizetype to, QChar* out, bool poll) const {
    // A copy of a whole text is made a stretch at a time, with a chance to cancel between them.
    constexpr qsizetype kCopyStretch = qsizetype(256) << 10;
    qsizetype sinceLook = 0;
    while (from < to) {
        const Piece piece = pieceAt(from);
        const qsizetype n = std::min(to, piece.end()) - from;
        std::copy_n(piece.units.data() + (from - piece.start), n, out);
        out += n;
        from += n;
        sinceLook += n;
        if (poll && sinceLook >= kCopyStretch) {
            sinceLook = 0;
            LongWork::pollStretch();
        }
    }
}

QStringView Pieces::view(qsizetype start, qsizetype length, QString& scratch) const {
    start = std::clamp<qsizetype>(start, 0, size_);
    length = std::clamp<qsizetype>(length, 0, size_ - start);
    if (length == 0) return {};
    const Piece piece = pieceAt(start);
    if (start + length <= piece.end()) return piece.units.sliced(start - piece.start, length);
    // Kept between calls: the next stretch is joined into the same memory.
    scratch.resize(length);
    copy(start, start + length, scratch.data());
    return scratch;
}

qsizetype placesPerStretch(qsizetype n) {
    // A long find text may be compared nearly whole at each place (a run of one letter in the text
    // and in the find text).
    return std::max<qsizetype>(4096, 256 * 1024 / std::max<qsizetype>(1, n));
}

namespace {

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Calls onHit(position) for each occurrence that starts at or after `from` and ends at or before
// `end`, left to right without overlap, until it returns false. Each stretch is searched with the
// unit before it (the first half of a surrogate pair that it cuts is seen, as in the joined text)
// and a find text's length less one unit past it, so an occurrence that starts inside it is found
// whole. False when stopped.
template <class OnHit>
bool forEachHit(const Pieces& text, const forText::FindMatcher& matcher, qsizetype n, qsizetype from,
                qsizetype end, const std::atomic<bool>* stop, OnHit onHit) {
    QString scratch;
    const qsizetype places = placesPerStretch(n);
    for (qsizetype at = from; at + n <= end;) {
        if (stopped(stop)) return false;
        const qsizetype viewStart = std::max<qsizetype>(0, at - 1);
        const qsizetype viewEnd = std::min(end, at + places + n - 1);
        const QStringView view = text.view(viewStart, viewEnd - viewStart, scratch);
        for (qsizetype hit = matcher.indexIn(view, at - viewStart); hit >= 0;
             hit = matcher.indexIn(view, at - viewStart)) {
            if (!onHit(viewStart + hit)) return true;
            at = viewStart + hit + n;
        }
        if (viewEnd == end) break;
        at = std::max(at, viewEnd - n + 1);
        LongWork::pollStretch();
    }
    return true;
}

} // namespace

qsizetype first(const Pieces& text, const QString& findText, qsizetype from, Qt::CaseSensitivity cs,
                const std::atomic<bool>* stop, qsizetype end) {
    end = end < 0 ? text.size() : std::min(end, text.size());
    if (findText.isEmpty() || from < 0 || from > end) return -1;
    const forText::FindMatcher matcher(findText, cs);
    qsizetype found = -1;
    const bool ended = forEachHit(text, matcher, findText.size(), from, end, stop, [&](qsizetype hit) {
        found = hit;
        return false;
    });
    return ended ? found : kStopped;
}

qsizetype firstBefore(const Pieces& text, const QString& findText, qsizetype from, Qt::CaseSensitivity cs,
                      const std::atomic<bool>* stop) {
    // One that starts before `from` ends at most a unit short of an occurrence's end at `from`.
    return first(text, findText, 0, cs, stop, from + findText.size() - 1);
}

qsizetype lastBefore(const Pieces& text, const QString& findText, qsizetype limit, Qt::CaseSensitivity cs,
                     const std::atomic<bool>* stop) {
    const qsizetype n = findText.size();
    limit = std::min(limit, text.size());
    if (n == 0 || limit < n) return -1;
    const forText::FindMatcher matcher(findText, cs);
    if (forText::canOverlapItself(findText, cs)) {
        // Self-overlapping: the occurrences as a left-to-right split takes them.
        qsizetype last = -1;
        const bool ended = forEachHit(text, matcher, n, 0, limit, stop, [&](qsizetype hit) {
            last = hit;
            return true;
        });
        return ended ? last : kStopped;
    }
    // The places where an occurrence may start, from the last down, a stretch at a time, each read
    // from the unit before its first place (which the stretch below takes) to the end of an
    // occurrence at its last place.
    QString scratch;
    const qsizetype places = placesPerStretch(n);
    for (qsizetype last = limit - n;; last -= places) {
        if (stopped(stop)) return kStopped;
        const qsizetype firstPlace = std::max<qsizetype>(0, last - places + 1);
        const qsizetype viewStart = std::max<qsizetype>(0, firstPlace - 1);
        const QStringView view = text.view(viewStart, last + n - viewStart, scratch);
        const qsizetype hit = matcher.lastIndexIn(view, view.size());
        if (hit >= 0 && viewStart + hit >= firstPlace) return viewStart + hit;
        if (firstPlace == 0) return -1;
        LongWork::pollStretch();
    }
}

} // namespace PieceFind
