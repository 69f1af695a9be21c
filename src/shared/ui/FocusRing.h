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
// viewport of a list). Text fields and text views, which show their caret, and menus are left as
// they are. Called at launch once the application object exists.
void install();

// The ring's colour in `palette`: its highlight colour, or its window text colour where the
// highlight stands out too little against the window (a dark palette with a dim highlight).
QColor colorIn(const QPalette& palette);

// Whether `widget` is one the ring is drawn on while it has the focus.
bool marks(const QWidget* widget);

} // namespace FocusRing
