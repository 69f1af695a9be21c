// Helpers of the theme tests: a record with every field set, and field-by-field comparison.
#pragma once

#include "shared/ThemeClass.h"

#include <QStringList>

namespace themetest {

// A record whose fields all differ from a new record's and from each other's.
inline Theme::ThemeClass fullTheme(const QString& id = QStringLiteral("2023-05-06 07:08:09")) {
    Theme::ThemeClass t;
    t.ID = id;
    t.FontName = QStringLiteral("SourceHanCodeJP-Regular");
    t.FontSize = 13.5;
    t.LineSpacing = -3;
    t.InvisiblesFontID = 4;
    t.TabWidthCount = 8;
    t.TabWidthBase = 2;
    t.TextColor = Color(0x112233);
    t.BackColor = Color(0x445566);
    t.InsertionPointColor = Color(0x778899);
    t.InvisiblesColor = Color(0xAABBCC);
    t.SelectColor = Color(0xDDEEFF);
    t.TabLinesColor = Color(0x010203);
    t.SelectColorUseSystem = true;
    t.ShowInvisibles = true;
    t.ShowTabLines = true;
    t.Name = QStringLiteral("Full");
    t.ParentThemeID = QStringLiteral("2022-01-02 03:04:05");
    return t;
}

// The 15 value fields as texts, for comparisons that print what differs.
inline QStringList values(const Theme::ThemeClass& t) {
    const auto c = [](Color x) { return QString::number(x.value, 16); };
    const auto b = [](bool x) { return QString::number(int(x)); };
    return {t.FontName,
            QString::number(t.FontSize, 'g', 17),
            QString::number(t.LineSpacing),
            QString::number(t.InvisiblesFontID),
            QString::number(t.TabWidthCount),
            QString::number(t.TabWidthBase),
            c(t.TextColor),
            c(t.BackColor),
            c(t.InsertionPointColor),
            c(t.InvisiblesColor),
            c(t.SelectColor),
            c(t.TabLinesColor),
            b(t.SelectColorUseSystem),
            b(t.ShowInvisibles),
            b(t.ShowTabLines)};
}

// All 18 fields.
inline QStringList allFields(const Theme::ThemeClass& t) {
    return QStringList{t.ID, t.Name, t.ParentThemeID} + values(t);
}

} // namespace themetest
