// A piece's rows, row starts and width without laying it out, where RowMeasurer can promise a
// layout's; the counts of what was measured.
#pragma once

#include "editor/ui/LinePieces.h"
#include "editor/ui/RowMeasurer.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class TextModel;

// Owns the layout cache's RowMeasurer, kept while font and tabs stay (its advances stay true), and
// made on first use. A piece that shows the input method's composition is left to its layout.
class PieceMeasurer {
public:
    // Pieces whose widths are needed at once this many at a time are measured on every core, a
    // share of this many at a time.
    static constexpr size_t kWidthsTogether = 16;

    PieceMeasurer(const TextModel& model, const LayoutConfig& config, const PieceComposition& composition)
        : model_(model), config_(config), composition_(composition) {}

    // The layout settings are about to become `next`: a new font or tabs need a new measurer.
    void configChanging(const LayoutConfig& next);
    RowMeasurer& rowMeasurer();

    // The text of a piece of line `lineNo`, valid until the next call that reads text here.
    QStringView text(qsizetype lineNo, qsizetype start, qsizetype length);
    // Wrapped: where each row of the text starts, as QTextLayout breaks it at the wrap width (its
    // first row broken where it is full when `firstRowAnywhere`, as LinePiece says); `uniform` as
    // RowMeasurer::rows takes it.
    std::vector<qsizetype> rowStarts(QStringView text, bool firstRowAnywhere = false,
                                     std::uint64_t uniform = RowMeasurer::kUniformUnknown);
    // Wrapped: the rows of a piece, or -1 when it must be laid out for them.
    int countRows(qsizetype lineNo, const LinePiece& piece);
    // Wrapped: RowMeasurer::uniformKey of a run of the line.
    std::uint64_t uniformKey(qsizetype lineNo, qsizetype start, qsizetype length);
    // Without wrapping: a piece's width standing at `x`; false when it must be laid out for it.
    bool measureWidth(qsizetype lineNo, LinePiece& piece, double x);
    // The widths of the pieces in [from, to) that are not known, measured on every core where they
    // can be without a layout.
    void measureWidths(std::vector<LinePiece>& pieces, qsizetype lineNo, size_t from, size_t to);

    // Pieces counted since the last resetCounts(), and how many of them needed a layout.
    qsizetype counted() const { return counted_; }
    qsizetype declined() const { return declined_; }
    void noteCounted(qsizetype pieces) { counted_ += pieces; }
    void resetCounts() { counted_ = declined_ = 0; }
    // Without wrapping: the widths of pieces measured so far (with or without a layout).
    qsizetype widthsMeasured() const { return widthsMeasured_; }
    void noteWidthMeasured() { ++widthsMeasured_; }

private:
    bool showsComposition(qsizetype lineNo, const LinePiece& piece) const;

    const TextModel& model_;
    const LayoutConfig& config_;
    const PieceComposition& composition_;
    std::unique_ptr<RowMeasurer> measurer_;
    QString scratch_; // a piece's text where it is not in one piece of storage
    qsizetype counted_ = 0;
    qsizetype declined_ = 0;
    qsizetype widthsMeasured_ = 0;
};
