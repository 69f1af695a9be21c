// The find panel's geometry rules.
#include "find/FindPanelLayout.h"

#include <cmath>

namespace FindPanelLayout {

int textAreaHeight(int contentHeight) {
    // For example, a content height of 152 gives (152 − 10 − 8 − 75) / 2 = 29.5, floored to 29.
    return int(std::floor((contentHeight - kFieldTop - kFieldGap - kStripHeight) / 2.0));
}

int minimumWidth() {
    return 409 + 98 + 16;
}

std::array<CheckBoxSpan, 3> japaneseCheckBoxes(const std::array<double, 3>& captionWidths, int* lastX) {
    std::array<CheckBoxSpan, 3> boxes{};
    // For example, a caption 50.4 wide gives a first box of int(82.4) = 82, so the second box
    // starts at x 98.
    boxes[0] = {16, int(captionWidths[0] + 32)};
    boxes[1] = {boxes[0].x + boxes[0].width, int(captionWidths[1] + 33)};
    boxes[2] = {boxes[1].x + boxes[1].width, int(captionWidths[2] + 30)};
    if (lastX) *lastX = boxes[2].x + boxes[2].width;
    return boxes;
}

int bubbleContentWidth(double textWidth) {
    return int(std::floor(textWidth + 20));
}

QPoint bubbleAnchor(const QRect& findField) {
    // The anchor is 15 down in y-downward coordinates.
    return {findField.left(), findField.top() + 15};
}

} // namespace FindPanelLayout
