// The usual paragraph counted in one pass as its characters are read, without building units.
#include "editor/ui/RowMeasurer.h"

#include "editor/ui/RowMeasurerInternal.h"

#include <algorithm>
#include <limits>

// Reads the units of a paragraph for quickRows from what the tables hold, learning nothing: null or
// false for whatever is not a plain character or blank of the basic plane, with marks that are known.
struct RowMeasurer::UnitReader {
    const char16_t* units;
    qsizetype length;
    const Tables& tables;

    // (A surrogate is never learned but as Unsafe, which ends the reading as well.)
    const Glyph* glyphAt(qsizetype at) const {
        const char16_t u = units[at];
        const Glyph* page = tables.bmp[u >> 8].get();
        return page ? page + (u & 0xFF) : nullptr;
    }

    // A character at `at` (of glyph `base`) with the marks after it: the glyph of the whole, where
    // the next unit starts and the glyph of its character (null at the end).
    struct Unit {
        const Glyph* glyph = nullptr;
        const Glyph* next = nullptr;
        qsizetype end = 0;
    };
    [[gnu::noinline]] Unit withMarks(qsizetype at, const Glyph* base) const {
        Unit unit;
        qsizetype end = at + 1;
        for (; end < length; ++end) {
            const Glyph* next = glyphAt(end);
            if (!next) return {};
            if (next->kind != Mark) {
                unit.next = next;
                break;
            }
        }
        unit.end = end;
        if (base->kind != Plain) return {};
        const QStringView cluster(units + at, end - at);
        if (cluster.size() <= 4) {
            quint64 key = 0;
            for (const QChar u : cluster)
                key = key << 16 | u.unicode();
            const auto it = tables.shortClusters.constFind(key);
            if (it == tables.shortClusters.constEnd()) return {};
            unit.glyph = &*it;
        } else {
            const auto it = tables.clusters.constFind(cluster.toString());
            if (it == tables.clusters.constEnd()) return {};
            unit.glyph = &*it;
        }
        if (unit.glyph->kind != Plain) return {};
        return unit;
    }

    // The unit at `at`, whose character's glyph is `g`: null when it cannot be read here.
    [[gnu::always_inline]] Unit unitFrom(qsizetype at, const Glyph* g) const {
        if (at + 1 == length) return {g, nullptr, at + 1};
        const Glyph* next = glyphAt(at + 1);
        if (!next) return {};
        if (next->kind == Mark) return withMarks(at, g);
        return {g, next, at + 1};
    }

    // The unit at `at`, and the script of its character.
    Unit read(qsizetype at, int& script) const {
        const Glyph* g = glyphAt(at);
        if (!g || (g->kind != Plain && g->kind != Space)) return {};
        script = g->script;
        if (at + 1 < length) {
            const Glyph* next = glyphAt(at + 1);
            if (next && next->kind == Mark) return withMarks(at, g);
        }
        return {g, nullptr, at + 1};
    }

    // Whether the units from `at` on, after the sum `x` of the advances before them and the widest
    // bound `bound`, fit whole: 1 if they do, kNeedsBreaks if not, 0 when one cannot be read here.
    int fitsWhole(qsizetype at, std::int64_t x, std::int64_t bound, std::int32_t width) const {
        while (at < length) {
            int script;
            const Unit unit = read(at, script);
            if (!unit.glyph) return 0;
            x += unit.glyph->advance;
            bound = std::max<std::int64_t>(bound, unit.glyph->bound);
            at = unit.end;
        }
        return x + bound <= width ? 1 : kNeedsBreaks;
    }

    // QTextLayout's glyph before a part of a word that starts an item (at `at`): the one at `index`
    // in the new item, the index the unit before had in its own. Its bearing, kNotCalculated when
    // the item has no such glyph; false when the glyph lies within a unit (layRow is unsure) or the
    // units after cannot be read here.
    bool bearingAtIndex(qsizetype at, std::int32_t index, std::int32_t& bearing) const {
        bearing = kNotCalculated;
        int itemScript = QChar::Script_Common;
        std::int32_t first = 0; // the unit's first glyph in the item
        while (at < length) {
            int script;
            const Unit unit = read(at, script);
            if (!unit.glyph) return false;
            if (script > QChar::Script_Common && script != itemScript) {
                if (itemScript > QChar::Script_Common) return true; // the next item
                itemScript = script;
            }
            const std::int32_t glyphs = unit.glyph->glyphs;
            if (index < first + glyphs) {
                if (index != first) return false;
                bearing = unit.glyph->bearing;
                return true;
            }
            first += glyphs;
            at = unit.end;
        }
        return true;
    }
};

