// The application's one guard on drops from another program: Qt's own widgets would read such a
// drag's data through Qt on the window's thread (a list already as the drag enters), without a
// sign or a way out. An editable line field takes its text by the program's own reader
// (LineFieldPaste::drop), a widget that reads such drops itself is left to it, and every other
// widget refuses them. A drag within the program goes on as Qt does it.
#pragma once

class QWidget;

namespace Other {
class AlertSink;
}

namespace DropGuard {

// Installs the guard, once, for the whole application, showing a line field's alerts through
// `sink`, which lives as long as the application; and starts watching the drag messages that
// reach the program's windows, by which the reader asks for a drop's data.
void install(Other::AlertSink& sink);

// Marks `widget` (and what it holds) as one that reads another program's drops itself by the
// program's own reader (ForeignDrop::takeText).
void readsItsOwnDrops(QWidget* widget);

} // namespace DropGuard
