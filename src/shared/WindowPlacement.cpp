// Window placement rules and stored-frame conversions.
#include "shared/WindowPlacement.h"

#include <algorithm>
#include <optional>

namespace WindowPlacement {
namespace {

// Truncation toward zero, as the working values are kept.
int toInt(double v) {
    return static_cast<int>(v);
}

struct Area {
    int left, top, width, height;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

Area areaOf(const QList<QRect>& areas, int index) {
    const QRect r = (index >= 0 && index < areas.size()) ? areas.at(index) : areas.at(0);
    return {r.x(), r.y(), r.width(), r.height()};
}

struct Working {
    int left, top, width, height;
};

Working workingBounds(const PlacedWindow& window) {
    const QRectF b = window.bounds();
    return {toInt(b.left()), toInt(b.top()), toInt(b.width()), toInt(b.height())};
}

void apply(PlacedWindow& window, const Working& w) {
    window.setBounds(w.left, w.top, w.width, w.height);
}

void raiseToMinimumSize(PlacedWindow& window) {
    if (!window.isResizable()) return;
    const QSize minimum = window.minimumContentSize();
    QSize content = window.contentSize();
    if (content.width() < minimum.width()) window.setContentSize(minimum.width(), content.height());
    content = window.contentSize();
    if (content.height() < minimum.height()) window.setContentSize(content.width(), minimum.height());
}

double rightOf(const QRectF& b) {
    return b.left() + b.width();
}
double bottomOf(const QRectF& b) {
    return b.top() + b.height();
}

} // namespace

int screenIndexFor(const QRectF& bounds, const QList<QRect>& screens) {
    if (screens.isEmpty()) return -1;
    int best = 0;
    double bestArea = 0.0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRectF common = bounds.intersected(QRectF(screens.at(i)));
        const double area = common.width() * common.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

void AdjustWindow(PlacedWindow& window, const QList<QRect>& availableAreas, int screenIndex) {
    if (availableAreas.isEmpty()) return;
    raiseToMinimumSize(window);
    const Area a = areaOf(availableAreas, screenIndex);
    Working w = workingBounds(window);

    // Top edge: a title bar under the menu bar comes down; a window taller than the area is cut.
    QRectF b = window.bounds();
    if (b.top() < a.top) {
        w.top = a.top;
        if (bottomOf(b) > a.bottom()) w.height = a.height;
        apply(window, w);
    }
    // Left edge.
    b = window.bounds();
    if (b.left() < a.left) {
        w.left = a.left;
        if (rightOf(b) > a.right()) w.width = a.width;
        apply(window, w);
    }
    // Right edge: move left by the overflow, or take the area's width when that is not enough.
    b = window.bounds();
    if (rightOf(b) > a.right()) {
        const int newLeft = toInt(w.left - (rightOf(b) - a.right()));
        if (newLeft >= a.left) {
            w.left = newLeft;
        } else {
            w.left = a.left;
            w.width = a.width;
        }
        apply(window, w);
    }
    // Bottom edge, the same way upward.
    b = window.bounds();
    if (bottomOf(b) > a.bottom()) {
        const int newTop = toInt(w.top - (bottomOf(b) - a.bottom()));
        if (newTop >= a.top) {
            w.top = newTop;
        } else {
            w.top = a.top;
            w.height = a.height;
        }
        apply(window, w);
    }
}

void SetCornerTopLeft(PlacedWindow& window, int margin, const QList<QRect>& availableAreas, int screenIndex) {
    if (availableAreas.isEmpty()) return;
    raiseToMinimumSize(window);
    const Area a = areaOf(availableAreas, screenIndex);
    Working w = workingBounds(window);

    // Only edges that lay beyond the area before the move are pulled in.
    QRectF b = window.bounds();
    w.top = a.top + margin;
    if (bottomOf(b) > a.bottom()) w.height = a.height - margin;
    apply(window, w);

    b = window.bounds();
    w.left = a.left + margin;
    if (rightOf(b) > a.right()) w.width = a.width - margin;
    apply(window, w);
}

namespace {

// The size of a side that leaves room for at least one step inside a side of the area: unchanged,
// or `kCascadeRoom` steps less than the area (half of it on a very small area).
int cascadeSide(int side, int areaSide, int step) {
    if (side + step <= areaSide) return side;
    return std::max(areaSide - kCascadeRoom * step, areaSide / 2);
}

} // namespace

QRect cascadeFrame(const QRect& previousFrame, int step, const QRect& area, const QList<QRect>& taken) {
    QRect previous = previousFrame;
    if (!area.isEmpty() && step > 0) {
        previous.setWidth(cascadeSide(previous.width(), area.width(), step));
        previous.setHeight(cascadeSide(previous.height(), area.height(), step));
    }
    const auto stepFrom = [&](const QRect& frame) {
        QRect next = frame.translated(step, step);
        if (!area.isEmpty()) {
            if (next.right() > area.right()) next.moveLeft(area.left());
            if (next.bottom() > area.bottom()) next.moveTop(area.top());
        }
        return fitInto(next, area);
    };
    const auto isTaken = [&](const QRect& frame) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const QRect& other) { return other.topLeft() == frame.topLeft(); });
    };
    const QRect first = stepFrom(previous);
    QRect next = first;
    // Bounded: at the area's edges the steps may come round to where they started.
    for (qsizetype tries = 0; tries <= taken.size() && isTaken(next); ++tries)
        next = stepFrom(next);
    return isTaken(next) ? first : next;
}