// The state of one quick pass: the rules of buildUnits and layRow, applied as the units are read.
// Widths are kept as the sum of the advances from the start of the paragraph to where the row
// starts, where the last word that joined it ends and where the word being read starts.
struct RowMeasurer::QuickPass {
    RowMeasurer& measurer;
    const UnitReader& reader;
    const std::int32_t width;
    std::vector<qsizetype>* const starts;

    int rows = 0;
    int script = QChar::Script_Common;
    std::int32_t glyphInItem = 0;
    std::int64_t x = 0, maxBearing = 0;
    std::int64_t rowX = 0, joinedX = 0, wordX = 0;
    qsizetype wordAt = 0;
    // Past it a word no longer joins the row: none until a word has joined it (the first always does).
    static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t limit = kNoLimit;
    // The unit before: what the next one needs of it.
    Kind lastKind = Unknown;
    PairClass lastPair = PairUnknown;
    std::int32_t lastBearing = 0, lastGlyphStart = 0;
    // The last part of the word: it starts after a change of item or a break opportunity.
    // QTextLayout takes the unit before it for the glyph before it, or after a change of item the
    // glyph of the new item at the index the unit before had in its own.
    qsizetype partAt = 0;
    std::int32_t partBefore = 0; // the bearing of the unit before
    std::int32_t partIndex = -1; // the index, -1 for no change of item

    // The unit of `glyphs` glyphs at `at`, of a character of `unitScript`: whether it starts an item
    // (set in `itemStart`), and the index of its first glyph in its item.
    [[gnu::always_inline]] std::int32_t placeInItem(qsizetype at, int unitScript, std::int32_t glyphs,
                                                    bool& itemStart) {
        itemStart = at == 0;
        if (unitScript > QChar::Script_Common && unitScript != script) {
            if (script > QChar::Script_Common) itemStart = true;
            script = unitScript;
        }
        const std::int32_t glyphStart = itemStart ? 0 : glyphInItem;
        glyphInItem = glyphStart + glyphs;
        return glyphStart;
    }

    // A word ends at a break opportunity: it joins the row, or the row ends before it and the word
    // starts the next. Only a glyph reaching past its advance or a row that is full needs more than
    // the word joining.
    [[gnu::always_inline]] bool endWord() {
        if ((lastBearing < 0 || x > limit) && !endRow()) return false;
        joinedX = x;
        if (limit == kNoLimit) limit = rowX + width;
        return true;
    }

    [[gnu::always_inline]] bool endRow() {
        const std::int64_t wide = x - rowX;
        std::int32_t bearing = kNotCalculated;
        if (lastBearing < 0 && wide - lastBearing > width) {
            const std::int32_t least = measurer.minRightBearing();
            if (least == kNotCalculated) return false;
            if (wide - least > width) bearing = lastBearing;
        }
        if (limit != kNoLimit && wide - (bearing == kNotCalculated ? 0 : bearing) > width) {
            if (!bearingBeforePart(bearing)) return false;
            if (joinedX - rowX - bearing > width) return false; // too wide: broken anywhere instead
            ++rows;
            if (starts) starts->push_back(wordAt);
            rowX = wordX;
        }
        joinedX = x;
        limit = rowX + width;
        return true;
    }

    // The bearing QTextLayout takes for the row that ends before the word: that of the glyph before
    // the word's last part, else the last one's (kept in `bearing`). False when it cannot be known here.
    [[gnu::always_inline]] bool bearingBeforePart(std::int32_t& bearing) const {
        // (A part at the start of the paragraph is of its first word, which always joins.)
        if (partIndex < 0) {
            bearing = partBefore;
        } else {
            std::int32_t before;
            if (!reader.bearingAtIndex(partAt, partIndex, before)) return false;
            if (before != kNotCalculated) bearing = before;
        }
        if (bearing == kNotCalculated) bearing = lastBearing;
        return true;
    }

    // A word unit at `at`, after a break opportunity or none: where the word and its last part
    // start. False when the paragraph is left to the whole way.
    [[gnu::always_inline]] bool wordUnit(qsizetype at, bool lineBreak, bool itemStart) {
        if (lastKind == Plain) {
            if (lineBreak && !endWord()) return false;
        } else if (lastKind == Space && x - joinedX > width) {
            return false; // blanks wider than the row: layRow is unsure
        }
        if (lastKind != Plain || lineBreak) {
            wordX = x;
            wordAt = at;
        }
        if (lastKind != Plain || lineBreak || itemStart) {
            partAt = at;
            partBefore = lastBearing;
            partIndex = itemStart ? lastGlyphStart : -1;
        }
        return true;
    }

