// The stepper of up and down arrows.
#include "themepanel/ui/UpDownArrows.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    // The stepper takes no focus of its own; ThemePanel::followKeys later gives the panel's
    // steppers tab focus and handles their Up and Down keys itself.
    setFocusPolicy(Qt::NoFocus);
}

void UpDownArrows::clickAt(int y) {
    // This uses integer halving: with a height of 17, y from 0 to 7 raises Up and y from 8 to 16
    // raises Down.
    if (y < height() / 2)
        Q_EMIT Up();
    else
        Q_EMIT Down();
}

void UpDownArrows::mousePressEvent(QMouseEvent* event) {
    // Buttons other than the left one get QWidget's default handling. pressed_ records the half
    // under the press using a real half, so at a height of 17 a press at y 8.0 still counts as the
    // upper arrow.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no recorded press passes through to QWidget.
    if (event->button() != Qt::LeftButton || pressed_ == 0) return QWidget::mouseReleaseEvent(event);
    const int held = pressed_;
    pressed_ = 0;
    update();
    // The arrow acts when the mouse comes up over the arrow it went down on.
    if (!rect().contains(event->position().toPoint())) return;
    // The press is cancelled with no signal when the mouse is dragged out of the widget or onto
    // the other arrow.
    const int over = event->position().y() < height() / 2.0 ? 1 : -1;
    if (over != held) return;
    if (held > 0)
        Q_EMIT Up();
    else
        Q_EMIT Down();
}

void UpDownArrows::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the antialiased 1-pixel outline on pixel centres, so it is drawn
    // sharp instead of blurred across two pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette& p = palette();
    g.setPen(p.color(QPalette::Mid));
    g.setBrush(p.color(QPalette::Button));
    g.drawRoundedRect(box, 3, 3);
    const double mid = box.center().y();
    if (pressed_ != 0) {
        g.setPen(Qt::NoPen);
        g.setBrush(p.color(QPalette::Midlight));
        // This highlights only the held half, inside the 1-pixel border: from the top to the
        // middle line for Up, and from the middle line to the bottom for Down.
        g.drawRect(pressed_ > 0 ? QRectF(box.left() + 1, box.top() + 1, box.width() - 2, mid - box.top() - 1)
                                : QRectF(box.left() + 1, mid, box.width() - 2, box.bottom() - mid - 1));
    }
    g.setPen(p.color(QPalette::Mid));
    g.drawLine(QPointF(box.left() + 2, mid), QPointF(box.right() - 2, mid));
    g.setPen(Qt::NoPen);
    g.setBrush(p.color(QPalette::ButtonText));
    const double cx = box.center().x();
    // The arrow's half-width is capped at 3 and shrinks for narrow widgets: a width of 20 gives 3,
    // and a width of 6 gives 0.5. Each triangle starts 3 from the middle line and reaches half
    // further out.
    const double half = std::min(3.0, box.width() / 2 - 2);
    QPainterPath up;
    up.moveTo(cx - half, mid - 3);
    up.lineTo(cx + half, mid - 3);
    up.lineTo(cx, mid - 3 - half);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(cx - half, mid + 3);
    down.lineTo(cx + half, mid + 3);
    down.lineTo(cx, mid + 3 + half);
    down.closeSubpath();
    g.drawPath(up);
    g.drawPath(down);
}
