// Fonts by name with a fallback chain that always ends in a usable font, and the system fonts.
#pragma once

#include <QFont>
#include <QString>

namespace NSFont {

// The point sizes fonts are made at. A theme or the preferences may hold any size; one outside
// these is drawn at the nearer of them.
inline constexpr double kMinPointSize = 1.0;
inline constexpr double kMaxPointSize = 1000.0;

// A stored size as a font takes it: held to kMinPointSize … kMaxPointSize; 0 (the default size,
// the regular system size) for a size that is not above 0, not-a-number included. Fonts are
// sized by PointSize: a point is drawn as one logical pixel.
double boundedPointSize(double size);

// The family placed right after every font's own family, so that kanji take their Japanese forms
// whatever the system's locale.
QString japaneseFamily();

// The font with that PostScript name at that size, else the family of that name, else the
// installed stand-in for a known Mac font name (such as "SourceHanCodeJP-Regular" or
// "HiraKakuProN-W3"); when none exists, "HiraKakuProN-W3" (the Japanese UI font), then the system
// font, at the same size (bounded, see boundedPointSize). Never an empty font.
QFont getNSFont(const QString& name, double size);

// The system font at the given size (bounded, see boundedPointSize), at the small system size, at
// the regular system size.
QFont getSystemFont(double size);
QFont getSmallSystemFont();
QFont getSystemFontDefault();

// The regular and small system font sizes in points (13 and 11, the sizes the windows were laid
// out for).
double systemFontSize();
double smallSystemFontSize();

// The font with kerning and the optional ligatures ("fi", "ffl" …) off, its text still shaped:
// combining marks sit on their base, variation sequences and emoji sequences stay one cluster,
// and scripts that cannot be written without their ligatures keep them.
QFont withoutKerningAndLigatures(const QFont& font);

// The PostScript name of the face the font actually draws with; two fonts are the same font when
// this name and the point size are equal. Empty when the face has no such name.
QString postScriptName(const QFont& font);

} // namespace NSFont
