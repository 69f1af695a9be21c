// Colour text form shared by the preferences and the theme files.
#include "text/forNSColor.h"

#include <algorithm>

namespace forNSColor {

QString ColorToString(Color c) {
    return QStringLiteral("&h00") + QStringLiteral("%1").arg(c.value, 6, 16, QLatin1Char('0')).toUpper();
}

Color StringToColor(const QString& text, bool* ok) {
    if (ok) *ok = false;
    const QString t = text.trimmed();
    QStringView digits;
    if (t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        digits = QStringView(t).mid(2);
        if (digits.size() == 8) {
            if (digits.left(2) != QLatin1String("00")) return Color();
            digits = digits.mid(2);
        }
    } else if (t.startsWith(QLatin1Char('#'))) {
        digits = QStringView(t).mid(1);
    }
    if (digits.size() != 6) return Color();
    for (QChar ch : digits)
        if (!ch.isDigit() && !(ch.toLower() >= QLatin1Char('a') && ch.toLower() <= QLatin1Char('f')))
            return Color();
    bool parsed = false;
    const uint v = digits.toUInt(&parsed, 16);
    if (!parsed) return Color();
    if (ok) *ok = true;
    return Color(v);
}

QColor ColorToNSColor(Color c) {
    // 65535 = 255 * 257, so each component divided by 255 is kept exactly by QColor's 16-bit storage.
    return QColor::fromRgbF(float(c.red() / 255.0), float(c.green() / 255.0), float(c.blue() / 255.0), 1.0f);
}

Color NSColorToColor(const QColor& color) {
    if (!color.isValid()) return Color();
    // toRgb() clamps extended-range components; red() and friends round the 16-bit values to 8 bits.
    const QColor rgb = color.toRgb();
    return Color::fromRgb(rgb.red(), rgb.green(), rgb.blue());
}

Color ColorToComplementary(Color c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    const int m = std::min({r, g, b}) + std::max({r, g, b});
    return Color::fromRgb(m - r, m - g, m - b);
}

} // namespace forNSColor
