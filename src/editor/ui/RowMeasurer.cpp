// The rows a wrapped paragraph takes, counted without laying it out: the same breaks QTextLayout
// makes, from advances measured once per character and summed as it sums them.
#include "editor/ui/RowMeasurer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

namespace {

// QTextLayout's own fixed point: 1/64 pixel, converted from a real by truncation.
std::int32_t toFixed(double value) {
    return std::int32_t(value * 64.0);
}

// The largest width QTextLine accepts.
constexpr std::int32_t kMaxFixed = INT_MAX / 256;
// Texts longer than this are first looked at for one uniform run: a usual text ends that look at its
// first blank or change of advance, and a short one is as fast through the usual ways.
constexpr qsizetype kUniformFrom = 256;

bool scriptIsPlain(QChar::Script script) {
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

bool directionIsPlain(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
    case QChar::DirS:
    case QChar::DirNSM:
        return true;
    default:
        return false;
    }
}

// Whether the names of `raw` may be asked. For text no installed font draws Qt falls back to boxes
// of its own, a font with no family, and Qt 6.4's familyName() reads the first family of an empty
// list there. That fallback is no font file and has none of a font file's tables.
bool namesCanBeAsked(const QRawFont& raw) {
    return raw.isValid() && !raw.fontTable("head").isEmpty();
}

// The script of the base of `cluster` where its marks are shaped with it in a line as they are
// alone, else -1. A mark of a script of its own after a base of another (a bracket, a letter of
// another script) starts an item of its own in a line, while alone the base takes the mark's script.
int scriptOfBaseWithItsMarks(QStringView cluster) {
    int base = -1;
    for (qsizetype i = 0; i < cluster.size();) {
        char32_t c = cluster[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < cluster.size() && cluster[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), cluster[i++].unicode());
        const int script = QChar::script(c);
        if (base < 0)
            base = script;
        else if (script > QChar::Script_Common && script != base)
            return -1;
    }
    return base;
}

} // namespace

std::shared_ptr<RowMeasurer::Tables> RowMeasurer::tablesFor(const QFont& font) {
    // Everything that changes a glyph or its advance is in the key.
    const QString key = font.toString() + u'|' + font.families().join(u',') + u'|' +
                        QString::number(int(font.kerning())) + u'|' +
                        QString::number(int(font.hintingPreference())) + u'|' +
                        QString::number(int(font.letterSpacingType())) + u'|' +
                        QString::number(font.letterSpacing()) + u'|' + QString::number(font.wordSpacing());
    static QHash<QString, std::weak_ptr<Tables>> known;
    if (std::shared_ptr<Tables> tables = known.value(key).lock()) return tables;
    for (auto it = known.begin(); it != known.end();)
        it = it->expired() ? known.erase(it) : std::next(it);
    auto tables = std::make_shared<Tables>();
    tables->font = font;
    // A font without the tables (a Type 1 font, or Qt's boxes where no font is installed at all) is
    // known by its own face only.
    tables->raw = QRawFont::fromFont(font);
    if (namesCanBeAsked(tables->raw)) {
        tables->family = tables->raw.familyName();
        tables->style = tables->raw.styleName();
    }
    known.insert(key, tables);
    return tables;
}

std::int32_t RowMeasurer::minRightBearing() const {
    if (!tables_->minRightBearingKnown) {
        if (reader_) return kNotCalculated;
        const std::int32_t least = std::min(0, toFixed(QFontMetricsF(tables_->font).minRightBearing()));
        std::unique_lock lock(tables_->lock);
        tables_->minRightBearing = least;
        tables_->minRightBearingKnown = true;
    }
    return tables_->minRightBearing;
}

RowMeasurer::RowMeasurer(const QFont& font, double tabDistance)
    : font_(font), tabDistance_(tabDistance), tables_(tablesFor(font)) {
    // Kerning, ligatures and letter or word spacing make an advance depend on the neighbours.
    enabled_ = !font_.kerning() && font_.letterSpacingType() == QFont::PercentageSpacing &&
               font_.letterSpacing() == 100.0 && font_.wordSpacing() == 0.0 &&
               font_.capitalization() == QFont::MixedCase;
    tab_ = toFixed(tabDistance);
    if (tab_ <= 0) tab_ = 80 * 64;
}

RowMeasurer RowMeasurer::reader() const {
    RowMeasurer copy(*this);
    copy.reader_ = true;
    copy.units_ = {};
    copy.starts_ = {};
    copy.breakBuffer_ = {};
    copy.breakFlags_ = {};
    return copy;
}

