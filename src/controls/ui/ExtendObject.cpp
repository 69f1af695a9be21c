// Geometry accessors that take any object.
#include "controls/ui/ExtendObject.h"

#include <QWidget>

namespace ExtendObject {

namespace {

// Widgets report geometry(): relative to the parent for a child, the content area on the screen
// for a window, so that reading and setting agree.
QRect geometryOf(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w ? w->geometry() : QRect();
}

template <typename Change> void changeGeometry(QObject* o, Change change) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    QRect g = w->geometry();
    change(g);
    w->setGeometry(g);
}

} // namespace

int ObjectLeft(const QObject* o) {
    return geometryOf(o).x();
}
int ObjectTop(const QObject* o) {
    return geometryOf(o).y();
}
int ObjectWidth(const QObject* o) {
    return geometryOf(o).width();
}
int ObjectHeight(const QObject* o) {
    return geometryOf(o).height();
}
int ObjectRight(const QObject* o) {
    return ObjectLeft(o) + ObjectWidth(o);
}
int ObjectBottom(const QObject* o) {
    return ObjectTop(o) + ObjectHeight(o);
}

QWidget* ObjectParent(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow()) return nullptr;
    QWidget* parent = w->parentWidget();
    return parent && !parent->isWindow() ? parent : nullptr;
}

void SetObjectLeft(QObject* o, int v) {
    changeGeometry(o, [v](QRect& g) { g.moveLeft(v); });
}
void SetObjectTop(QObject* o, int v) {
    changeGeometry(o, [v](QRect& g) { g.moveTop(v); });
}
void SetObjectWidth(QObject* o, int v) {
    changeGeometry(o, [v](QRect& g) { g.setWidth(v); });
}
void SetObjectHeight(QObject* o, int v) {
    changeGeometry(o, [v](QRect& g) { g.setHeight(v); });
}

} // namespace ExtendObject
