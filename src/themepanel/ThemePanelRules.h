// What the theme panel decides without its widgets: the difference test, the texts of its labels
// and font field, the steppers' bounds and the font search's test.
#pragma once

#include "shared/ThemeClass.h"

#include <QString>

namespace ThemePanelRules {

// True when the working copy shows no difference from the saved theme on the fifteen values
// the panel edits: the font name (letter case ignored), the size, the six colours (the selection
// colour only while the working copy does not take the system's), the invisibles font, the
// spacing, the three switches and the tab width and unit. ID, Name and ParentThemeID are not
// compared.
bool isSameTheme(const Theme::ThemeClass& working, const Theme::ThemeClass& saved);

// "Line spacing: 7"; a value below 0 shows 0.
QString lineSpacingLabel(double value);
// "Tab Width: 8"; a count below 1 shows 1.
QString tabWidthLabel(qint64 count);
// "Noto Sans CJK JP - 12.5 pt": the size without trailing zeros.
QString fontInfoText(const QString& displayName, double pointSize);

// The four steppers. Each answers whether it changed the theme; at a bound it changes nothing.
enum class Stepper { LineSpacing, TabWidth, FontSize, Invisibles };
// Line spacing and tab width have no upper bound and stop at 0 and 1; the font size goes down
// only while it is above 9; the invisibles font runs the other way round (Down raises it) within
// 1 to 5, a stored number outside that range stepping from the nearer end.
bool step(Theme::ThemeClass& theme, Stepper stepper, bool up);

// True when `find` occurs in `text`, letter case ignored; an empty `find` occurs in every text,
// so an empty search lists every font.
bool IsInStrFast(const QString& text, const QString& find);

// The ID the shipped default theme is stored under.
inline constexpr char kShippedDefaultThemeID[] = "2024-04-01 09:00:00";

// True when the saved theme with this ID and name is the default theme, whatever the interface
// language: the shipped theme's ID, or the default theme's name in English or in Japanese (letter
// case ignored), as Theme.xml keeps the name it was written with. The default theme is neither
// saved over nor renamed.
bool isDefaultTheme(const QString& id, const QString& name);

} // namespace ThemePanelRules
