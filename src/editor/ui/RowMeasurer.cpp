// The rows a wrapped paragraph takes, counted without laying it out: the same breaks QTextLayout
// makes, from advances measured once per character and summed as it sums them.
#include "editor/ui/RowMeasurer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// QTextLayout's own fixed point: 1/64 pixel, converted from a real by truncation.
std::int32_t toFixed(double value) {
    return std::int32_t(value * 64.0);
}

// The largest width QTextLine accepts.
constexpr std::int32_t kMaxFixed = INT_MAX / 256;

// A right bearing not yet looked up (QTextLayout uses the same marker, 1/64).
constexpr std::int32_t kNotCalculated = 1;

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

// sureBreak for every pair of classes, looked up for each pair of units.
constexpr int kClasses = RowMeasurer::PairSmallKana + 1;
using SureBreaks = std::array<std::array<std::int8_t, kClasses>, kClasses>;
const SureBreaks& sureBreakTable() {
    static const SureBreaks table = [] {
        SureBreaks t{};
        for (int before = 0; before < kClasses; ++before)
            for (int after = 0; after < kClasses; ++after)
                t[size_t(before)][size_t(after)] = std::int8_t(
                    RowMeasurer::sureBreak(RowMeasurer::PairClass(before), RowMeasurer::PairClass(after)));
        return t;
    }();
    return table;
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
    const QRawFont raw = QRawFont::fromFont(font);
    tables->family = raw.familyName();
    tables->style = raw.styleName();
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
        // Drawn by another font, its advance in a line could depend on the script of its neighbours.
        if (raw.familyName() != tables_->family || raw.styleName() != tables_->style) return glyph;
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
            const Glyph learned = measure(cluster.toString(), Plain);
            std::unique_lock lock(tables_->lock);
            it = tables_->shortClusters.insert(key, learned);
        }
        return &*it;
    }
    const QString text = cluster.toString();
    auto it = std::as_const(tables_->clusters).constFind(text);
    if (it == tables_->clusters.constEnd()) {
        if (reader_) return nullptr;
        const Glyph learned = measure(text, Plain);
        std::unique_lock lock(tables_->lock);
        it = tables_->clusters.insert(text, learned);
    }
    return &*it;
}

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

template <class Found> bool RowMeasurer::forEachLineBreak(QStringView text, Found&& found) {
    // Computed by the same code QTextLayout uses.
    const qsizetype length = text.size();
    breakBuffer_.resize(size_t(length + 1) * 4);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), length, breakBuffer_.data(),
                               qsizetype(breakBuffer_.size()));
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary())
        if (!found(at)) return false;
    return true;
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