RowMeasurer::Glyph RowMeasurer::measure(const QString& text, Kind kind) {
    Glyph glyph;
    glyph.kind = Unsafe;
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabDistance_);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine) return glyph;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    int glyphs = 0;
    double bound = 0.0; // the largest negative right bearing of any of its glyphs, with a margin
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        // Drawn by another font, its advance in a line could depend on the script of its neighbours:
        // left to QTextLayout, and so is text no font draws, which Qt draws as boxes.
        if (raw != tables_->raw && (tables_->family.isEmpty() || !namesCanBeAsked(raw) ||
                                    raw.familyName() != tables_->family || raw.styleName() != tables_->style))
            return glyph;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            if (indexes[i] == 0) return glyph; // missing
            const QRectF box = raw.boundingRect(indexes[i]);
            bound = std::max(bound, box.right() - advances.value(i).x() + 1.0);
            ++glyphs;
        }
    }
    if (glyphs == 0 && kind == Plain) return glyph;
    // Its glyphs' count would not fit the unit's index into its item: left to QTextLayout.
    if (glyphs > 255) return glyph;
    glyph.kind = kind;
    glyph.glyphs = std::uint8_t(std::max(glyphs, 1));
    glyph.advance = std::int32_t(std::lround(line.horizontalAdvance() * 64.0));
    // quickRows takes the sum of the advances for the widest start of a paragraph.
    if (glyph.advance < 0) {
        glyph.kind = Unsafe;
        return glyph;
    }
    // A blank gets no bearing in a line either; its glyph has no ink.
    glyph.bearing =
        kind == Plain ? std::min(0, glyph.advance - std::int32_t(std::lround(line.naturalTextWidth() * 64.0)))
                      : 0;
    glyph.bound = std::max(-glyph.bearing, std::int32_t(std::ceil(bound * 64.0)));
    return glyph;
}

bool RowMeasurer::standsAlone(const QString& text, const Glyph& glyph) {
    // A font may join a character with its twin (Noto's dashes run together into one cluster): the
    // pair must be twice as wide and fall into two rows where only one of them fits.
    QTextLayout layout(text + text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(1e6);
    const std::int32_t pair = std::int32_t(std::lround(first.horizontalAdvance() * 64.0));
    first.setLineWidth((glyph.advance + 1) / 64.0);
    QTextLine second = layout.createLine();
    if (second.isValid()) second.setLineWidth(1e6);
    layout.endLayout();
    return pair == 2 * glyph.advance && first.textLength() == text.size() && second.isValid();
}

bool RowMeasurer::shapedAlikeInEveryScript(const QString& text) {
    // A character of no script of its own is shaped in the script of the text around it, and a font
    // may draw it otherwise in one script than in another (Noto CJK's ellipses are wider after a
    // Latin letter than after a kanji). Its advance after a letter of each script the count takes in
    // must be the one it has alone.
    static const char16_t* const kLetters[] = {u"a", u"\u03B1", u"\u0431", u"\u6F22", u"\u3042", u"\u30A2"};
    // The advance of `text` at each offset of `all`, in 26.6.
    const auto advances = [&](const QString& all, const std::vector<int>& at) {
        QTextLayout layout(all, font_);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        std::vector<std::int32_t> out;
        for (const int from : at)
            out.push_back(std::int32_t(
                std::lround((line.cursorToX(from + int(text.size())) - line.cursorToX(from)) * 64.0)));
        return out;
    };
    QString all;
    std::vector<int> at;
    for (const char16_t* letter : kLetters) {
        all += QString::fromUtf16(letter);
        at.push_back(int(all.size()));
        all += text;
    }
    const std::int32_t alone = advances(text, {0}).front();
    for (const std::int32_t advance : advances(all, at))
        if (advance != alone) return false;
    return true;
}

RowMeasurer::Glyph RowMeasurer::classify(char32_t c) {
    Glyph glyph;
    glyph.kind = Unsafe;
    glyph.script = std::uint8_t(QChar::script(c));
    if (c == u'\t') {
        glyph.kind = Tab;
        return glyph;
    }
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        glyph.kind = Mark;
        return glyph;
    case QChar::Mark_SpacingCombining:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return glyph;
    default:
        break;
    }
    if (!scriptIsPlain(QChar::Script(glyph.script)) || !directionIsPlain(QChar::direction(c))) return glyph;
    // Characters that join what stands next to them into one cluster: half-width sound marks,
    // regional indicator pairs, emoji modifiers, the soft hyphen and the object replacement.
    if (c == 0xFF9E || c == 0xFF9F || c == 0x00AD || c == 0xFFFC || (c >= 0x1F1E6 && c <= 0x1F1FF) ||
        (c >= 0x1F3FB && c <= 0x1F3FF))
        return glyph;
    // A no-break space counts as part of the word around it.
    const Kind kind = QChar::isSpace(c) && QChar::decompositionTag(c) != QChar::NoBreak ? Space : Plain;
    const QString text = QString::fromUcs4(&c, 1);
    Glyph measured = measure(text, kind);
    measured.script = glyph.script;
    measured.pair = kind == Plain ? pairClassOf(c) : PairUnknown;
    if (measured.kind == Plain && !standsAlone(text, measured)) measured.kind = Unsafe;
    if (measured.kind != Unsafe && glyph.script <= QChar::Script_Common && !shapedAlikeInEveryScript(text))
        measured.kind = Unsafe;
    return measured;
}

