// The splitter's rules as rectangle arithmetic: its direction, the classification of the
// controls on either side of it, the limits of a move, the moves and resizes of the classified
// controls, and how its anchors follow a resized window.
#pragma once

#include <QList>
#include <QSize>
#include <Qt>

// A position and size in points relative to the window; right and bottom are left + width and
// top + height (the edge just past the last point, unlike QRect). An entry that is not a control
// with a position and size is all zeros.
struct SmallSplitterBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const SmallSplitterBox&) const = default;
};

class SmallSplitterState {
public:
    // 0: the splitter moves horizontally (a bar narrower than tall); 1: it moves vertically.
    int Movement = 0;
    int StartX = 0;
    int StartY = 0;
    int TopLeftMargin = 0;
    int BottomRightMargin = 0;
    // One entry per control of the window when the splitter opened, in the window's order.
    QList<bool> ObjectLeft;
    QList<bool> ObjectAbove;
    QList<bool> ObjectRight;
    QList<bool> ObjectBelow;
    QList<int> ObjectDistance;

    static int movementFor(int width, int height) { return width < height ? 0 : 1; }

    // Records which controls lie above and below (Movement 1) or left and right (Movement 0)
    // within the splitter's extent, and each one's distance from it.
    void Initialize(const SmallSplitterBox& splitter, const QList<SmallSplitterBox>& controls);

    // The step that the margins allow: the top (left) limit first, then the bottom (right) one,
    // which wins when the window is too small for both.
    int limitedDelta(int delta, const SmallSplitterBox& splitter, QSize window) const;

    // A control as a move sees it: whether it may be moved at all (a control with a position
    // and size, not the splitter, with the splitter's parent) and where it is.
    struct Entry {
        bool movable = false;
        SmallSplitterBox box;
    };
    // Moves the splitter by delta along its direction and moves or resizes the classified
    // controls (entry i is the control recorded at index i; extra entries are left alone).
    void MoveVertical(int delta, SmallSplitterBox& splitter, QList<Entry>& controls) const;
    void MoveHorizontal(int delta, SmallSplitterBox& splitter, QList<Entry>& controls) const;

    // Where a box anchored to the given window edges goes when the window's content size
    // changes: an edge anchored on both sides stretches, one anchored to the right (bottom)
    // only moves with it, anything else stays.
    static SmallSplitterBox anchored(const SmallSplitterBox& box, Qt::Edges anchors, QSize oldWindow,
                                     QSize newWindow);
};
