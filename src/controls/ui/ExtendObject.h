// Position, size and parent of any object: a widget inside a window (a control, an embedded
// container included) gives its geometry relative to its parent, a window its content area on
// the screen, and anything else 0 and no parent. The setters change one value and keep the others.
#pragma once

class QObject;
class QWidget;

namespace ExtendObject {

int ObjectLeft(const QObject* o);
int ObjectTop(const QObject* o);
int ObjectWidth(const QObject* o);
int ObjectHeight(const QObject* o);
int ObjectRight(const QObject* o);  // left + width
int ObjectBottom(const QObject* o); // top + height

// The control that contains o; null when o lies directly on its window, is a window itself, or
// is not a widget.
QWidget* ObjectParent(const QObject* o);

void SetObjectLeft(QObject* o, int v);
void SetObjectTop(QObject* o, int v);
void SetObjectWidth(QObject* o, int v);
void SetObjectHeight(QObject* o, int v);

} // namespace ExtendObject
