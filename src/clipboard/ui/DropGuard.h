// The application's one guard on drops: Qt's own widgets would read another program's drag's data
// through Qt on the window's thread (a list already as the drag enters), without a sign or a way
// out, and Qt's line fields would cut a dropped text at their length and take a drag from the
// document as a move. An editable line field takes every drop of text by the program's own rules
// (LineFieldPaste::dragEvent), a widget that reads another program's drops itself is left to it,
// and every other widget refuses them. Any other drag within the program goes on as Qt does it.
#pragma once

class QWidget;

namespace Other {
class AlertSink;
}

namespace DropGuard {

// Installs the guard, once, for the whole application, showing a line field's alerts through
// `sink`, which lives as long as the application.
void install(Other::AlertSink& sink);

// Marks `widget` (and what it holds) as one that reads another program's drops itself by the
// program's own reader (ForeignDrop::handle).
void readsItsOwnDrops(QWidget* widget);

} // namespace DropGuard