QRect fitInto(const QRect& rect, const QRect& area) {
    if (area.isEmpty()) return rect;
    QRect fitted(rect.topLeft(), rect.size().boundedTo(area.size()));
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

QRect clearOf(const QRect& wanted, const QList<QRect>& obstacles, const QRect& area) {
    const QRect start = fitInto(wanted, area);
    const auto isClear = [&](const QRect& place) {
        return std::none_of(obstacles.begin(), obstacles.end(),
                            [&](const QRect& obstacle) { return obstacle.intersects(place); });
    };
    if (isClear(start) || area.isEmpty()) return start;
    // The nearest clear place lies against an obstacle's side or the area's edge, or keeps the
    // wanted line: those lines are the candidates on each axis.
    QList<int> lefts = {start.left(), area.left(), area.right() - start.width() + 1};
    QList<int> tops = {start.top(), area.top(), area.bottom() - start.height() + 1};
    for (const QRect& obstacle : obstacles) {
        lefts << obstacle.right() + 1 << obstacle.left() - start.width();
        tops << obstacle.bottom() + 1 << obstacle.top() - start.height();
    }
    std::optional<QRect> best;
    qint64 bestDistance = 0;
    for (int top : tops) {
        for (int left : lefts) {
            const QRect place(QPoint(left, top), start.size());
            if (!area.contains(place) || !isClear(place)) continue;
            const qint64 dx = left - start.left();
            const qint64 dy = top - start.top();
            const qint64 distance = dx * dx + dy * dy;
            if (!best || distance < bestDistance) {
                best = place;
                bestDistance = distance;
            }
        }
    }
    return best.value_or(start);
}

QRect frameToRect(const StoredFrame& frame, const QRect& mainScreen) {
    const int top = mainScreen.y() + mainScreen.height() - (frame.y + frame.height);
    return QRect(mainScreen.x() + frame.x, top, frame.width, frame.height);
}

StoredFrame rectToFrame(const QRect& rect, const QRect& mainScreen) {
    StoredFrame f;
    f.x = rect.x() - mainScreen.x();
    f.y = mainScreen.height() - (rect.y() - mainScreen.y()) - rect.height();
    f.width = rect.width();
    f.height = rect.height();
    return f;
}

QRect moveOntoScreens(const QRect& rect, const QList<QRect>& screens) {
    if (screens.isEmpty()) return rect;
    for (const QRect& s : screens)
        if (s.intersects(rect)) return rect;
    const QRect main = screens.at(0);
    // Keep the size; slide the rectangle into the main screen, its top-left corner first.
    const int left = std::max(main.x(), std::min(rect.x(), main.x() + main.width() - rect.width()));
    const int top = std::max(main.y(), std::min(rect.y(), main.y() + main.height() - rect.height()));
    return QRect(left, top, rect.width(), rect.height());
}

} // namespace WindowPlacement
