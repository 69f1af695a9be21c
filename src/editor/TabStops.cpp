// The tab interval of the text view (unit character × count, measured) and where tab lines fall.
#include "editor/TabStops.h"

#include "text/NSFont.h"

#include <QFontMetricsF>

namespace TabStops {

// The text measured for one tab: count copies of the base's unit character. An unknown base or a
// count below 1 gives empty text; for example, base Space with count 4 gives four spaces.
QString measuringText(qint64 base, qint64 count) {
    QChar unit;
    switch (base) {
    case HalfEm:
        unit = QChar(0xFF71);
        break;
    case FullEm:
        unit = QChar(0x3000);
        break;
    case Space:
        unit = QChar(u' ');
        break;
    default:
        return QString();
    }
    if (count < 1) return QString();
    return QString(qsizetype(count), unit);
}

// Empty measuring text gives 0 without calling measure. Taking the measure function as a parameter
// lets the interval be computed without a real font.
double tabInterval(qint64 base, qint64 count, const std::function<double(const QString&)>& measure) {
    const QString text = measuringText(base, count);
    return text.isEmpty() ? 0.0 : measure(text);
}

QFont measuringFont(qint64 base, const QFont& textFont) {
    // HalfEm and FullEm units are measured in the Japanese family with kerning turned off, at the
    // text font's point size, or at 12 when that size is not positive.
    if (base == HalfEm || base == FullEm) {
        QFont font(NSFont::japaneseFamily());
        font.setPointSizeF(textFont.pointSizeF() > 0 ? textFont.pointSizeF() : 12.0);
        font.setKerning(false);
        return font;
    }
    return textFont;
}

double tabInterval(qint64 base, qint64 count, const QFont& textFont) {
    const QFontMetricsF metrics(measuringFont(base, textFont));
    return tabInterval(base, count, [&](const QString& text) { return metrics.horizontalAdvance(text); });
}

std::vector<double> tabLinePositions(double interval, double offset, double limit) {
    std::vector<double> out;
    // The negated comparison also rejects NaN; an interval of 0 would never pass limit, so the
    // loop would not end.
    if (!(interval >= 1.0)) return out;
    // Positions run offset, offset+interval and so on, up to and including limit; for example,
    // interval 10, offset 5 and limit 30 give 5, 15 and 25. An offset above limit gives none.
    for (qint64 i = 0;; ++i) {
        const double x = offset + double(i) * interval;
        if (x > limit) break;
        out.push_back(x);
    }
    return out;
}

} // namespace TabStops
