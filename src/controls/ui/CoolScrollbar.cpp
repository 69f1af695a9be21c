// The thin scroller with a dark knob.
#include "controls/ui/CoolScrollbar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace CoolScrollbar {

void apply(QAbstractScrollArea* area) {
    // A null area is ignored.
    if (!area) return;
    // Only the vertical bar is restyled. It is 11 pixels wide, its arrow buttons have no height,
    // and its knob is half-transparent black inset 2 pixels, so it looks the same in either
    // appearance.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 11px; margin: 0; border: none; background: transparent; }"
        "QScrollBar::handle:vertical { min-height: 20px; margin: 2px; border-radius: 3px;"
        " background: rgba(0, 0, 0, 128); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

} // namespace CoolScrollbar
