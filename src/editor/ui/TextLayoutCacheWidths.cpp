// Without wrapping: where the pieces of a line stand, from their widths, and how an edit keeps them.
#include "editor/TextModel.h"
#include "editor/ui/TextLayoutCache.h"
#include "text/ParallelParts.h"

#include <cmath>
#include <deque>
#include <shared_mutex>

namespace {

// Pieces whose widths are needed at once this many at a time are measured on every core, a share
// of this many at a time.
constexpr size_t kWidthsTogether = 16;
// An edit that adds more than this is split anew from where it starts, lazily, as any unsplit part.
constexpr qsizetype kLargestKeptEdit = 4 * TextLayoutCache::kPiece;

} // namespace

double TextLayoutCache::pieceX(qsizetype line, int index) {
    if (wraps()) return 0.0;
    Line& l = entry(line);
    index = clampPiece(line, index);
    knowX(l, line, size_t(index) + 1);
    return l.xs.x(l.pieces, size_t(index));
}

void TextLayoutCache::knowX(Line& l, qsizetype line, size_t pieces) {
    const size_t known = std::max<size_t>(l.xs.known(), 1);
    if (pieces > known + kWidthsTogether) measureWidths(l, line, known - 1, pieces - 1);
    const double widest = widest_;
    l.xs.extend(
        l.pieces, pieces,
        [&](size_t i) {
            Piece& before = l.pieces[i];
            // Measured only: a layout kept for every piece of a long line would cost more memory
            // than the line itself.
            if (before.width < 0 && !measureWidth(line, before, l.xs.x(l.pieces, i)))
                build(line, before, int(i));
            return before.width;
        },
        widest_);
    if (widest_ > widest) extentChanged_ = true;
}

void TextLayoutCache::movedSideways(Line& l, qsizetype line, size_t from) {
    // A piece with tabs has its stops where the line's fall in it: it is laid out and measured anew,
    // and those after it stand wherever it then ends.
    size_t end = PieceXs::kNone;
    for (size_t i = from; i < l.pieces.size(); ++i)
        if (l.pieces[i].hasTab) {
            dropLayout({line, int(i)});
            l.pieces[i].width = -1.0;
            end = std::min(end, i + 1);
        }
    l.xs.widthChangedBefore(from, end);
}

int TextLayoutCache::pieceAtX(qsizetype line, double x) {
    if (wraps()) return 0;
    Line& l = entry(line);
    knowX(l, line, 1);
    // x grows with the index: the pieces are measured on only while they start before it.
    while (l.xs.x(l.pieces, l.xs.known() - 1) <= x && hasPiece(line, int(l.xs.known())))
        knowX(l, line, l.xs.known() + 1);
    size_t low = 0, high = l.xs.known(); // the first piece that starts after x
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (l.xs.x(l.pieces, mid) <= x)
            low = mid + 1;
        else
            high = mid;
    }
    return std::max(0, int(low) - 1);
}

void TextLayoutCache::measureWidths(Line& l, qsizetype lineNo, size_t from, size_t to) {
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    // The texts are found on this thread (the model is not read from others); a piece that does not
    // lie in one piece of storage is copied.
    struct Job {
        size_t piece;
        QStringView text;
        double width;
    };
    std::vector<Job> jobs;
    std::deque<QString> copies;
    const qsizetype lineStart = model_.lineStart(lineNo);
    for (size_t i = from; i < to; ++i) {
        Piece& piece = l.pieces[i];
        if (piece.width >= 0 || holdsPreedit(lineNo, piece)) continue;
        QString copy;
        QStringView text = model_.textView(lineStart + piece.start, piece.length, copy);
        if (!copy.isEmpty() && text.data() == copy.constData()) text = copies.emplace_back(std::move(copy));
        jobs.push_back({i, text, -1.0});
    }
    if (jobs.empty()) return;
    // A tab's stops depend on where the piece starts: left to knowX.
    const auto measurable = [](const Job& job) { return !job.text.contains(QLatin1Char('\t')); };
    // The first on this thread, learning its characters for the readers.
    if (measurable(jobs.front())) jobs.front().width = measurer_->width(jobs.front().text);
    // The rest in shares, each thread with a reader of its own. Nothing is painted meanwhile: the
    // line is half updated until its widths are in.
    const size_t shares = (jobs.size() - 1 + kWidthsTogether - 1) / kWidthsTogether;
    std::vector<RowMeasurer> readers;
    for (size_t k = 0; k < Parallel::workerCount(shares); ++k)
        readers.push_back(measurer_->reader());
    Parallel::forEachPart(
        shares,
        [&](size_t share, size_t worker) {
            RowMeasurer& reader = readers[worker];
            std::shared_lock lock(reader.tablesLock());
            const size_t first = 1 + share * kWidthsTogether;
            for (size_t j = first; j < std::min(first + kWidthsTogether, jobs.size()); ++j)
                if (measurable(jobs[j])) jobs[j].width = reader.width(jobs[j].text);
        },
        {}, 0);
    // What a reader could not measure (a character not learned yet, a tab) is measured by knowX.
    for (const Job& job : jobs)
        if (job.width >= 0) {
            l.pieces[job.piece].width = job.width;
            l.pieces[job.piece].hasTab = false;
            ++widthsMeasured_;
        }
}

