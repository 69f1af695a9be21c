// The tab interval of the text view (unit width × count, measured) and where tab lines fall.
#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <vector>

namespace TabStops {

// The width unit: 0 "1/2em" (U+FF71), 1 "1em" (U+3000), 2 "Space" (U+0020); anything else has no
// unit character.
enum TabWidthUnit : qint64 { HalfEm = 0, FullEm = 1, Space = 2 };

// The widest interval, in pixels. A theme or the preferences may hold any count; Qt lays a line out
// in 26.6 fixed point, so a piece of a line full of tabs must stay far inside that range.
inline constexpr double kMaxInterval = 4096.0;

// The unit character, or an empty text for an unknown unit.
QString unitText(qint64 base);

// The interval: the measured width of one unit character times the count, not rounded, at most
// kMaxInterval; 0 for an unknown unit or a count below 1. `measure` gives the width of a text in
// the unit's measuring font.
double tabInterval(qint64 base, qint64 count, const std::function<double(const QString&)>& measure);

// An interval as the layout may use it: at most kMaxInterval; 0 for one that is not a number.
double boundedInterval(double interval);

// The font the unit is measured in: the Japanese family for the two em units (standing in for the
// font the theme names for them), the text font for "Space", both at the text font's point size.
QFont measuringFont(qint64 base, const QFont& textFont);

// tabInterval measured in measuringFont, in pixels at the font's resolution.
double tabInterval(qint64 base, qint64 count, const QFont& textFont);

// The x of each tab line from `offset`, one per interval, up to and including `limit`; empty for an
// interval below 1, which draws no lines.
std::vector<double> tabLinePositions(double interval, double offset, double limit);

} // namespace TabStops