    [[gnu::always_inline]] void add(const Glyph& unit, PairClass pair, std::int32_t glyphStart) {
        x += unit.advance;
        maxBearing = std::max<std::int64_t>(maxBearing, unit.bound);
        lastKind = unit.kind;
        lastPair = pair;
        lastBearing = unit.bearing;
        lastGlyphStart = glyphStart;
    }

    // The units from `i` on (`g` the glyph of the first), blanks and word units of one character
    // each, while no row can end before them and the classes (or `breaks`) decide the opportunities
    // between them: the rules of a blank, of wordUnit and of add reduced to what they do there, a
    // word ending only by joining the row (endRow would change nothing but where the joined words
    // end). Plain text is mostly such runs: kanji and kana one after the other, words and the blanks
    // between them. Only once a word has joined the row, after a unit; the last unit of the paragraph
    // is left out. Gives where the run stops, `g` becoming the glyph there.
    template <bool kQtBreaks>
    [[gnu::always_inline]] qsizetype unitRun(qsizetype i, const Glyph*& g, const SureBreaks& sure,
                                             const std::uint8_t* breaks) {
        // Kept apart from the pass while the run lasts, so that they stay in registers; where the
        // last word and part start is only written once the run ends.
        const char16_t* const units = reader.units;
        const std::unique_ptr<Glyph[]>* const pages = reader.tables.bmp;
        const qsizetype last = reader.length - 1;
        std::int64_t xNow = x, bound = maxBearing, joined = joinedX;
        std::int32_t inItem = glyphInItem, glyphStart = lastGlyphStart, bearing = lastBearing;
        int scriptNow = script;
        Kind kind = lastKind;
        PairClass pair = lastPair;
        qsizetype wordFrom = -1, partFrom = -1;
        std::int64_t wordStartX = 0;
        std::int32_t partBearing = 0, partGlyph = -1;
        const Glyph* unit = g;
        while (i < last) {
            const bool word = unit->kind == Plain;
            if (!word && unit->kind != Space) break;
            const char16_t u = units[i + 1];
            const Glyph* const page = pages[u >> 8].get();
            if (!page) break;
            const Glyph* const next = page + (u & 0xFF);
            if (next->kind == Mark) break;
            const bool afterWord = kind == Plain;
            bool endsWord, startsWord;
            if (!word) {
                endsWord = afterWord;
                startsWord = false;
            } else if (afterWord) {
                bool lineBreak;
                if constexpr (kQtBreaks) {
                    lineBreak = breaks[i] != 0;
                } else {
                    const int decided = sure[pair][unit->pair];
                    if (decided < 0) break;
                    lineBreak = decided > 0;
                }
                endsWord = startsWord = lineBreak;
            } else {
                if (kind == Space && xNow - joined > width) break; // blanks wider than the row
                endsWord = false;
                startsWord = true;
            }
            // The row may end before it (endWord would ask endRow, with its bearing or without).
            if (endsWord && xNow - bearing > limit) break;
            bool itemStart = false;
            const int unitScript = unit->script;
            if (unitScript > QChar::Script_Common && unitScript != scriptNow) {
                itemStart = scriptNow > QChar::Script_Common;
                scriptNow = unitScript;
            }
            if (endsWord) joined = xNow;
            if (startsWord) {
                wordFrom = i;
                wordStartX = xNow;
            }
            if (word && (startsWord || itemStart)) {
                partFrom = i;
                partBearing = bearing;
                partGlyph = itemStart ? glyphStart : -1;
            }
            glyphStart = itemStart ? 0 : inItem;
            inItem = glyphStart + unit->glyphs;
            xNow += unit->advance;
            bound = std::max<std::int64_t>(bound, unit->bound);
            kind = unit->kind;
            bearing = unit->bearing;
            pair = unit->pair;
            ++i;
            unit = next;
        }
        x = xNow;
        maxBearing = bound;
        joinedX = joined;
        glyphInItem = inItem;
        lastGlyphStart = glyphStart;
        lastKind = kind;
        lastBearing = bearing;
        script = scriptNow;
        lastPair = pair;
        if (wordFrom >= 0) {
            wordX = wordStartX;
            wordAt = wordFrom;
        }
        if (partFrom >= 0) {
            partAt = partFrom;
            partBefore = partBearing;
            partIndex = partGlyph;
        }
        g = unit;
        return i;
    }

