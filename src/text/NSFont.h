// Fonts by name with a fallback chain that always ends in a usable font, and the system fonts.
#pragma once

#include <QFont>
#include <QString>

namespace NSFont {

// The family placed right after every font's own family, so that kanji take their Japanese forms
// whatever the system's locale.
QString japaneseFamily();

// The font with that PostScript name at that size, else the family of that name, else the
// installed stand-in for a known Mac font name (such as "SourceHanCodeJP-Regular" or
// "HiraKakuProN-W3"); when none exists, "HiraKakuProN-W3" (the Japanese UI font), then the system
// font, at the same size. Never an empty font.
QFont getNSFont(const QString& name, double size);

// The system font at the given size, at the small system size, at the regular system size.
QFont getSystemFont(double size);
QFont getSmallSystemFont();
QFont getSystemFontDefault();

// The regular and small system font sizes in points.
double systemFontSize();
double smallSystemFontSize();

// The PostScript name of the face the font actually draws with; two fonts are the same font when
// this name and the point size are equal. Empty when the face has no such name.
QString postScriptName(const QFont& font);

} // namespace NSFont
