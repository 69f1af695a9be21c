// The tab interval of the text view (unit width × count, measured) and where tab lines fall.
#include "text/TabStops.h"

#include "text/NSFont.h"
#include "text/PointSize.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace TabStops {

QString unitText(qint64 base) {
    // The stored number is checked first, so that the switch names every unit and a new one that
    // it misses stops the build.
    if (base < HalfEm || base > Space) return QString();
    switch (TabWidthUnit(base)) {
    case HalfEm:
        return QString(QChar(0xFF71));
    case FullEm:
        return QString(QChar(0x3000));
    case Space:
        return QStringLiteral(" ");
    }
    return QString();
}

double tabInterval(qint64 base, qint64 count, const std::function<double(const QString&)>& measure) {
    const QString unit = unitText(base);
    if (unit.isEmpty() || count < 1) return 0.0;
    // One unit measured and multiplied: the count comes from a file and may be in the billions.
    return boundedInterval(measure(unit) * double(count));
}

double boundedInterval(double interval) {
    if (std::isnan(interval)) return 0.0;
    return std::min(interval, kMaxInterval);
}

QFont measuringFont(qint64 base, const QFont& textFont) {
    if (base == HalfEm || base == FullEm) {
        QFont font(NSFont::japaneseFamily());
        const double points = NSFont::boundedPointSize(PointSize::of(textFont));
        PointSize::apply(font, points > 0 ? points : 12.0);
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
    if (!(interval >= 1.0)) return out;
    for (qint64 i = 0;; ++i) {
        const double x = offset + double(i) * interval;
        if (x > limit) break;
        out.push_back(x);
    }
    return out;
}

} // namespace TabStops
