// The measuring units of a paragraph: each character with its marks, its advance, its item and
// the break opportunity before it.
#include "editor/ui/RowMeasurer.h"

#include "editor/ui/RowMeasurerInternal.h"

#include <algorithm>
#include <memory>

RowMeasurer::Built RowMeasurer::buildUnits(QStringView text) {
    const qsizetype length = text.size();
    const char16_t* const units = text.utf16();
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
    std::unique_ptr<Glyph[]>* const bmp = tables_->bmp;
    const auto lookUp = [&](char32_t c) -> const Glyph& {
        if (c < 0x10000) {
            const Glyph* page = bmp[c >> 8].get();
            if (page && page[c & 0xFF].kind != Unknown) return page[c & 0xFF];
        }
        return learnGlyph(c);
    };
    auto codePointAt = [&](qsizetype i, qsizetype* next) -> char32_t {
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
        return char32_t(0xFFFD) | 0x80000000u;
    };
    const SureBreaks& sure = sureBreakTable();
    int script = QChar::Script_Common;
    bool afterTab = false;
    std::int32_t itemFirst = 0, glyphInItem = 0;
    // The character after a unit is looked up once: to see whether it is a mark of the unit, and
    // kept for its own unit when it is not.
    Glyph ahead;
    qsizetype aheadAt = -1, aheadNext = 0;
    for (qsizetype i = 0; i < length;) {
        qsizetype next;
        Glyph glyph;
        if (i == aheadAt) {
            glyph = ahead;
            next = aheadNext;
        } else {
            const char32_t c = codePointAt(i, &next);
            if (c & 0x80000000u) return Built::Declined; // a lone surrogate
            glyph = lookUp(c);
        }
        if (glyph.kind == Unknown) return Built::NotLearned;
        if (glyph.kind == Unsafe || glyph.kind == Mark) return Built::Declined;
        qsizetype end = next;
        while (end < length) {
            qsizetype after;
            const char32_t m = codePointAt(end, &after);
            if (m & 0x80000000u) break;
            const Glyph& g = lookUp(m);
            if (g.kind != Mark) {
                ahead = g;
                aheadAt = end;
                aheadNext = after;
                break;
            }
            end = after;
        }
        if (end > next) {
            if (glyph.kind != Plain) return Built::Declined;
            const Glyph* cluster = clusterOf(text.mid(i, end - i));
            if (!cluster) return Built::NotLearned;
            if (cluster->kind != Plain) return Built::Declined;
            const int base = glyph.script;
            const PairClass pair = glyph.pair; // marks take their base's class
            glyph = *cluster;
            glyph.script = std::uint8_t(base);
            glyph.pair = pair;
        }
        // QTextLayout's items: runs of one script (common characters take the script around them),
        // and every tab an item of its own.
        bool itemStart = count == 0 || afterTab || glyph.kind == Tab;
        const int s = glyph.script;
        if (s > QChar::Script_Common && s != script) {
            if (script > QChar::Script_Common) itemStart = true;
            script = s;
        }
        afterTab = glyph.kind == Tab;
        hasTab |= afterTab;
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
        out[count] = Unit{glyph.advance, glyph.bearing, glyph.kind,  glyph.glyphs, glyph.pair,
                          lineBreak,     itemStart,     itemFirst,   glyphInItem};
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
