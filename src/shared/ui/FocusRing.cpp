// The ring around the focused control: drawn after the control's own painting, so that it shows
// whatever the style or the control itself draws.
#include "shared/ui/FocusRing.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace FocusRing {

namespace {

double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const char* const kUnmarked = "focusRingUnmarked";

// The widget the ring is painted on for the focused `focus`: a list's viewport, else the control.
QWidget* canvasOf(QWidget* focus) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(focus)) return area->viewport();
    return focus;
}

class Painter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // The ring comes and goes with the focus: the control and its viewport paint anew.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && marks(widget))
                canvasOf(widget)->update();
            return false;
        }
        if (event->type() != QEvent::Paint || painting_) return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !marks(focus) || canvasOf(focus) != watched) return false;
        auto* canvas = static_cast<QWidget*>(watched);
        // The control paints first, through the filters after this one and its own handler.
        painting_ = true;
        QCoreApplication::sendEvent(canvas, event);
        painting_ = false;
        QPainter painter(canvas);
        painter.setClipRegion(static_cast<QPaintEvent*>(event)->region());
        QPen pen(colorIn(focus->palette()), kWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal inset = kWidth / 2.0;
        painter.drawRect(QRectF(canvas->rect()).adjusted(inset, inset, -inset, -inset));
        return true;
    }

private:
    bool painting_ = false;
};

} // namespace

QColor colorIn(const QPalette& palette) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return contrast(highlight, window) >= 2.5 ? highlight
                                              : palette.color(QPalette::Active, QPalette::WindowText);
}

bool marks(const QWidget* widget) {
    if (!widget || widget->isWindow() || !widget->isVisible()) return false;
    if (qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget)) return false;
    return !widget->property(kUnmarked).toBool();
}

void leaveUnmarked(QWidget* widget) {
    widget->setProperty(kUnmarked, true);
}

void install() {
    static QPointer<Painter> painter;
    if (painter) return;
    painter = new Painter(qApp);
    qApp->installEventFilter(painter);
}

} // namespace FocusRing
