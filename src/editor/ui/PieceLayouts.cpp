// The QTextLayouts of the pieces in view: how a piece is laid out, and which few are kept.
#include "editor/ui/PieceLayouts.h"

#include "editor/TextModel.h"

#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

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

// The printable ASCII characters a font draws itself, looked up once per font: every layout of a
// piece with a control asks, and finding the font's faces and their glyphs takes far longer than
// the layout of a short piece.
using DrawnAscii = std::array<bool, 0x7F>;
DrawnAscii drawnAscii(const QFont& font) {
    static std::mutex lock;
    static std::vector<std::pair<QFont, DrawnAscii>> known; // the latest last
    std::lock_guard guard(lock);
    for (const auto& [face, drawn] : known)
        if (face == font) return drawn;
    DrawnAscii drawn{};
    const QRawFont common = QRawFont::fromFont(font);
    const QRawFont latin = QRawFont::fromFont(font, QFontDatabase::Latin);
    for (char16_t u = 0x20; u < 0x7F; ++u)
        drawn[u] = common.supportsCharacter(u) && latin.supportsCharacter(u);
    // A few fonts in use at a time (a window's, a panel's); the oldest goes.
    constexpr size_t kFonts = 8;
    if (known.size() >= kFonts) known.erase(known.begin());
    known.emplace_back(font, drawn);
    return drawn;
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
        formats += controlFormats(text, config_.font, at, composition_.text.size());
        layout->setFormats(formats);
    } else if (QList<QTextLayout::FormatRange> formats = controlFormats(text, config_.font); !formats.isEmpty()) {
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
    if (QList<QTextLayout::FormatRange> formats = controlFormats(text, config.font); !formats.isEmpty())
        layout.setFormats(formats);
    layout.beginLayout();
    std::vector<qsizetype> starts;
    for (QTextLine row; (row = wrappedRow(layout, option, config.wrapWidth, firstRowAnywhere)).isValid();)
        starts.push_back(row.textStart());
    layout.endLayout();
    return starts;
}

QList<QTextLayout::FormatRange> PieceLayouts::controlFormats(QStringView text, const QFont& font,
                                                            qsizetype preeditAt, qsizetype preeditLength) {
    QList<QTextLayout::FormatRange> formats;
    const char16_t* const units = text.utf16();
    const qsizetype length = text.size();
    const auto control = [units](qsizetype k) { return units[k] < 0x20 && units[k] != u'\t'; };
    qsizetype i = 0;
    while (i < length && !control(i))
        ++i;
    if (i == length) return formats;
    // The printable ASCII that the font draws itself joins the controls' runs: drawn alike either
    // way, it keeps a line of letters and controls (a UTF-16 text read as bytes) one item of the
    // layout, not thousands, where QTextLine takes time that grows with the square of the items in
    // a long word.
    const DrawnAscii drawn = drawnAscii(font);
    const auto ascii = [&](qsizetype k) { return units[k] >= 0x20 && units[k] < 0x7F && drawn[units[k]]; };
    qsizetype lastEnd = 0;
    for (; i < length; ++i) {
        if (!control(i)) continue;
        // A run never holds the place of a composition shown in the text.
        qsizetype from = i;
        while (from > lastEnd && from != preeditAt && ascii(from - 1))
            --from;
        qsizetype end = i + 1;
        while (end < length && end != preeditAt && (control(end) || ascii(end)))
            ++end;
        // A letter stays with what follows it where that may join it (a mark, a variation selector).
        while (end < length && units[end] >= 0x80 && !control(end - 1))
            --end;
        QTextLayout::FormatRange range;
        range.start = int(from >= preeditAt && preeditAt >= 0 ? from + preeditLength : from);
        range.length = int(end - from);
        range.format.setFontStyleStrategy(QFont::NoFontMerging);
        formats.append(range);
        i = end - 1;
        lastEnd = end;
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
