// The exact replay of QTextLine's layout over the measuring units, one row at a time.
#include "editor/ui/RowMeasurer.h"

std::int32_t RowMeasurer::tabWidth(std::int32_t x) const {
    // The next stop after x, dividing with rounding as QTextLayout does.
    const std::int64_t quotient = ((std::int64_t(x) << 6) + (tab_ >> 1)) / tab_;
    const std::int32_t next = std::int32_t(((quotient >> 6) + 1) * tab_);
    return next - x;
}

// One row laid out as QTextLine lays it out: what the row holds so far (line), the word being added
// (tmp) and the blanks after it (space), widths in 26.6.
struct RowMeasurer::RowReplay {
    enum class Step { On, Full, Unsure, NotLearned, TooWide };

    const RowMeasurer& measurer;
    const std::vector<Unit>& units;
    const std::int32_t width;
    std::int64_t lineW = 0, tmpW = 0, spaceW = 0;
    qsizetype lineLen = 0, tmpLen = 0, spaceLen = 0;
    std::int32_t bearing = kNotCalculated;
    bool blankLast = true; // the last piece handled was blank, a tab or nothing
    bool bearingUnknown = false;

    const Unit& at(qsizetype pos) const { return units[size_t(pos)]; }
    qsizetype size() const { return qsizetype(units.size()); }
    std::int64_t bearingWidth() const { return bearing == kNotCalculated ? 0 : -std::int64_t(bearing); }
    std::int64_t newWidth() const { return lineW + tmpW + spaceW + bearingWidth(); }

    bool checkFullOtherwiseExtend() {
        if (lineLen > 0 && newWidth() > width) return true;
        lineLen += tmpLen + spaceLen;
        lineW += tmpW + spaceW;
        tmpW = spaceW = 0;
        tmpLen = spaceLen = 0;
        return false;
    }

    // The unit whose glyph QTextLayout takes for "the glyph before" a piece starting at `start`:
    // it looks the glyph index of the unit before up in the glyphs of the piece's own item.
    // Returns -1 for none, -2 when it cannot be known here.
    qsizetype previousGlyph(qsizetype start) const {
        if (start <= 0) return -1;
        const qsizetype n = size();
        const qsizetype before = start - 1;
        const qsizetype first = at(start).itemFirst;
        if (at(before).itemFirst == first) return before;
        // Across items the index is looked up in the wrong item's glyphs, as QTextLayout does.
        const std::int32_t index = at(before).glyphStart;
        // Every unit has a glyph at least, so the one starting at that glyph, if any, lies at most
        // `index` units into the item, and there when every unit before it has one glyph.
        const qsizetype guess = first + index;
        if (guess < n && at(guess).itemFirst == first && at(guess).glyphStart == index) return guess;
        qsizetype u = first;
        while (u < n && (u == first || !at(u).itemStart)) {
            const Unit& unit = at(u);
            if (index < unit.glyphStart + unit.glyphs) return index == unit.glyphStart ? u : -2;
            ++u;
        }
        return -1; // past the item's glyphs: none
    }

    Step addTab(qsizetype& pos) {
        blankLast = true;
        if (checkFullOtherwiseExtend()) return Step::Full;
        spaceW += measurer.tabWidth(std::int32_t(lineW + tmpW + spaceW));
        ++spaceLen;
        ++pos;
        return checkFullOtherwiseExtend() ? Step::Full : Step::On;
    }

    Step addBlanks(qsizetype& pos) {
        blankLast = true;
        do {
            spaceW += at(pos).advance;
            ++spaceLen;
            ++pos;
        } while (pos < size() && !at(pos).itemStart && at(pos).kind == Space);
        // QTextLayout ends the row inside such a run at an item boundary it alone knows.
        return spaceW > width ? Step::Unsure : Step::On;
    }

    // A word, or as much of it as one item holds (one unit when the row breaks anywhere).
    Step addWord(qsizetype& pos, bool anywhere) {
        blankLast = false;
        const qsizetype previous = previousGlyph(pos);
        bool breakable = false;
        do {
            tmpW += at(pos).advance;
            ++tmpLen;
            ++pos;
            if (pos >= size() || at(pos).kind == Space || at(pos).kind == Tab || at(pos).lineBreak) {
                breakable = true;
                break;
            }
            if (anywhere) break;
            // The first word of a row already wider than the row makes the row too wide whatever
            // follows (a bearing only ever adds): the row is laid out again breaking anywhere, and
            // reading such a word to its end for every row of it took the square of its length.
            if (lineLen == 0 && tmpW + spaceW > width) return Step::TooWide;
        } while (pos < size() && !at(pos).itemStart);
        if (!breakable && !anywhere) return Step::On;
        // QTextLayout looks the bearing up only when the font's minimum right bearing could push the
        // row over; a bearing of 0 changes nothing, and that minimum is costly to learn, so it is
        // asked for only when it decides.
        const std::int32_t last = at(pos - 1).bearing;
        if (last < 0 && newWidth() - last > width) {
            const std::int32_t least = measurer.minRightBearing();
            if (least == kNotCalculated) return Step::NotLearned;
            if (newWidth() - least > width) bearing = last;
        }
        if (!checkFullOtherwiseExtend()) return Step::On;
        if (previous >= 0)
            bearing = at(previous).bearing;
        else if (previous == -2)
            bearingUnknown = true;
        return Step::Full;
    }

    // The row from `from`, its pieces added up to `pos`.
    Row finish(qsizetype from, qsizetype pos) {
        Row row;
        if (bearing == kNotCalculated && !blankLast && pos > 0) bearing = at(pos - 1).bearing;
        std::int64_t textWidth = lineW + bearingWidth();
        if (bearingUnknown) {
            // Some glyph's bearing, at most the widest bearing of the paragraph: decide only when
            // that cannot matter.
            if (lineW <= width && lineW + measurer.maxBearing_ > width) {
                row.unsure = true;
                return row;
            }
            textWidth = lineW;
        }
        if (lineLen == 0) {
            lineLen = tmpLen;
            textWidth += tmpW;
        }
        row.end = from + lineLen + spaceLen;
        row.tooWide = textWidth > width;
        return row;
    }
};

RowMeasurer::Row RowMeasurer::layRow(qsizetype from, bool anywhere, std::int32_t width) const {
    using Step = RowReplay::Step;
    RowReplay line{*this, units_, width};
    const qsizetype n = line.size();
    qsizetype pos = from;
    Step step = Step::On;
    while (pos < n && step == Step::On) {
        line.bearing = kNotCalculated;
        switch (units_[size_t(pos)].kind) {
        case Tab:
            step = line.addTab(pos);
            break;
        case Space:
            step = line.addBlanks(pos);
            break;
        case Unknown:
        case Plain:
        case Mark:
        case Unsafe:
            step = line.addWord(pos, anywhere);
            break;
        }
    }
    Row row;
    switch (step) {
    case Step::Unsure:
        row.unsure = true;
        return row;
    case Step::NotLearned:
        row.notLearned = true;
        return row;
    case Step::TooWide:
        row.tooWide = true;
        row.end = pos;
        return row;
    case Step::On:
        line.checkFullOtherwiseExtend();
        break;
    case Step::Full:
        break;
    }
    return line.finish(from, pos);
}