const RowMeasurer::Glyph& RowMeasurer::learnGlyph(char32_t c) {
    if (reader_) {
        static const Glyph notLearned; // kind Unknown
        const Tables& tables = *tables_;
        if (c < 0x10000) {
            const Glyph* page = tables.bmp[c >> 8].get();
            return page ? page[c & 0xFF] : notLearned;
        }
        const auto it = tables.astral.constFind(c);
        return it == tables.astral.constEnd() ? notLearned : *it;
    }
    // Learned first, then written while no reader looks (readers of other views may be counting).
    if (c < 0x10000) {
        std::unique_ptr<Glyph[]>& page = tables_->bmp[c >> 8];
        if (!page || page[c & 0xFF].kind == Unknown) {
            const Glyph learned = classify(c);
            std::unique_lock lock(tables_->lock);
            if (!page) page = std::make_unique<Glyph[]>(256);
            page[c & 0xFF] = learned;
        }
        return page[c & 0xFF];
    }
    auto it = tables_->astral.find(c);
    if (it == tables_->astral.end()) {
        const Glyph learned = classify(c);
        std::unique_lock lock(tables_->lock);
        it = tables_->astral.insert(c, learned);
    }
    return *it;
}

RowMeasurer::Glyph RowMeasurer::measureCluster(const QString& cluster) {
    const int base = scriptOfBaseWithItsMarks(cluster);
    Glyph glyph;
    glyph.kind = Unsafe;
    if (base < 0) return glyph;
    glyph = measure(cluster, Plain);
    // A base of no script of its own is shaped with its marks in the script of the text before it,
    // and a font may place a mark otherwise in one script than in another: DejaVu Sans Mono gives
    // an ogonek after a digit or a bracket an advance of its own alone or after a kanji, and none
    // after a Latin letter. Its advance after a letter of each script must be the one it has alone.
    if (glyph.kind == Plain && base <= QChar::Script_Common && !shapedAlikeInEveryScript(cluster))
        glyph.kind = Unsafe;
    return glyph;
}

const RowMeasurer::Glyph* RowMeasurer::clusterOf(QStringView cluster) {
    // No unit of a cluster is 0 (a base is printable, the rest are marks): packed with zeros after
    // them, up to four units make a key of their own.
    if (cluster.size() <= 4) {
        quint64 key = 0;
        for (const QChar unit : cluster)
            key = key << 16 | unit.unicode();
        auto it = std::as_const(tables_->shortClusters).constFind(key);
        if (it == tables_->shortClusters.constEnd()) {
            if (reader_) return nullptr;
            const Glyph learned = measureCluster(cluster.toString());
            std::unique_lock lock(tables_->lock);
            it = tables_->shortClusters.insert(key, learned);
        }
        return &*it;
    }
    const QString text = cluster.toString();
    auto it = std::as_const(tables_->clusters).constFind(text);
    if (it == tables_->clusters.constEnd()) {
        if (reader_) return nullptr;
        const Glyph learned = measureCluster(text);
        std::unique_lock lock(tables_->lock);
        it = tables_->clusters.insert(text, learned);
    }
    return &*it;
}

int RowMeasurer::unitsOrRefusal(QStringView text) {
    switch (buildUnits(text)) {
    case Built::Declined:
        return -1;
    case Built::NotLearned:
        return kNotLearned;
    case Built::Yes:
        break;
    }
    return 0;
}

