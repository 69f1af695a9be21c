// The colour well: toggling by mouse and its gradient, frame and swatch.
#include "controls/ui/ColorWellNEW.h"
#include "controls/ui/MousePoint.h"

#include "shared/Appearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

// A one-point outline lying inside the rectangle, exact at any device pixel ratio.
void outline(QPainter& painter, const QRect& r, const QColor& color) {
    // An empty or inverted rectangle draws nothing, as with a swatch whose margin is at least half
    // the well's height.
    if (r.width() <= 0 || r.height() <= 0) return;
    // Each edge is a one-pixel fill rather than a stroked pen, so nothing straddles pixel
    // boundaries; for a 35 by 18 well the rows y=0 and y=17 and the columns x=0 and x=34 are
    // filled.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top() + r.height() - 1, r.width(), 1), color);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    painter.fillRect(QRect(r.left() + r.width() - 1, r.top(), 1, r.height()), color);
}

} // namespace

ColorWellNEW::ColorWellNEW(QWidget* parent) : OpensOnce(parent) {}

// Both values change before a single repaint.
void ColorWellNEW::Set(const QColor& color, int margin) {
    mFillColor = color;
    mMargin = margin;
    update();
}

void ColorWellNEW::SetValue(bool value) {
    mState.SetValue(value);
    update();
}

void ColorWellNEW::SetEnabled(bool enabled) {
    mState.SetEnabled(enabled);
    update();
}

// Open comes before the repaint, so whatever its handler sets is what gets drawn.
void ColorWellNEW::opening() {
    Q_EMIT Open();
    update();
}

void ColorWellNEW::mousePressEvent(QMouseEvent* event) {
    // Other buttons are ignored so they pass on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mState.mouseDown(pointOf(event).x(), width());
    update();
}

void ColorWellNEW::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only while the left button is held; buttons() reports held buttons, unlike
    // button() in press and release.
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    mState.mouseDrag(p.x(), p.y(), width(), height());
    update();
}

// Action is raised with Value already showing the new state; afterwards Value falls back to the
// toggle state, also when the holder changed it in its handler.
void ColorWellNEW::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = pointOf(event);
    // Action is raised only when the state reports a toggle, but mouseUpSettle always runs, so a
    // release outside the well still ends the press.
    if (mState.mouseUpToggles(p.x(), p.y(), width(), height())) Q_EMIT Action();
    mState.mouseUpSettle();
    update();
}

// The keyboard path toggles without coordinates, then settles exactly as a mouse release does.
void ColorWellNEW::click() {
    if (mState.pressToggles()) Q_EMIT Action();
    mState.mouseUpSettle();
    update();
}

void ColorWellNEW::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const auto colours = ColorWellNEWState::colours(Appearance::isDark(), mState.Enabled(), mState.Value());
    // The gradient is one fill per pixel row, each row's colour blended for y out of h.
    for (int y = 0; y < h; ++y)
        painter.fillRect(QRect(0, y, w, 1),
                         QColor(ColorWellNEWState::gradientRow(colours.top, colours.bottom, y, h)));
    outline(painter, QRect(0, 0, w, h), QColor(colours.frame));
    // For a 35 by 18 well with margin 4 the swatch is 27 by 10 at (4, 4); a margin of 9 leaves it
    // 0 high, so neither the fill nor its outline is drawn.
    const QRect swatch(mMargin, mMargin, w - 2 * mMargin, h - 2 * mMargin);
    if (swatch.width() > 0 && swatch.height() > 0) painter.fillRect(swatch, mFillColor);
    // The swatch frame goes on after the fill, covering the swatch's outer pixels.
    outline(painter, swatch, QColor(ColorWellNEWState::kSwatchFrame));
}
