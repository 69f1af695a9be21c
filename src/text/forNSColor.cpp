// Colour text form shared by the preferences and the theme files.
#include "text/forNSColor.h"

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

} // namespace forNSColor
