// Another program's drag: told from the program's own, whose data is then Qt's stand-in for the
// data another program holds, which reads that program's forms through Qt on the window's thread
// when asked for anything more than their names; and its drop taken by a widget of the program.
#pragma once

#include <QString>

#include <functional>

class QDropEvent;
class QObject;

namespace LongWork {
class Host;
}
namespace Other {
class AlertSink;
}

namespace ForeignDrop {

// True for a drag that no window of this process started: no source widget, and data that Qt
// reads from the window system (a drag within the program carries the very data it started with,
// and so does a drop a caller makes itself).
bool isFromAnotherProgram(const QDropEvent& event);

// Whether a drag offers text that a drop target of the program takes: another program's by the
// forms it lists alone (its owner is asked nothing until it is dropped), the program's own by
// its data.
bool offersText(const QDropEvent& event);

// Takes another program's drop of text: its text is read by the program's own reader as a paste
// of it is (ClipboardText) and put in by `insert`. The drop is accepted (a copy) only when text
// went in, so that the drag's source, told when the drop's handler has returned, learns whether
// it did; an alert (a text that did not come or would not fit) shows after that, through `sink`, a
// sheet of `alertParent`. An empty text is a drop of nothing: it is refused without an alert.
// False when nothing went in.
bool takeText(QDropEvent& event, LongWork::Host& host, Other::AlertSink& sink, QObject* alertParent,
              const std::function<bool(const QString&)>& insert);

} // namespace ForeignDrop
