// Fonts by name with a fallback chain that always ends in a usable font, and the system fonts.
#pragma once

#include <QFont>
#include <QString>

namespace NSFont {

// The font with that PostScript (or family) name at that size; when no installed font has the
// name, the Japanese UI font, then the system font, at the same size. Never an empty font.
QFont getNSFont(const QString& name, double size);

// The system font at the given size, at the small system size, at the regular system size.
QFont getSystemFont(double size);
QFont getSmallSystemFont();
QFont getSystemFontDefault();

// The regular and small system font sizes in points.
double systemFontSize();
double smallSystemFontSize();

} // namespace NSFont
