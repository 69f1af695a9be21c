// The splitter's classification, move limits and moves, on plain rectangles.
#include "controls/SmallSplitterState.h"

#include <algorithm>

namespace {

// The pointers to members choose top and height, or left and width, so one routine serves both
// directions.
struct Axis {
    int SmallSplitterBox::*pos;
    int SmallSplitterBox::*len;
};
constexpr Axis kVertical{&SmallSplitterBox::top, &SmallSplitterBox::height};
constexpr Axis kHorizontal{&SmallSplitterBox::left, &SmallSplitterBox::width};

// One move along an axis: `before` are the controls above (left of) the splitter, `after` those
// below (right of) it.
void moveAlong(const Axis& axis, const QList<bool>& before, const QList<bool>& after,
               const QList<int>& distance, int delta, SmallSplitterBox& splitter,
               QList<SmallSplitterState::Entry>& controls) {
    // The splitter moves first. T, its new position, is the edge that the controls on both sides
    // are measured against.
    splitter.*axis.pos += delta;
    const int T = splitter.*axis.pos;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        SmallSplitterState::Entry& entry = controls[i];
        // Unmovable entries, and entries past the recorded classification, are skipped.
        if (!entry.movable || i >= before.size()) continue;
        int& pos = entry.box.*axis.pos;
        int& len = entry.box.*axis.len;
        const int c = pos;
        const int h = len;
        const int d = distance.at(i);
        if (delta < 0) {
            if (before.at(i)) {
                // Its top stays, so its bottom edge follows the splitter, down to nothing.
                if (h > 0) len = std::max(0, h + delta);
            } else if (after.at(i) && T + d < c) {
                // It grows toward the splitter; its far edge stays.
                if (h != 0) {
                    // For example, with delta -10, a control below at position 100 with length 50
                    // becomes position 90 with length 60. A zero-length control instead spans from
                    // T + d up to its old position.
                    pos = c + delta;
                    len = h - delta;
                } else {
                    pos = T + d;
                    len = c - (T + d);
                }
            }
        } else {
            if (before.at(i)) {
                // A control above grows by delta only while its own start plus its gap still lies
                // before T. A zero-length one instead takes the length T - c - d.
                if (c + d < T) len = h != 0 ? h + delta : T - c - d;
            } else if (after.at(i) && h > 0) {
                // A control smaller than the step shrinks to nothing, and the smaller step holds
                // for every control after it in this pass.
                if (h < delta) delta = h;
                // For example, with delta 10 and a control of length 4, delta becomes 4, and the
                // control moves by 4 and ends with length 0.
                pos = c + delta;
                len = h - delta;
            }
        }
    }
}

} // namespace

void SmallSplitterState::Initialize(const SmallSplitterBox& splitter,
                                    const QList<SmallSplitterBox>& controls) {
    const qsizetype n = controls.size();
    ObjectLeft = QList<bool>(n, false);
    ObjectAbove = QList<bool>(n, false);
    ObjectRight = QList<bool>(n, false);
    ObjectBelow = QList<bool>(n, false);
    ObjectDistance = QList<int>(n, 0);
    const SmallSplitterBox& s = splitter;
    for (qsizetype i = 0; i < n; ++i) {
        const SmallSplitterBox& c = controls.at(i);
        // Only controls lying wholly within the splitter's width count. A control below must start
        // past the splitter's bottom, and its distance is measured from the splitter's top, not
        // from its bottom. Controls that overlap the splitter stay unclassified.
        if (Movement == 1 && s.left <= c.left && c.right() <= s.right()) {
            if (c.top < s.top) {
                ObjectAbove[i] = true;
                ObjectDistance[i] = s.top - c.bottom();
            } else if (s.bottom() < c.top) {
                ObjectBelow[i] = true;
                ObjectDistance[i] = c.top - s.top;
            }
        }
        // Like the vertical case, turned on its side. Only the branch that matches Movement can
        // mark anything.
        if (Movement == 0 && s.top <= c.top && c.bottom() <= s.bottom()) {
            if (c.left < s.left) {
                ObjectLeft[i] = true;
                ObjectDistance[i] = s.left - c.right();
            } else if (s.right() < c.left) {
                ObjectRight[i] = true;
                ObjectDistance[i] = c.left - s.left;
            }
        }
    }
}

int SmallSplitterState::limitedDelta(int delta, const SmallSplitterBox& splitter, QSize window) const {
    const Axis& axis = Movement == 1 ? kVertical : kHorizontal;
    const int pos = splitter.*axis.pos;
    const int len = splitter.*axis.len;
    const int windowLen = Movement == 1 ? window.height() : window.width();
    // For example, with TopLeftMargin 20, position 30 and delta -15, the step is cut to -10. In a
    // window 200 long with BottomRightMargin 20, a bar at 150 of length 5 moving by 40 is cut to
    // 25.
    if (pos + delta < TopLeftMargin) delta = TopLeftMargin - pos;
    if (pos + len + delta > windowLen - BottomRightMargin) delta = windowLen - BottomRightMargin - pos - len;
    return delta;
}

void SmallSplitterState::MoveVertical(int delta, SmallSplitterBox& splitter, QList<Entry>& controls) const {
    moveAlong(kVertical, ObjectAbove, ObjectBelow, ObjectDistance, delta, splitter, controls);
}

void SmallSplitterState::MoveHorizontal(int delta, SmallSplitterBox& splitter, QList<Entry>& controls) const {
    moveAlong(kHorizontal, ObjectLeft, ObjectRight, ObjectDistance, delta, splitter, controls);
}

SmallSplitterBox SmallSplitterState::anchored(const SmallSplitterBox& box, Qt::Edges anchors, QSize oldWindow,
                                              QSize newWindow) {
    SmallSplitterBox moved = box;
    const int dw = newWindow.width() - oldWindow.width();
    const int dh = newWindow.height() - oldWindow.height();
    // For example, anchored left and right in a window 100 points wider, the box gains 100 in
    // width; anchored right only, its left moves by 100.
    if (anchors.testFlag(Qt::LeftEdge) && anchors.testFlag(Qt::RightEdge))
        moved.width += dw;
    else if (anchors.testFlag(Qt::RightEdge))
        moved.left += dw;
    if (anchors.testFlag(Qt::TopEdge) && anchors.testFlag(Qt::BottomEdge))
        moved.height += dh;
    else if (anchors.testFlag(Qt::BottomEdge))
        moved.top += dh;
    return moved;
}
