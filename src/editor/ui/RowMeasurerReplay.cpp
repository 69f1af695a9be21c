// The exact replay of QTextLine's layout over the measuring units, one row at a time.
#include "editor/ui/RowMeasurer.h"

std::int32_t RowMeasurer::tabWidth(std::int32_t x) const {
    // The next stop after x, dividing with rounding as QTextLayout does.
    const std::int64_t quotient = ((std::int64_t(x) << 6) + (tab_ >> 1)) / tab_;
    const std::int32_t next = std::int32_t(((quotient >> 6) + 1) * tab_);
    return next - x;
}

RowMeasurer::Row RowMeasurer::layRow(qsizetype from, bool anywhere, std::int32_t width) const {
    const qsizetype n = qsizetype(units_.size());
    std::int64_t lineW = 0, tmpW = 0, spaceW = 0;
    qsizetype lineLen = 0, tmpLen = 0, spaceLen = 0;
    std::int32_t bearing = kNotCalculated;
    bool blankLast = true; // the last piece handled was blank, a tab or nothing
    bool bearingUnknown = false;
    Row row;
    auto bearingWidth = [&] { return bearing == kNotCalculated ? 0 : -std::int64_t(bearing); };
    auto newWidth = [&] { return lineW + tmpW + spaceW + bearingWidth(); };
    auto checkFullOtherwiseExtend = [&] {
        if (lineLen > 0 && newWidth() > width) return true;
        lineLen += tmpLen + spaceLen;
        lineW += tmpW + spaceW;
        tmpW = spaceW = 0;
        tmpLen = spaceLen = 0;
        return false;
    };
    // The unit whose glyph QTextLayout takes for "the glyph before" a piece starting at `start`:
    // it looks the glyph index of the unit before up in the glyphs of the piece's own item.
    // Returns -1 for none, -2 when it cannot be known here.
    auto previousGlyph = [&](qsizetype start) -> qsizetype {
        if (start <= 0) return -1;
        const qsizetype before = start - 1;
        const qsizetype first = units_[size_t(start)].itemFirst;
        if (units_[size_t(before)].itemFirst == first) return before;
        // Across items the index is looked up in the wrong item's glyphs, as QTextLayout does.
        const std::int32_t index = units_[size_t(before)].glyphStart;
        // Every unit has a glyph at least, so the one starting at that glyph, if any, lies at most
        // `index` units into the item, and there when every unit before it has one glyph.
        const qsizetype guess = first + index;
        if (guess < n && units_[size_t(guess)].itemFirst == first && units_[size_t(guess)].glyphStart == index)
            return guess;
        qsizetype u = first;
        while (u < n && (u == first || !units_[size_t(u)].itemStart)) {
            const Unit& unit = units_[size_t(u)];
            if (index < unit.glyphStart + unit.glyphs) return index == unit.glyphStart ? u : -2;
            ++u;
        }
        return -1; // past the item's glyphs: none
    };

    qsizetype pos = from;
    while (pos < n) {
        bearing = kNotCalculated;
        const Unit& unit = units_[size_t(pos)];
        if (unit.kind == Tab) {
            blankLast = true;
            if (checkFullOtherwiseExtend()) goto found;
            spaceW += tabWidth(std::int32_t(lineW + tmpW + spaceW));
            ++spaceLen;
            ++pos;
            if (checkFullOtherwiseExtend()) goto found;
        } else if (unit.kind == Space) {
            blankLast = true;
            do {
                spaceW += units_[size_t(pos)].advance;
                ++spaceLen;
                ++pos;
            } while (pos < n && !units_[size_t(pos)].itemStart && units_[size_t(pos)].kind == Space);
            // QTextLayout ends the row inside such a run at an item boundary it alone knows.
            if (spaceW > width) {
                row.unsure = true;
                return row;
            }
        } else {
            blankLast = false;
            const qsizetype previous = previousGlyph(pos);
            bool breakable = false;
            do {
                tmpW += units_[size_t(pos)].advance;
                ++tmpLen;
                ++pos;
                if (pos >= n || units_[size_t(pos)].kind == Space || units_[size_t(pos)].kind == Tab ||
                    units_[size_t(pos)].lineBreak) {
                    breakable = true;
                    break;
                }
                if (anywhere) break;
            } while (pos < n && !units_[size_t(pos)].itemStart);
            if (breakable || anywhere) {
                // QTextLayout looks the bearing up only when the font's minimum right bearing could
                // push the row over; a bearing of 0 changes nothing, and that minimum is costly to
                // learn, so it is asked for only when it decides.
                const std::int32_t last = units_[size_t(pos - 1)].bearing;
                if (last < 0 && newWidth() - last > width) {
                    const std::int32_t least = minRightBearing();
                    if (least == kNotCalculated) {
                        row.notLearned = true;
                        return row;
                    }
                    if (newWidth() - least > width) bearing = last;
                }
                if (checkFullOtherwiseExtend()) {
                    if (previous >= 0)
                        bearing = units_[size_t(previous)].bearing;
                    else if (previous == -2)
                        bearingUnknown = true;
                    goto found;
                }
            }
        }
    }
    checkFullOtherwiseExtend();
found:
    if (bearing == kNotCalculated && !blankLast && pos > 0) bearing = units_[size_t(pos - 1)].bearing;
    std::int64_t textWidth = lineW + bearingWidth();
    if (bearingUnknown) {
        // Some glyph's bearing, at most the widest bearing of the paragraph: decide only when that
        // cannot matter.
        if (lineW <= width && lineW + maxBearing_ > width) {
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
