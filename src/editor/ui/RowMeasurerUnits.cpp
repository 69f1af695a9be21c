// The measuring units of a paragraph: each character with its marks, its advance, its item and
// the break opportunity before it.
#include "editor/ui/RowMeasurer.h"

#include "editor/ui/RowMeasurerInternal.h"

#include <algorithm>
#include <memory>

namespace {

// What codePointAt gives for a lone surrogate, beside U+FFFD.
constexpr char32_t kLoneSurrogate = 0x80000000u;

// QTextLayout's items: runs of one script (common characters take the script around them), and
// every tab an item of its own.
class ItemStarts {
public:
    // Whether the unit (the paragraph's first or not, a tab or not, of a character of `script`)
    // starts an item.
    bool at(bool first, bool tab, int script) {
        bool start = first || afterTab_ || tab;
        if (script > QChar::Script_Common && script != script_) {
            if (script_ > QChar::Script_Common) start = true;
            script_ = script;
        }
        afterTab_ = tab;
        return start;
    }

private:
    int script_ = QChar::Script_Common;
    bool afterTab_ = false;
};

} // namespace

// Reads a paragraph's characters, each with the marks after it, as the glyphs of its units, learning
// the characters it has not seen before.
struct RowMeasurer::UnitBuilder {
    RowMeasurer& measurer;
    const char16_t* const units;
    const qsizetype length;
    std::unique_ptr<Glyph[]>* const bmp;
    // The character after a unit is looked up once: to see whether it is a mark of the unit, and
    // kept for its own unit when it is not.
    Glyph ahead{};
    qsizetype aheadAt = -1, aheadNext = 0;

    const Glyph& lookUp(char32_t c) {
        if (c < 0x10000) {
            const Glyph* page = bmp[c >> 8].get();
            if (page && page[c & 0xFF].kind != Unknown) return page[c & 0xFF];
        }
        return measurer.learnGlyph(c);
    }

    char32_t codePointAt(qsizetype i, qsizetype* next) const {
        const char16_t u = units[i];
        if (!QChar::isSurrogate(u)) {
            *next = i + 1;
            return u;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
            *next = i + 2;
            return QChar::surrogateToUcs4(u, units[i + 1]);
        }
        *next = i + 1;
        return char32_t(0xFFFD) | kLoneSurrogate;
    }

    // The glyph of the unit at `i`, and where the unit after it starts.
    Built read(qsizetype i, Glyph& glyph, qsizetype& end) {
        qsizetype next;
        if (i == aheadAt) {
            glyph = ahead;
            next = aheadNext;
        } else {
            const char32_t c = codePointAt(i, &next);
            if (c & kLoneSurrogate) return Built::Declined;
            glyph = lookUp(c);
        }
        if (glyph.kind == Unknown) return Built::NotLearned;
        if (glyph.kind == Unsafe || glyph.kind == Mark) return Built::Declined;
        end = marksFrom(next);
        return end > next ? withMarks(QStringView(units + i, end - i), glyph) : Built::Yes;
    }

    // Where the marks from `at` on end; the character after them is kept ahead.
    qsizetype marksFrom(qsizetype at) {
        while (at < length) {
            qsizetype after;
            const char32_t m = codePointAt(at, &after);
            if (m & kLoneSurrogate) break;
            const Glyph& g = lookUp(m);
            if (g.kind != Mark) {
                ahead = g;
                aheadAt = at;
                aheadNext = after;
                break;
            }
            at = after;
        }
        return at;
    }

    // The base's `glyph` made the glyph of the whole `cluster`, in the base's script and class.
    Built withMarks(QStringView cluster, Glyph& glyph) {
        if (glyph.kind != Plain) return Built::Declined;
        const Glyph* whole = measurer.clusterOf(cluster);
        if (!whole) return Built::NotLearned;
        if (whole->kind != Plain) return Built::Declined;
        const int base = glyph.script;
        const PairClass pair = glyph.pair; // marks take their base's class
        glyph = *whole;
        glyph.script = std::uint8_t(base);
        glyph.pair = pair;
        return Built::Yes;
    }
};

RowMeasurer::Built RowMeasurer::buildUnits(QStringView text) {
    const qsizetype length = text.size();
    // At most one unit per UTF-16 unit: written in place, cut to size at the end.
    units_.resize(size_t(length));
    starts_.resize(size_t(length));
    // The state is kept in locals: the units' byte fields could alias the members.
    Unit* const out = units_.data();
    std::int32_t* const outStarts = starts_.data();
    size_t count = 0;
    std::int64_t maxBearing = 0, widest = 0, x = 0;
    bool hasTab = false, sureBreaks = true;
    Kind lastKind = Unknown;
    PairClass lastPair = PairUnknown;
    const SureBreaks& sure = sureBreakTable();
    UnitBuilder reader{*this, text.utf16(), length, tables_->bmp};
    ItemStarts items;
    std::int32_t itemFirst = 0, glyphInItem = 0;
    for (qsizetype i = 0; i < length;) {
        Glyph glyph;
        qsizetype end;
        if (const Built read = reader.read(i, glyph, end); read != Built::Yes) return read;
        const bool tab = glyph.kind == Tab;
        const bool itemStart = items.at(count == 0, tab, glyph.script);
        hasTab |= tab;
        if (itemStart) {
            itemFirst = std::int32_t(count);
            glyphInItem = 0;
        }
        // Between two word units the opportunity is often the same in every context; where it is
        // not, findBreaks asks Qt's rules for all of them.
        bool lineBreak = false;
        if (sureBreaks && glyph.kind == Plain && lastKind == Plain) {
            const int decided = sure[lastPair][glyph.pair];
            sureBreaks = decided >= 0;
            lineBreak = decided > 0;
        }
        lastKind = glyph.kind;
        lastPair = glyph.pair;
        // At a tab's place QTextLayout's clusters hold the glyph index of the unit before it (0 at the
        // start), which a word after the tab then looks up in its own item's glyphs.
        const std::int32_t glyphStart = tab ? (count > 0 ? out[count - 1].glyphStart : 0) : glyphInItem;
        out[count] = Unit{glyph.advance, glyph.bearing, glyph.kind, glyph.glyphs, glyph.pair,
                          lineBreak,     itemStart,     itemFirst,  glyphStart};
        glyphInItem += glyph.glyphs;
        x += glyph.advance;
        widest = std::max(widest, x);
        maxBearing = std::max<std::int64_t>(maxBearing, glyph.bound);
        outStarts[count] = std::int32_t(i);
        ++count;
        i = end;
    }
    maxBearing_ = maxBearing;
    widest_ = widest;
    hasTab_ = hasTab;
    sureBreaks_ = sureBreaks;
    units_.resize(count);
    starts_.resize(count);
    return Built::Yes;
}

bool RowMeasurer::findBreaks(QStringView text) {
    // Only the opportunities between two word units are ever looked at (a blank ends a word
    // anyway); buildUnits set them where the classes of the two decide.
    if (sureBreaks_) return true;
    for (Unit& unit : units_)
        unit.lineBreak = false;
    size_t unit = 0;
    return forEachLineBreak(text, [&](qsizetype at) {
        while (unit < starts_.size() && starts_[unit] < at)
            ++unit;
        if (unit == starts_.size() || starts_[unit] != at) return false;
        units_[unit].lineBreak = true;
        return true;
    });
}
