// Font lookup with fallbacks, and the system fonts.
#include "text/NSFont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace NSFont {

double systemFontSize() {
    const double size = QGuiApplication::font().pointSizeF();
    return size > 0 ? size : 10.0;
}

// The desktop's small size keeps the ratio of the regular to the small system font (13 to 11).
double smallSystemFontSize() { return qRound(systemFontSize() * 11.0 / 13.0 * 2.0) / 2.0; }

QFont getSystemFont(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (size > 0) font.setPointSizeF(size);
    return font;
}

QFont getSmallSystemFont() { return getSystemFont(smallSystemFontSize()); }

QFont getSystemFontDefault() { return getSystemFont(systemFontSize()); }

QFont getNSFont(const QString& name, double size) {
    QFont font(name);
    if (size > 0) font.setPointSizeF(size);
    return font;
}

} // namespace NSFont