bool TextLayoutCache::measureWidth(qsizetype lineNo, Piece& piece, double x) {
    if (holdsPreedit(lineNo, piece)) return false; // the composition is laid out with the piece
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    const QStringView text = model_.textView(model_.lineStart(lineNo) + piece.start, piece.length, scratch_);
    const bool hasTab = text.contains(QLatin1Char('\t'));
    const double width = measurer_->width(text, hasTab ? shiftedTabs(x, text.size()) : ShiftedTabs{});
    if (width < 0) return false;
    piece.width = width;
    piece.hasTab = hasTab;
    ++widthsMeasured_;
    return true;
}

ShiftedTabs TextLayoutCache::shiftedTabs(double x, qsizetype units) const {
    // A piece that does not start on a tab stop gets the stops of the whole line as explicit
    // positions relative to its own start.
    const double tab = config_.tabDistance;
    const double shift = x > 0 ? std::fmod(x, tab) : 0.0;
    if (shift <= 0.001) return {};
    return {shift, double(units) * (config_.charWidth * 4 + tab)};
}

bool TextLayoutCache::keepPiecesAfter(Line& l, qsizetype lineNo, size_t keep, qsizetype offset,
                                      qsizetype removed, qsizetype added) {
    // The pieces wholly after the edit keep their text, their widths and their x but for what the
    // edit changed before them; those it touched are cut anew up to the first of them.
    const qsizetype editEnd = offset + removed + kEditMargin;
    const auto firstAfter = std::partition_point(l.pieces.begin() + std::ptrdiff_t(keep), l.pieces.end(),
                                                 [&](const Piece& p) { return p.start < editEnd; });
    if (firstAfter == l.pieces.end() || keep >= l.pieces.size() || added > kLargestKeptEdit) return false;
    const size_t oldAfter = size_t(firstAfter - l.pieces.begin());
    const qsizetype delta = added - removed;
    for (auto it = firstAfter; it != l.pieces.end(); ++it)
        it->start += delta;
    const qsizetype meet = firstAfter->start;
    l.length = std::max<qsizetype>(0, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
    std::vector<Piece> cutAnew;
    for (qsizetype start = l.pieces[keep].start; start < meet;) {
        Piece piece = cut(l, lineNo, start, -1, meet);
        start = piece.end();
        cutAnew.push_back(std::move(piece));
    }
    const size_t newAfter = keep + cutAnew.size();
    const int moved = int(newAfter) - int(oldAfter);
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (it->line == lineNo && it->piece >= int(keep) && it->piece < int(oldAfter)) {
            it = lru_.erase(it);
            continue;
        }
        if (it->line == lineNo && it->piece >= int(oldAfter)) it->piece += moved;
        ++it;
    }
    l.pieces.erase(l.pieces.begin() + std::ptrdiff_t(keep), firstAfter);
    l.pieces.insert(l.pieces.begin() + std::ptrdiff_t(keep), std::make_move_iterator(cutAnew.begin()),
                    std::make_move_iterator(cutAnew.end()));
    // A piece with tabs has its stops where the line's fall in it: it is measured anew where it
    // stands, and the pieces after it stand wherever it then ends.
    size_t end = PieceXs::kNone;
    for (size_t i = newAfter; i < l.pieces.size(); ++i)
        if (l.pieces[i].hasTab) {
            dropLayout({lineNo, int(i)});
            l.pieces[i].width = -1.0;
            end = std::min(end, i + 1);
        }
    l.xs.replaced(keep, oldAfter, newAfter, end);
    return true;
}
