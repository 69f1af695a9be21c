#include "text/PointSize.h"

#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace PointSize {

int pixels(double points) {
    if (!(points > 0)) return 0;
    // Far beyond any size a font is drawn at, and still an int.
    if (points >= 1.0e6) return 1000000;
    return std::max(1, int(std::lround(points)));
}

void apply(QFont& font, double points) {
    if (const int px = pixels(points); px > 0) font.setPixelSize(px);
}

QFont sized(QFont font, double points) {
    apply(font, points);
    return font;
}

double of(const QFont& font) {
    if (font.pixelSize() > 0) return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

} // namespace PointSize