RowMeasurer::PairClass RowMeasurer::pairClassOf(char32_t c) {
    auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    if (in(u'0', u'9') || in(u'A', u'Z') || in(u'a', u'z')) return PairAlphaNumeric;
    switch (c) {
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x3011:
    case 0x3009:
    case 0x300B:
    case 0x3015:
    case 0xFF3D:
    case 0xFF5D:
    case 0xFF61:
    case 0xFF63:
    case 0xFF64:
        return PairClosing;
    case u'!':
    case u'?':
    case u',':
    case u'.':
    case u':':
    case u';':
    case u'/':
    case u')':
    case u']':
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1A:
    case 0xFF1B:
    case 0x30FB:
    case 0x3005:
    case 0x309D:
    case 0x309E:
    case 0x30FD:
    case 0x30FE:
    case 0xFF65:
        return PairNoBreakBefore;
    case u'(':
    case u'[':
    case u'{':
        return PairOpening;
    case 0xFF08:
    case 0x300C:
    case 0x300E:
    case 0x3010:
    case 0x3008:
    case 0x300A:
    case 0x3014:
    case 0xFF3B:
    case 0xFF5B:
    case 0xFF62:
        return PairOpeningWide;
    // Small kana and the long vowel marks: Qt breaks lines by the strict rules, which treat them as
    // characters no row may start with.
    case 0x3041:
    case 0x3043:
    case 0x3045:
    case 0x3047:
    case 0x3049:
    case 0x3063:
    case 0x3083:
    case 0x3085:
    case 0x3087:
    case 0x308E:
    case 0x3095:
    case 0x3096:
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9:
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case 0x30EE:
    case 0x30F5:
    case 0x30F6:
    case 0x30FC:
    case 0xFF67:
    case 0xFF68:
    case 0xFF69:
    case 0xFF6A:
    case 0xFF6B:
    case 0xFF6C:
    case 0xFF6D:
    case 0xFF6E:
    case 0xFF6F:
    case 0xFF70:
        return PairSmallKana;
    default:
        break;
    }
    if (in(0x4E00, 0x9FFF) || in(0x3400, 0x4DBF) || in(0xF900, 0xFAD9) || in(0x20000, 0x2A6DF) ||
        in(0x3042, 0x3094) || in(0x30A2, 0x30FA) || in(0xFF10, 0xFF19) || in(0xFF21, 0xFF3A) ||
        in(0xFF41, 0xFF5A) || in(0xFF71, 0xFF9D))
        return PairIdeographic;
    if ((in(0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || in(0x391, 0x3A9) || in(0x3B1, 0x3C9) ||
        in(0x410, 0x44F))
        return QChar::isLetter(c) ? PairAlphaNumeric : PairUnknown;
    return PairUnknown;
}

int RowMeasurer::sureBreak(PairClass before, PairClass after) {
    if (after == PairClosing || after == PairNoBreakBefore || after == PairSmallKana) return 0;
    if (before == PairOpening || before == PairOpeningWide) return 0;
    if (before == PairUnknown || after == PairUnknown) return -1;
    switch (before) {
    case PairIdeographic:
    case PairClosing:
    case PairSmallKana:
        return 1;
    case PairAlphaNumeric:
        // Before a wide opening bracket a word may end; before a narrow one it may not.
        return after == PairAlphaNumeric ? 0 : after == PairIdeographic || after == PairOpeningWide ? 1 : -1;
    default:
        return -1;
    }
}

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

template <bool kQtBreaks>
int RowMeasurer::quickPass(QStringView text, std::int32_t width, std::vector<qsizetype>* starts,
                           const std::uint8_t* breaks) {
    // The rules of buildUnits and layRow, applied as the units are read, for a paragraph of plain
    // characters and blanks of the basic plane whose break opportunities the classes decide.
    // Whatever else it meets (tabs, what the tables do not hold, an opportunity the context decides,
    // a row too wide or a row end layRow is unsure of) it leaves to them, from the start. Widths are
    // kept as the sum of the advances from the start of the paragraph to where the row starts, where
    // the last word that joined it ends and where the word being read starts.
    const UnitReader reader{text.utf16(), text.size(), *tables_};
    const qsizetype length = text.size();
    const SureBreaks& sure = sureBreakTable();
    int rows = 0;
    int script = QChar::Script_Common;
    std::int32_t glyphInItem = 0;
    std::int64_t x = 0, maxBearing = 0;
    std::int64_t rowX = 0, joinedX = 0, wordX = 0;
    qsizetype wordAt = 0;
    // Past it a word no longer joins the row: none until a word has joined it (the first always does).
    constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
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

    // A word ends at a break opportunity: it joins the row, or the row ends before it and the word
    // starts the next. Only a glyph reaching past its advance or a row that is full needs more than
    // the word joining.
    const auto endRow = [&]() __attribute__((always_inline))->bool {
        const std::int64_t wide = x - rowX;
        std::int32_t bearing = kNotCalculated;
        if (lastBearing < 0 && wide - lastBearing > width) {
            const std::int32_t least = minRightBearing();
            if (least == kNotCalculated) return false;
            if (wide - least > width) bearing = lastBearing;
        }
        if (limit != kNoLimit && wide - (bearing == kNotCalculated ? 0 : bearing) > width) {
            // (A part at the start of the paragraph is of its first word, which always joins.)
            if (partIndex < 0) {
                bearing = partBefore;
            } else {
                std::int32_t before;
                if (!reader.bearingAtIndex(partAt, partIndex, before)) return false;
                if (before != kNotCalculated) bearing = before;
            }
            if (bearing == kNotCalculated) bearing = lastBearing;
            if (joinedX - rowX - bearing > width) return false; // too wide: broken anywhere instead
            ++rows;
            if (starts) starts->push_back(wordAt);
            rowX = wordX;
        }
        joinedX = x;
        limit = rowX + width;
        return true;
    };
    const auto endWord = [&]() __attribute__((always_inline))->bool {
        if ((lastBearing < 0 || x > limit) && !endRow()) return false;
        joinedX = x;
        if (limit == kNoLimit) limit = rowX + width;
        return true;
    };

    const Glyph* g = reader.glyphAt(0);
    if (!g) return 0;
    for (qsizetype i = 0; i < length;) {
        if (g->kind != Plain && g->kind != Space) return 0;
        // A unit is a character, with the marks after it.
        const Glyph* unit = g;
        const Glyph* next = nullptr;
        qsizetype end = i + 1;
        if (end < length) {
            next = reader.glyphAt(end);
            if (!next) return 0;
            if (next->kind == Mark) {
                const UnitReader::Unit whole = reader.withMarks(i, g);
                if (!whole.glyph) return 0;
                unit = whole.glyph;
                next = whole.next;
                end = whole.end;
                // An opportunity within a unit: the whole way declines the paragraph.
                if (kQtBreaks &&
                    std::any_of(breaks + i + 1, breaks + end, [](std::uint8_t b) { return b != 0; }))
                    return 0;
            }
        }
        bool itemStart = i == 0;
        if (g->script > QChar::Script_Common && g->script != script) {
            if (script > QChar::Script_Common) itemStart = true;
            script = g->script;
        }
        const std::int32_t glyphStart = itemStart ? 0 : glyphInItem;
        glyphInItem = glyphStart + unit->glyphs;
        if (unit->kind == Space) {
            if (lastKind == Plain && !endWord()) return 0;
        } else {
            bool lineBreak = false;
            if (lastKind == Plain) {
                if constexpr (kQtBreaks) {
                    lineBreak = breaks[i] != 0;
                } else {
                    const int decided = sure[lastPair][g->pair];
                    if (decided < 0) {
                        // The context decides: Qt's rules are asked only for a paragraph that does
                        // not fit whole, as rows() does.
                        const int fits = reader.fitsWhole(i, x, maxBearing, width);
                        if (fits == 1 && starts) starts->assign(1, 0);
                        return fits;
                    }
                    lineBreak = decided > 0;
                }
                if (lineBreak && !endWord()) return 0;
            } else if (lastKind == Space && x - joinedX > width) {
                return 0; // blanks wider than the row: layRow is unsure
            }
            if (lastKind != Plain || lineBreak) {
                wordX = x;
                wordAt = i;
            }
            if (lastKind != Plain || lineBreak || itemStart) {
                partAt = i;
                partBefore = lastBearing;
                partIndex = itemStart ? lastGlyphStart : -1;
            }
        }
        x += unit->advance;
        maxBearing = std::max<std::int64_t>(maxBearing, unit->bound);
        lastKind = unit->kind;
        lastPair = g->pair;
        lastBearing = unit->bearing;
        lastGlyphStart = glyphStart;
        i = end;
        g = next;
    }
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

int RowMeasurer::rows(QStringView text, double wrapWidth, std::vector<qsizetype>* starts) {
    if (starts) starts->assign(1, 0);
    if (text.isEmpty()) return 1;
    if (!enabled_) return -1;
    const std::int32_t width = std::min(toFixed(std::min(wrapWidth, 1e8)), kMaxFixed);
    if (const int counted = quickRows(text, width, starts); counted > 0) return counted;
    if (starts) starts->assign(1, 0);
    switch (buildUnits(text)) {
    case Built::Declined:
        return -1;
    case Built::NotLearned:
        return kNotLearned;
    case Built::Yes:
        break;
    }
    const qsizetype n = qsizetype(units_.size());
    // A paragraph that fits whole, with the widest bearing any of its glyphs could add, is one row
    // whatever its break opportunities.
    std::int64_t x = widest_;
    if (hasTab_) {
        x = 0;
        for (const Unit& unit : units_) {
            x += unit.kind == Tab ? tabWidth(std::int32_t(std::min<std::int64_t>(x, kMaxFixed))) : unit.advance;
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
