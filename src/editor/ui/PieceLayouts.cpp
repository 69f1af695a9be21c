// The QTextLayouts of the pieces in view: how a piece is laid out, and which few are kept.
#include "editor/ui/PieceLayouts.h"

#include "editor/TextModel.h"

#include <algorithm>
#include <cmath>

namespace {

// The next row of a wrapped layout; the first broken where it is full when `firstRowAnywhere`
// (the layout's wrap mode is read row by row).
QTextLine wrappedRow(QTextLayout& layout, QTextOption& option, double width, bool firstRowAnywhere) {
    const bool anywhere = firstRowAnywhere && layout.lineCount() == 0;
    if (anywhere) {
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
    }
    QTextLine row = layout.createLine();
    if (row.isValid()) row.setLineWidth(width);
    if (anywhere) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
    }
    return row;
}

} // namespace

std::unique_ptr<QTextLayout> PieceLayouts::build(qsizetype lineNo, LinePiece& piece, double x) {
    ++built_;
    const bool wraps = config_.wrapWidth > 0;
    const QString text = model_.text(model_.lineStart(lineNo) + piece.start, piece.length);
    piece.hasTab = text.contains(QLatin1Char('\t'));
    auto layout = std::make_unique<QTextLayout>(text, config_.font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    const double tab = config_.tabDistance;
    option.setTabStopDistance(tab);
    if (!wraps && piece.hasTab) {
        if (const ShiftedTabs tabs = shiftedTabs(config_, x, text.size()); tabs.shift > 0)
            option.setTabs(RowMeasurer::tabStops(tab, tabs));
    }
    layout->setTextOption(option);
    if (composition_.shownIn(lineNo, piece, model_.lineEnd(lineNo) - model_.lineStart(lineNo))) {
        const int at = int(composition_.offset - piece.start);
        layout->setPreeditArea(at, composition_.text);
        QList<QTextLayout::FormatRange> formats = composition_.formats;
        for (QTextLayout::FormatRange& range : formats)
            range.start += at;
        formats += controlFormats(text, at, composition_.text.size());
        layout->setFormats(formats);
    } else if (QList<QTextLayout::FormatRange> formats = controlFormats(text); !formats.isEmpty()) {
        layout->setFormats(formats);
    }
    layout->beginLayout();
    int rows = 0;
    double width = 0.0;
    for (;;) {
        QTextLine row = wraps ? wrappedRow(*layout, option, config_.wrapWidth, piece.firstRowAnywhere)
                              : layout->createLine();
        if (!row.isValid()) break;
        if (!wraps) row.setLineWidth(1e7);
        row.setPosition(QPointF(0.0, rows * config_.rowHeight + config_.ascent - row.ascent()));
        width = std::max(width, row.naturalTextWidth());
        ++rows;
    }
    layout->endLayout();
    piece.rows = std::max(rows, 1);
    piece.width = width;
    return layout;
}

ShiftedTabs PieceLayouts::shiftedTabs(const LayoutConfig& config, double x, qsizetype units) {
    // A piece that does not start on a tab stop gets the stops of the whole line as explicit
    // positions relative to its own start.
    const double tab = config.tabDistance;
    const double shift = x > 0 ? std::fmod(x, tab) : 0.0;
    if (shift <= 0.001) return {};
    return {shift, double(units) * (config.charWidth * 4 + tab)};
}

std::vector<qsizetype> PieceLayouts::rowStarts(QStringView text, const LayoutConfig& config,
                                               bool firstRowAnywhere) {
    ++built_;
    QTextLayout layout(text.toString(), config.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(config.tabDistance);
    layout.setTextOption(option);
    if (QList<QTextLayout::FormatRange> formats = controlFormats(text); !formats.isEmpty())
        layout.setFormats(formats);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine row; (row = wrappedRow(layout, option, config.wrapWidth, firstRowAnywhere)).isValid();)
        starts.push_back(row.textStart());
    layout.endLayout();
    return starts;
}

QList<QTextLayout::FormatRange> PieceLayouts::controlFormats(QStringView text, qsizetype preeditAt,
                                                            qsizetype preeditLength) {
    QList<QTextLayout::FormatRange> formats;
    const char16_t* const units = text.utf16();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        if (units[i] >= 0x20 || units[i] == u'\t') continue;
        qsizetype end = i + 1;
        while (end < length && end != preeditAt && units[end] < 0x20 && units[end] != u'\t')
            ++end;
        QTextLayout::FormatRange range;
        range.start = int(i >= preeditAt && preeditAt >= 0 ? i + preeditLength : i);
        range.length = int(end - i);
        range.format.setFontStyleStrategy(QFont::NoFontMerging);
        formats.append(range);
        i = end - 1;
    }
    return formats;
}

void PieceLayouts::touch(Key key) {
    if (!lru_.empty() && lru_.front() == key) return;
    const auto it = std::find(lru_.begin(), lru_.end(), key);
    if (it != lru_.end())
        lru_.splice(lru_.begin(), lru_, it);
    else
        lru_.push_front(key);
}

void PieceLayouts::forgetLine(qsizetype line, int from) {
    lru_.remove_if([&](const Key& key) { return key.line == line && key.piece >= from; });
}

void PieceLayouts::renumber(qsizetype line, int from, int to, int moved) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (it->line == line && it->piece >= from && it->piece < to) {
            it = lru_.erase(it);
            continue;
        }
        if (it->line == line && it->piece >= to) it->piece += moved;
        ++it;
    }
}

void PieceLayouts::linesReplaced(qsizetype first, qsizetype last, qsizetype delta) {
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (it->line >= first && it->line <= last) {
            it = lru_.erase(it);
            continue;
        }
        if (it->line > last) it->line += delta;
        ++it;
    }
}
