// A piece's rows, row starts and width without laying it out, where RowMeasurer can promise a
// layout's; the counts of what was measured.
#include "editor/ui/PieceMeasurer.h"

#include "editor/TextModel.h"
#include "editor/ui/PieceLayouts.h"
#include "text/ParallelParts.h"

#include <deque>
#include <shared_mutex>

void PieceMeasurer::configChanging(const LayoutConfig& next) {
    if (measurer_ && (next.font != config_.font || next.tabDistance != config_.tabDistance))
        measurer_.reset();
}

RowMeasurer& PieceMeasurer::rowMeasurer() {
    if (!measurer_) measurer_ = std::make_unique<RowMeasurer>(config_.font, config_.tabDistance);
    return *measurer_;
}

QStringView PieceMeasurer::text(qsizetype lineNo, qsizetype start, qsizetype length) {
    return model_.textView(model_.lineStart(lineNo) + start, length, scratch_);
}

bool PieceMeasurer::showsComposition(qsizetype lineNo, const LinePiece& piece) const {
    return composition_.shownIn(lineNo, piece, model_.lineEnd(lineNo) - model_.lineStart(lineNo));
}

std::vector<qsizetype> PieceMeasurer::rowStarts(QStringView text, bool firstRowAnywhere,
                                                std::uint64_t uniform) {
    // (A first row broken where it is full is a layout's: the measurer breaks as a text alone does.)
    if (firstRowAnywhere) return PieceLayouts::rowStarts(text, config_, true);
    std::vector<qsizetype> starts;
    if (rowMeasurer().rows(text, config_.wrapWidth, &starts, uniform) > 0) return starts;
    // What the measurer cannot promise: the rows of a layout.
    return PieceLayouts::rowStarts(text, config_);
}

int PieceMeasurer::countRows(qsizetype lineNo, const LinePiece& piece) {
    if (lineNo == composition_.line) return -1; // the composition is laid out with the piece
    if (piece.firstRowAnywhere) {
        ++counted_;
        return int(rowStarts(text(lineNo, piece.start, piece.length), true).size());
    }
    RowMeasurer& measurer = rowMeasurer();
    const int rows = measurer.rows(text(lineNo, piece.start, piece.length), config_.wrapWidth, nullptr,
                                   piece.uniformKnown ? piece.uniform : RowMeasurer::kUniformUnknown);
    if (rows < 0) ++declined_;
    ++counted_;
    return rows;
}

std::uint64_t PieceMeasurer::uniformKey(qsizetype lineNo, qsizetype start, qsizetype length) {
    RowMeasurer& measurer = rowMeasurer();
    return measurer.uniformKey(text(lineNo, start, length), config_.wrapWidth);
}

bool PieceMeasurer::measureWidth(qsizetype lineNo, LinePiece& piece, double x) {
    if (showsComposition(lineNo, piece)) return false; // the composition is laid out with the piece
    RowMeasurer& measurer = rowMeasurer();
    const QStringView text = this->text(lineNo, piece.start, piece.length);
    const bool hasTab = text.contains(QLatin1Char('\t'));
    const double width =
        measurer.width(text, hasTab ? PieceLayouts::shiftedTabs(config_, x, text.size()) : ShiftedTabs{});
    if (width < 0) return false;
    piece.width = width;
    piece.hasTab = hasTab;
    ++widthsMeasured_;
    return true;
}

void PieceMeasurer::measureWidths(std::vector<LinePiece>& pieces, qsizetype lineNo, size_t from, size_t to) {
    RowMeasurer& measurer = rowMeasurer();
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
        LinePiece& piece = pieces[i];
        if (piece.width >= 0 || showsComposition(lineNo, piece)) continue;
        QString copy;
        QStringView text = model_.textView(lineStart + piece.start, piece.length, copy);
        if (!copy.isEmpty() && text.data() == copy.constData()) text = copies.emplace_back(std::move(copy));
        jobs.push_back({i, text, -1.0});
    }
    if (jobs.empty()) return;
    // A tab's stops depend on where the piece starts: left to the one-by-one measuring.
    const auto measurable = [](const Job& job) { return !job.text.contains(QLatin1Char('\t')); };
    // The first on this thread, learning its characters for the readers.
    if (measurable(jobs.front())) jobs.front().width = measurer.width(jobs.front().text);
    // The rest in shares, each thread with a reader of its own. Nothing is painted meanwhile: the
    // line is half updated until its widths are in.
    const size_t shares = (jobs.size() - 1 + kWidthsTogether - 1) / kWidthsTogether;
    std::vector<RowMeasurer> readers;
    for (size_t k = 0; k < Parallel::workerCount(shares); ++k)
        readers.push_back(measurer.reader());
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
    // What a reader could not measure (a character not learned yet, a tab) is measured one by one.
    for (const Job& job : jobs)
        if (job.width >= 0) {
            pieces[job.piece].width = job.width;
            pieces[job.piece].hasTab = false;
            ++widthsMeasured_;
        }
}
