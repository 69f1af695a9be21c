// The program's windows in front-to-back order, each with its kind, since Qt keeps neither.
#pragma once

#include <QList>

class QWidget;

namespace WindowOrder {

// Document: the document windows, the preferences window and the change-log window;
// Floating: the tool panels; Sheet: every other window.
enum class Kind { Document, Floating, Sheet };

// Adds a top-level window in front of the others, or changes the kind of one already added.
// From then on the window moves to the front whenever it is shown or activated, and it drops out
// of the order when it is destroyed.
void registerWindow(QWidget* window, Kind kind);
void unregisterWindow(QWidget* window);

// Moves a registered window to the front (as showing or activating it does).
void bringToFront(QWidget* window);

// The registered windows that still exist, front to back, hidden ones included.
QList<QWidget*> frontToBack();

// The registered windows of one kind that still exist, front to back, hidden ones included.
QList<QWidget*> windowsOfKind(Kind kind);

// The visible registered windows of one kind, front to back.
QList<QWidget*> visibleWindows(Kind kind);

} // namespace WindowOrder