int RowMeasurer::rows(QStringView text, double wrapWidth, std::vector<qsizetype>* starts,
                      std::uint64_t uniform) {
    if (starts) starts->assign(1, 0);
    if (text.isEmpty()) return 1;
    if (!enabled_) return -1;
    const std::int32_t width = std::min(toFixed(std::min(wrapWidth, 1e8)), kMaxFixed);
    // A long run of digits or of one letter is broken anywhere into rows of one length: counted as
    // such, not replayed unit by unit (each of its rows a word too wide for a row). Its key holds
    // the units' advance, and was taken at this width short of the widest.
    if (text.size() > kUniformFrom && width < kMaxFixed) {
        if (const std::uint64_t key = uniform != kUniformUnknown ? uniform : uniformKey(text, wrapWidth);
            key != 0) {
            const qsizetype perRow = width / std::int32_t(key & 0xFFFFFFFFu);
            const qsizetype rows = (text.size() + perRow - 1) / perRow;
            if (starts)
                for (qsizetype start = perRow; start < text.size(); start += perRow)
                    starts->push_back(start);
            return int(std::min<qsizetype>(rows, INT_MAX));
        }
    }
    if (const int counted = quickRows(text, width, starts); counted > 0) return counted;
    if (starts) starts->assign(1, 0);
    if (const int refused = unitsOrRefusal(text)) return refused;
    const qsizetype n = qsizetype(units_.size());
    // A paragraph that fits whole, with the widest bearing any of its glyphs could add, is one row
    // whatever its break opportunities.
    std::int64_t x = widest_;
    if (hasTab_) {
        x = 0;
        for (const Unit& unit : units_) {
            x += unit.kind == Tab ? tabWidth(std::int32_t(std::min<std::int64_t>(x, kMaxFixed)))
                                  : unit.advance;
            if (x + maxBearing_ > width) break;
        }
    }
    if (x + maxBearing_ <= width) return 1;
    if (!findBreaks(text)) return -1;
    int rows = 0;
    for (qsizetype from = 0; from < n;) {
        Row row = layRow(from, false, width);
        if (!row.unsure && !row.notLearned && row.tooWide) row = layRow(from, true, width);
        if (row.notLearned) return kNotLearned;
        if (row.unsure || row.end <= from) return -1;
        from = row.end;
        if (starts && from < n) starts->push_back(starts_[size_t(from)]);
        ++rows;
    }
    return std::max(rows, 1);
}

QList<QTextOption::Tab> RowMeasurer::tabStops(double tabDistance, ShiftedTabs tabs) {
    QList<QTextOption::Tab> stops;
    for (qsizetype k = 0;; ++k) {
        const double stop = tabDistance - tabs.shift + double(k) * tabDistance;
        if (stop >= tabs.reach) break;
        stops.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    }
    return stops;
}

std::int32_t RowMeasurer::tabWidth(std::int64_t x, ShiftedTabs tabs) const {
    x = std::min<std::int64_t>(x, kMaxFixed);
    if (tabs.shift <= 0.0) return tabWidth(std::int32_t(x));
    // The first explicit stop past x, as tabStops() places them and QTextLayout takes them (each in
    // 26.6), else the default ones.
    const double tab = tabDistance_;
    const auto stopAt = [&](double k) { return tab - tabs.shift + k * tab; };
    double k = std::max(0.0, std::floor((double(x) / 64.0 - (tab - tabs.shift)) / tab));
    while (k > 0 && toFixed(stopAt(k - 1)) > x)
        k -= 1;
    for (;; k += 1) {
        const double stop = stopAt(k);
        if (stop >= tabs.reach) return tabWidth(std::int32_t(x));
        if (toFixed(stop) > x) return std::int32_t(toFixed(stop) - x);
    }
}

double RowMeasurer::width(QStringView text, ShiftedTabs tabs) {
    if (text.isEmpty()) return 0.0;
    if (!enabled_) return -1.0;
    // One row holds every unit: the sum of their advances, a tab reaching to the next stop, and the
    // last glyph's right bearing where it reaches past its advance (a row ending in blanks has none).
    std::int64_t x = 0;
    std::int32_t bearing = 0;
    const auto add = [&](Kind kind, std::int32_t advance, std::int32_t unitBearing) {
        x += kind == Tab ? tabWidth(x, tabs) : advance;
        bearing = kind == Plain ? unitBearing : 0;
    };
    // The usual text: characters of the basic plane, each a unit of its own, read from the tables in
    // place (a long line without wrapping is measured whole to find where its end is shown).
    const char16_t* const units = text.utf16();
    const qsizetype length = text.size();
    const std::unique_ptr<Glyph[]>* const bmp = tables_->bmp;
    qsizetype i = 0;
    for (; i < length; ++i) {
        const char16_t u = units[i];
        const Glyph* page = bmp[u >> 8].get();
        const Glyph* glyph = page ? page + (u & 0xFF) : nullptr;
        if (glyph && glyph->kind == Plain) {
            x += glyph->advance;
            bearing = glyph->bearing;
            continue;
        }
        if (!glyph || glyph->kind == Unknown) glyph = &glyphOf(u);
        if (glyph->kind != Plain && glyph->kind != Space && glyph->kind != Tab) break;
        add(glyph->kind, glyph->advance, glyph->bearing);
    }
    if (i < length) {
        // Marks, surrogates or what is not learned yet: the units of the whole text.
        if (const int refused = unitsOrRefusal(text)) return refused;
        x = 0;
        for (const Unit& unit : units_)
            add(unit.kind, unit.advance, unit.bearing);
    }
    if (x - bearing > kMaxFixed) return -1.0;
    return double(x - bearing) / 64.0;
}
