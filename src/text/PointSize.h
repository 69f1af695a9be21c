// Sizes given in points are drawn as logical pixels: one point is one pixel on a 1x screen, and
// the device pixel ratio scales text and frames alike on HiDPI screens. Qt's own point sizes
// (1/72 inch at the screen's resolution, a third larger at 96 dpi) are never used, so a caption
// keeps the size its box was laid out for.
#pragma once

#include <QFont>

namespace PointSize {

// The pixel size a font of that many points takes: the nearest whole pixel, at least 1; 0 for a
// size that is not above 0 (not-a-number included), which means "leave the size alone".
int pixels(double points);

// Sets the font's size to that many points; a size that is not above 0 leaves it as it is.
void apply(QFont& font, double points);

// The font at that many points (see apply).
QFont sized(QFont font, double points);

// The size in points the font is drawn at: its pixel size, or for a font sized in Qt's points
// the pixel size it resolves to on this screen.
double of(const QFont& font);

} // namespace PointSize