    // The context decides the opportunity at `at`: Qt's rules are asked only for a paragraph that
    // does not fit whole, as rows() does.
    int fitsWhole(qsizetype at) const {
        const int fits = reader.fitsWhole(at, x, maxBearing, width);
        if (fits == 1 && starts) starts->assign(1, 0);
        return fits;
    }

    // The count once every unit is read, 0 when the last row needs the whole way.
    int finish() {
        // A paragraph that fits whole is one row whatever its breaks, as rows() decides first (the
        // advances are never negative: the sum is the widest start of the paragraph).
        if (x + maxBearing <= width) {
            if (starts) starts->assign(1, 0);
            return 1;
        }
        std::int64_t rowWidth;
        if (lastKind == Plain) {
            if (!endWord()) return 0;
            rowWidth = joinedX - rowX - lastBearing;
        } else {
            if (x - joinedX > width) return 0; // blanks wider than the row
            // The blanks join the row if they fit, or if there is nothing else in it.
            rowWidth = limit == kNoLimit || x - rowX <= width ? x - rowX : joinedX - rowX;
        }
        if (rowWidth > width) return 0;
        return rows + 1;
    }
};

template <bool kQtBreaks>
int RowMeasurer::quickPass(QStringView text, std::int32_t width, std::vector<qsizetype>* starts,
                           const std::uint8_t* breaks) {
    // For a paragraph of plain characters and blanks of the basic plane whose break opportunities
    // the classes decide. Whatever else it meets (tabs, what the tables do not hold, an opportunity
    // the context decides, a row too wide or a row end layRow is unsure of) it leaves to buildUnits
    // and layRow, from the start.
    const UnitReader reader{text.utf16(), text.size(), *tables_};
    const qsizetype length = text.size();
    const SureBreaks& sure = sureBreakTable();
    QuickPass pass{*this, reader, width, starts};
    const Glyph* g = reader.glyphAt(0);
    if (!g) return 0;
    for (qsizetype i = 0; i < length;) {
        if (g->kind != Plain && g->kind != Space) return 0;
        const UnitReader::Unit unit = reader.unitFrom(i, g);
        if (!unit.glyph) return 0;
        // An opportunity within a unit: the whole way declines the paragraph.
        if (kQtBreaks &&
            std::any_of(breaks + i + 1, breaks + unit.end, [](std::uint8_t b) { return b != 0; }))
            return 0;
        bool itemStart;
        const std::int32_t glyphStart = pass.placeInItem(i, g->script, unit.glyph->glyphs, itemStart);
        if (unit.glyph->kind == Space) {
            if (pass.lastKind == Plain && !pass.endWord()) return 0;
        } else {
            bool lineBreak = false;
            if (pass.lastKind == Plain) {
                if constexpr (kQtBreaks) {
                    lineBreak = breaks[i] != 0;
                } else {
                    const int decided = sure[pass.lastPair][g->pair];
                    if (decided < 0) return pass.fitsWhole(i);
                    lineBreak = decided > 0;
                }
            }
            if (!pass.wordUnit(i, lineBreak, itemStart)) return 0;
        }
        pass.add(*unit.glyph, g->pair, glyphStart);
        // A first word already wider than a row leaves the paragraph to the whole way wherever it
        // ends (its row is broken anywhere): reading on to its end, perhaps the whole paragraph,
        // would tell nothing more.
        if (pass.limit == QuickPass::kNoLimit && pass.x > width) return 0;
        i = unit.end;
        g = unit.next;
        if (g && pass.limit != QuickPass::kNoLimit) i = pass.unitRun<kQtBreaks>(i, g, sure, breaks);
    }
    return pass.finish();
}

int RowMeasurer::quickRows(QStringView text, std::int32_t width, std::vector<qsizetype>* starts) {
    const int counted = quickPass<false>(text, width, starts);
    if (counted != kNeedsBreaks) return counted;
    breakFlags_.assign(size_t(text.size() + 1), 0);
    forEachLineBreak(text, [&](qsizetype at) {
        breakFlags_[size_t(at)] = 1;
        return true;
    });
    if (starts) starts->assign(1, 0);
    return quickPass<true>(text, width, starts, breakFlags_.data());
}
