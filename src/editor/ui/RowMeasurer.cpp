// The rows a wrapped paragraph takes, counted without laying it out: the same breaks QTextLayout
// makes, from advances measured once per character and summed as it sums them.
#include "editor/ui/RowMeasurer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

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

RowMeasurer::RowMeasurer(const QFont& font, double tabDistance)
    : font_(font), tabDistance_(tabDistance), bmp_(0x10000) {
    // Kerning, ligatures and letter or word spacing make an advance depend on the neighbours.
    enabled_ = !font_.kerning() && font_.letterSpacingType() == QFont::PercentageSpacing &&
               font_.letterSpacing() == 100.0 && font_.wordSpacing() == 0.0 &&
               font_.capitalization() == QFont::MixedCase;
    tab_ = toFixed(tabDistance);
    if (tab_ <= 0) tab_ = 80 * 64;
    minRightBearing_ = std::min(0, toFixed(QFontMetricsF(font_).minRightBearing()));
    const QRawFont raw = QRawFont::fromFont(font_);
    family_ = raw.familyName();
    style_ = raw.styleName();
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
        if (raw.familyName() != family_ || raw.styleName() != style_) return glyph;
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
    glyph.kind = kind;
    if (glyphs > 255) return glyph;
    glyph.glyphs = std::uint8_t(std::max(glyphs, 1));
    glyph.advance = std::int32_t(std::lround(line.horizontalAdvance() * 64.0));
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
    if (measured.kind == Plain && !standsAlone(text, measured)) measured.kind = Unsafe;
    return measured;
}

const RowMeasurer::Glyph& RowMeasurer::glyphOf(char32_t c) {
    if (c < 0x10000) {
        Glyph& glyph = bmp_[c];
        if (glyph.kind == Unknown) glyph = classify(c);
        return glyph;
    }
    auto it = astral_.find(c);
    if (it == astral_.end()) it = astral_.insert(c, classify(c));
    return *it;
}

bool RowMeasurer::buildUnits(QStringView text) {
    units_.clear();
    starts_.clear();
    maxBearing_ = 0;
    const qsizetype length = text.size();
    auto codePointAt = [&](qsizetype i, qsizetype* next) -> char32_t {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < length && QChar::isLowSurrogate(text[i + 1].unicode())) {
            *next = i + 2;
            return QChar::surrogateToUcs4(u, text[i + 1].unicode());
        }
        *next = i + 1;
        return QChar::isSurrogate(u) ? char32_t(0xFFFD) | 0x80000000u : char32_t(u);
    };
    int script = QChar::Script_Common;
    bool afterTab = false;
    for (qsizetype i = 0; i < length;) {
        qsizetype next;
        const char32_t c = codePointAt(i, &next);
        if (c & 0x80000000u) return false; // a lone surrogate
        Glyph glyph = glyphOf(c);
        if (glyph.kind == Unsafe || glyph.kind == Mark) return false;
        qsizetype end = next;
        while (end < length) {
            qsizetype after;
            const char32_t m = codePointAt(end, &after);
            if ((m & 0x80000000u) || glyphOf(m).kind != Mark) break;
            end = after;
        }
        if (end > next) {
            if (glyph.kind != Plain) return false;
            const QString cluster = text.mid(i, end - i).toString();
            auto it = clusters_.find(cluster);
            if (it == clusters_.end()) it = clusters_.insert(cluster, measure(cluster, Plain));
            if (it->kind != Plain) return false;
            const int base = glyph.script;
            glyph = *it;
            glyph.script = std::uint8_t(base);
        }
        // QTextLayout's items: runs of one script (common characters take the script around them),
        // and every tab an item of its own.
        bool itemStart = units_.empty() || afterTab || glyph.kind == Tab;
        const int s = glyph.script;
        if (s > QChar::Script_Common && s != script) {
            if (script > QChar::Script_Common) itemStart = true;
            script = s;
        }
        afterTab = glyph.kind == Tab;
        units_.push_back(
            Unit{glyph.advance, glyph.bearing, glyph.kind, glyph.glyphs, false, itemStart, 0, 0});
        maxBearing_ = std::max<std::int64_t>(maxBearing_, glyph.bound);
        starts_.push_back(std::int32_t(i));
        i = end;
    }
    // Qt's line-break opportunities, computed by the same code QTextLayout uses.
    breakBuffer_.resize(size_t(length + 1) * 4);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), length, breakBuffer_.data(),
                               qsizetype(breakBuffer_.size()));
    size_t unit = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length; at = finder.toNextBoundary()) {
        while (unit < starts_.size() && starts_[unit] < at)
            ++unit;
        if (unit == starts_.size() || starts_[unit] != at) return false;
        units_[unit].lineBreak = true;
    }
    // Where each unit's item starts and where its glyphs stand in the item's glyphs.
    std::int32_t first = 0;
    std::int32_t glyph = 0;
    for (size_t u = 0; u < units_.size(); ++u) {
        if (units_[u].itemStart) {
            first = std::int32_t(u);
            glyph = 0;
        }
        units_[u].itemFirst = first;
        units_[u].glyphStart = glyph;
        glyph += units_[u].glyphs;
    }
    return true;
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
                if (newWidth() - minRightBearing_ > width) bearing = units_[size_t(pos - 1)].bearing;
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

int RowMeasurer::rows(QStringView text, double wrapWidth, std::vector<qsizetype>* starts) {
    if (starts) starts->assign(1, 0);
    if (text.isEmpty()) return 1;
    if (!enabled_ || !buildUnits(text)) return -1;
    const std::int32_t width = std::min(toFixed(std::min(wrapWidth, 1e8)), kMaxFixed);
    const qsizetype n = qsizetype(units_.size());
    int rows = 0;
    for (qsizetype from = 0; from < n;) {
        Row row = layRow(from, false, width);
        if (!row.unsure && row.tooWide) row = layRow(from, true, width);
        if (row.unsure || row.end <= from) return -1;
        from = row.end;
        if (starts && from < n) starts->push_back(starts_[size_t(from)]);
        ++rows;
    }
    return std::max(rows, 1);
}
