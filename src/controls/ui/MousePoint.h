// The mouse position of an event in whole control points, rounded down as the controls' hit rules
// expect (Qt gives fractional positions on scaled screens).
#pragma once

#include <QMouseEvent>
#include <QPoint>
#include <QtMath>

inline QPoint pointOf(const QMouseEvent* event) {
    return {qFloor(event->position().x()), qFloor(event->position().y())};
}
