// The QTextLayouts of the pieces in view: how a piece is laid out, and which few are kept.
#pragma once

#include "editor/ui/LinePieces.h"
#include "editor/ui/RowMeasurer.h"

#include <QList>
#include <QStringView>
#include <QTextLayout>

#include <list>
#include <memory>
#include <vector>

class TextModel;

// A piece is laid out in the view's font, wrapped at the wrap width or in one row, with the tab
// stops of the whole line where it does not start on one, and with the composition shown in it.
// The layouts live in the pieces; this class keeps the order they were last used in, so that at
// most kCapacity are held, and follows the pieces when their indices change.
class PieceLayouts {
public:
    static constexpr qsizetype kCapacity = 400;

    struct Key {
        qsizetype line;
        int piece;
        bool operator==(const Key&) const = default;
    };

    PieceLayouts(const TextModel& model, const LayoutConfig& config, const PieceComposition& composition)
        : model_(model), config_(config), composition_(composition) {}

    // A piece of line `lineNo` standing at `x` (without wrapping) laid out: its rows, width and
    // whether it has a tab are set from the layout.
    std::unique_ptr<QTextLayout> build(qsizetype lineNo, LinePiece& piece, double x);
    // Without wrapping: the tab stops of a piece of `units` units standing at `x`, those of the
    // whole line.
    static ShiftedTabs shiftedTabs(const LayoutConfig& config, double x, qsizetype units);
    // Wrapped: where each row of `text` starts, from a layout made as build() makes it (its first
    // row broken where it is full when `firstRowAnywhere`, as LinePiece says).
    static std::vector<qsizetype> rowStarts(QStringView text, const LayoutConfig& config,
                                            bool firstRowAnywhere = false);
    // The formats that lay the controls U+0000-U+001F of `text` (a tab aside) out in `font` alone,
    // its glyph for them or its box, never a fallback font's, with the printable ASCII around them
    // that it draws itself; ranges from `preeditAt` on move by `preeditLength`, past a composition
    // shown there. Qt draws a character the font lacks with the first fallback font that has it,
    // but of the fallback fonts not loaded yet it loads only those whose character set, as
    // fontconfig lists it, holds the character, and fontconfig leaves out a control whose glyph has
    // no outline (Noto Sans Mono's U+0000, of no width, and U+000D). Such a control would be Qt's
    // box until another character made Qt load that font, and that font's glyph after: a line's
    // rows would depend on what was laid out before it, and the rows counted would not be the rows
    // painted.
    static QList<QTextLayout::FormatRange> controlFormats(QStringView text, const QFont& font,
                                                          qsizetype preeditAt = -1, qsizetype preeditLength = 0);
    // How many pieces all caches of the program have laid out so far.
    static qint64 built() { return built_; }

    // A layout was made for `key`: it is the most recent, and `evict(key)` drops the layout of each
    // piece that no longer fits.
    template <class Evict> void added(Key key, Evict&& evict) {
        lru_.push_front(key);
        while (qsizetype(lru_.size()) > kCapacity) {
            const Key last = lru_.back();
            lru_.pop_back();
            evict(last);
        }
    }
    // The layout of `key` was used again.
    void touch(Key key);
    // The layout of `key` went.
    void forget(Key key) { lru_.remove(key); }
    // The layouts of the line's pieces from `from` on went.
    void forgetLine(qsizetype line, int from = 0);
    // The line's pieces [from, to) went and those after them moved by `moved` indices.
    void renumber(qsizetype line, int from, int to, int moved);
    // The lines [first, last] went and those after them moved by `delta` lines.
    void linesReplaced(qsizetype first, qsizetype last, qsizetype delta);
    void clear() { lru_.clear(); }

private:
    static inline qint64 built_ = 0;

    const TextModel& model_;
    const LayoutConfig& config_;
    const PieceComposition& composition_;
    std::list<Key> lru_; // most recent first
};
