// The find panel's geometry as plain arithmetic: the shared height of the two fields, the
// minimum width, the Japanese spacing of the check boxes and the bubble's size and anchor.
#pragma once

#include <QRect>

#include <array>

namespace FindPanelLayout {

// The content size the panel is laid out for and its minimum.
constexpr int kLayoutWidth = 522;
constexpr int kLayoutHeight = 152;
constexpr int kMinimumHeight = 180;
constexpr int kStripHeight = 75; // the bottom strip of buttons and check boxes
constexpr int kFieldTop = 10;
constexpr int kFieldGap = 8;

// Both fields are this high in a content area of height h; they keep 10 points above, 8 between
// and the strip below; an odd remainder leaves one point free above the strip.
int textAreaHeight(int contentHeight);
inline int findFieldTop() {
    return kFieldTop;
}
inline int replaceFieldTop(int contentHeight) {
    return kFieldTop + textAreaHeight(contentHeight) + kFieldGap;
}

// The right edge of Replace All plus 16: 409 + 98 + 16.
int minimumWidth();

// The check-box row under the Japanese interface: boxes edge to edge from x 16, each as wide as
// its caption (fraction dropped after the margin is added) plus its margin; the last is sized by
// the platform to its caption, so only its x is given. captionWidths: Use RegEx, Ignore case,
// Wrap around (the fourth is not needed).
struct CheckBoxSpan {
    int x;
    int width;
};
std::array<CheckBoxSpan, 3> japaneseCheckBoxes(const std::array<double, 3>& captionWidths, int* lastX);

// The bubble: content W × 20 with W = floor(text width in the 12-point system font + 20).
int bubbleContentWidth(double textWidth);
// The point the bubble's arrow points at, in content coordinates (y downward): the find field's
// left edge, 15 points below its top.
QPoint bubbleAnchor(const QRect& findField);

} // namespace FindPanelLayout
