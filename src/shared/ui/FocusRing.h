// A plain mark around the control that has the keyboard focus, in every window of the program.
#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace FocusRing {

// The ring's width in pixels.
inline constexpr int kWidth = 2;

// Installs, once, the application-wide painter of the ring: after a focused control has painted
// itself, a ring of the palette's highlight colour is drawn just inside its edge (inside the
// viewport of a list or a text area). Text fields take it as buttons do: a blinking caret alone
// is easily missed, and is off half the time. Menus, and the text views left unmarked, are left
// as they are. Called at launch once the application object exists.
void install();

// Leaves `widget` without the ring: a document's text, which fills its window, needs no mark.
void leaveUnmarked(QWidget* widget);

// The ring's colour in `palette`: its highlight colour, or its window text colour where the
// highlight stands out too little against the window (a dark palette with a dim highlight).
QColor colorIn(const QPalette& palette);

// Whether `widget` is one the ring is drawn on while it has the focus.
bool marks(const QWidget* widget);

} // namespace FocusRing
