// The bounds the text view lays out within. A theme or the preferences file may hold any number;
// the stored value is kept as it is and only its use is held to these.
#pragma once

#include <QtGlobal>

#include <algorithm>

namespace LayoutLimits {

// Extra space between rows and the view's text insets, in pixels.
inline constexpr qint64 kMaxLineSpacing = 1000;
inline constexpr qint64 kMaxMargin = 1000;

// A stored line spacing as the layout uses it: 0 … kMaxLineSpacing.
inline double lineSpacing(qint64 stored) {
    return double(std::clamp<qint64>(stored, 0, kMaxLineSpacing));
}

// A stored margin (MarginLR, MarginTB) as the view uses it: 0 … kMaxMargin.
inline double margin(qint64 stored) {
    return double(std::clamp<qint64>(stored, 0, kMaxMargin));
}

} // namespace LayoutLimits
