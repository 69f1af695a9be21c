// Picture helpers for widget tests: counting changed pixels and switching the light/dark look.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>

#include <algorithm>

namespace tovtest {

// How many pixels inside area (clipped to a) differ between two pictures of the same size.
inline int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(area.bottom(), a.height() - 1); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(area.right(), a.width() - 1); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

// Makes the application's window colour dark or light, which is what decides the appearance.
inline void setDark(bool dark) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(236, 236, 236));
    QApplication::setPalette(p);
}

} // namespace tovtest
