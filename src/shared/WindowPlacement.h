// Pulling windows onto the available area of their screen, and the conversion of stored frames
// (bottom-left origin, y upward) to and from top-left window rectangles. Pure logic: the window
// and the screens come in through a small interface so that the rules run without a display.
#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace WindowPlacement {

// What the placement rules need of a window. Bounds are the outer frame, title bar included, in
// global coordinates (origin at the top-left, y downward); they are read afresh at every step
// because the window may not honour a requested rectangle exactly.
class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;
    virtual QRectF bounds() const = 0;
    // Sets the outer frame, position and size together.
    virtual void setBounds(int left, int top, int width, int height) = 0;
    virtual QSize contentSize() const = 0;
    virtual QSize minimumContentSize() const = 0;
    virtual bool isResizable() const = 0;
    virtual void setContentSize(int width, int height) = 0;
};

// The index of the screen that shows a window: the one holding the largest part of its bounds,
// the first on a tie; 0 when it meets none of them; -1 when there are no screens.
// `screens` are the screens' full geometries, the main screen first.
int screenIndexFor(const QRectF& bounds, const QList<QRect>& screens);

// Enlarges a resizable window to its minimum content size, then moves and shrinks it edge by edge
// (top, left, right, bottom) until its outer frame lies inside the available area of its screen.
// `availableAreas` are the screens' available areas, the main screen first; an index outside the
// list means the main screen; with no areas nothing changes.
void AdjustWindow(PlacedWindow& window, const QList<QRect>& availableAreas, int screenIndex);

// Puts a window's top-left corner `margin` inside the top-left corner of the available area,
// shrinking it only where its right or bottom edge lay beyond the area before the move.
void SetCornerTopLeft(PlacedWindow& window, int margin, const QList<QRect>& availableAreas, int screenIndex);

// Where a new window of `previous`'s size stands: `step` down and right of `previous`, a side that
// would leave `area` starting again at its edge. A place whose top-left corner is that of one of
// the `taken` frames (the other windows') would hide that window exactly: the cascade goes on to
// the next step from there, until a free place or, when every step is taken, the first one.
// A window too wide or too tall to take a single step inside `area` would start again at the same
// edge at every step: on that side it is made `kCascadeRoom` steps smaller than the area. The
// place found is kept inside `area`.
inline constexpr int kCascadeRoom = 4;
QRect cascadeFrame(const QRect& previous, int step, const QRect& area, const QList<QRect>& taken);

// The rectangle made no larger than `area` and then moved, as little as it takes, inside it.
// An empty area changes nothing.
QRect fitInto(const QRect& rect, const QRect& area);

// Where a window of `wanted`'s size stands clear of the `obstacles` (what it must not cover: other
// panels, the documents' title and menu bars): `wanted` fitted into `area` when that covers none of
// them, else the place inside `area` nearest to it (by the distance its top-left corner moves, the
// first found on a tie) that covers none, found beside the obstacles and the area's edges; `wanted`
// fitted into `area` when the area has no such place.
QRect clearOf(const QRect& wanted, const QList<QRect>& obstacles, const QRect& area);

// A window frame as the preferences keep it, in their order: y, x, width, height, with the origin
// at the bottom-left of the main screen and y upward.
struct StoredFrame {
    int y = 0;
    int x = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const StoredFrame&, const StoredFrame&) = default;
};

// top = H − (y + height) and left = x, measured from the main screen's top-left corner, H being
// the height of the main screen's full geometry `mainScreen`.
QRect frameToRect(const StoredFrame& frame, const QRect& mainScreen);
StoredFrame rectToFrame(const QRect& rect, const QRect& mainScreen);

// A rectangle that meets none of the screens is moved (keeping its size) onto the main screen,
// the first of `screens`, as far as its size allows; any other rectangle comes back unchanged.
QRect moveOntoScreens(const QRect& rect, const QList<QRect>& screens);

} // namespace WindowPlacement
