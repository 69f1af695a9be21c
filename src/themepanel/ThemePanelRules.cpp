// The theme panel's rules apart from its widgets.
#include "themepanel/ThemePanelRules.h"

#include "shared/Localized.h"

#include <algorithm>
#include <cmath>

namespace ThemePanelRules {

// Each check returns false at the first difference, so the order only decides which field ends the
// comparison first.
bool isSameTheme(const Theme::ThemeClass& a, const Theme::ThemeClass& b) {
    if (a.FontName.compare(b.FontName, Qt::CaseInsensitive) != 0) return false;
    if (a.FontSize != b.FontSize) return false;
    if (a.TextColor != b.TextColor || a.BackColor != b.BackColor) return false;
    if (a.InsertionPointColor != b.InsertionPointColor || a.InvisiblesColor != b.InvisiblesColor)
        return false;
    if (a.InvisiblesFontID != b.InvisiblesFontID || a.LineSpacing != b.LineSpacing) return false;
    // The system's colour is copied in afresh each time; only a chosen colour is part of the theme.
    if (!a.SelectColorUseSystem && a.SelectColor != b.SelectColor) return false;
    // This comes after the colour check. When `a` takes the system's colour and `b` does not, the
    // colours are skipped, but this line still tells the two apart.
    if (a.SelectColorUseSystem != b.SelectColorUseSystem) return false;
    if (a.ShowInvisibles != b.ShowInvisibles || a.ShowTabLines != b.ShowTabLines) return false;
    if (a.TabLinesColor != b.TabLinesColor) return false;
    return a.TabWidthBase == b.TabWidthBase && a.TabWidthCount == b.TabWidthCount;
}

QString lineSpacingLabel(double value) {
    // A whole number without decimals or grouping; a fraction rounds as number formats do.
    const double shown = value < 0 || std::isnan(value) ? 0.0 : std::round(value);
    return Localized::kLineSpacing() + QStringLiteral(": ") + QString::number(shown, 'f', 0);
}

QString tabWidthLabel(qint64 count) {
    // A count of 0 or below shows as 1, so "Tab Width: 0" never appears.
    return Localized::kTabWidth() + QStringLiteral(": ") + QString::number(std::max<qint64>(count, 1));
}

QString fontInfoText(const QString& displayName, double pointSize) {
    // Example: 12.5 gives "12.500000", which the loop cuts to "12.5"; 12.0 gives "12.000000",
    // which is cut to "12." and then to "12" on the next line.
    QString size = QString::number(pointSize, 'f', 6);
    while (size.endsWith(QLatin1Char('0')))
        size.chop(1);
    if (size.endsWith(QLatin1Char('.'))) size.chop(1);
    return displayName + QStringLiteral(" - ") + size + QStringLiteral(" pt");
}

bool step(Theme::ThemeClass& theme, Stepper stepper, bool up) {
    switch (stepper) {
    case Stepper::LineSpacing:
        // A stored negative spacing also refuses Down, so stepping never takes it further below 0.
        if (!up && theme.LineSpacing <= 0) return false;
        theme.LineSpacing += up ? 1 : -1;
        return true;
    case Stepper::TabWidth:
        // A stored count of 0 or below also refuses Down.
        if (!up && theme.TabWidthCount <= 1) return false;
        theme.TabWidthCount += up ? 1 : -1;
        return true;
    case Stepper::FontSize:
        // Up has no ceiling. Down only needs the size to be above 9, so 9.5 steps down to 8.5.
        if (up)
            theme.FontSize += 1.0;
        else if (theme.FontSize > 9.0)
            theme.FontSize -= 1.0;
        // Down at 9 or below still refreshes the field and applies, as the user pressed it.
        return true;
    case Stepper::Invisibles: {
        // Examples: a stored 7 clamps to 5, and Down keeps 5, which differs from 7, so 5 is stored
        // and the call answers true. A stored 1 with Up stays 1 and the call answers false.
        const qint64 from = std::clamp<qint64>(theme.InvisiblesFontID, 1, 5);
        const qint64 to = std::clamp<qint64>(from + (up ? -1 : 1), 1, 5);
        if (to == theme.InvisiblesFontID) return false;
        theme.InvisiblesFontID = to;
        return true;
    }
    }
    // Reached only by a value outside the four enumerators, which changes nothing.
    return false;
}

bool IsInStrFast(const QString& text, const QString& find) {
    // Only a case-ignoring substring test; the empty check answers true before contains is called.
    return find.isEmpty() || text.contains(find, Qt::CaseInsensitive);
}

bool isDefaultTheme(const QString& id, const QString& name) {
    // The ID counts in any letter case. The name is then tried against the default's name in both
    // languages, since it may have been saved under either.
    if (id.compare(QLatin1String(kShippedDefaultThemeID), Qt::CaseInsensitive) == 0) return true;
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ja")})
        if (name.compare(Localized::kDefault(lang), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace ThemePanelRules
