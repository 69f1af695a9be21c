// Another program's drag: told from the program's own, whose data is then Qt's stand-in for the
// data another program holds, which reads that program's forms through Qt on the window's thread
// when asked for anything more than their names; and its drop taken by a widget of the program.
#pragma once

#include "shared/Alerts.h"

#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QDropEvent;
class QEvent;

namespace LongWork {
class Host;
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

// Holds the alerts of a drop until the drop's handler has returned (Qt tells the drag's source how
// the drop went then, and an alert's own event loop would keep it waiting), then shows them
// through `sink` from the event loop. Each has OK alone: its answer is known at once.
class AlertsAfterTheDrop final : public Other::AlertSink {
public:
    explicit AlertsAfterTheDrop(Other::AlertSink& sink) : sink_(sink) {}
    ~AlertsAfterTheDrop() override;
    AlertsAfterTheDrop(const AlertsAfterTheDrop&) = delete;
    AlertsAfterTheDrop& operator=(const AlertsAfterTheDrop&) = delete;

    Other::AlertButton showAlert(const Other::AlertRequest& request) override;

private:
    struct Held {
        Other::AlertRequest request;
        QPointer<QObject> parent, window;
    };
    Other::AlertSink& sink_;
    std::vector<Held> held_;
};

// A widget that takes another program's drops of text: where the reading shows as long work and
// its alerts show (a sheet of `alertParent`), and what puts the text in at the point it was
// dropped, saying why through `alerts` when it does not (they show once the drag's source was
// told); true when it went in.
struct Target {
    LongWork::Host& host;
    Other::AlertSink& sink;
    QObject* alertParent;
    std::function<bool(const QString& text, QPointF at, Other::AlertSink& alerts)> insert;
};

// The one handling of another program's drag by a widget that takes its text, for the widget's
// DragEnter, DragMove and Drop. The drag is taken as a copy when it offers text, else refused. Its
// drop's text is read by the program's own reader as a paste of it is (ClipboardText), and put in
// by `target.insert`; the drop is accepted (a copy) only when text went in, so that the drag's
// source, told when the drop's handler has returned, learns whether it did, and an alert (a text
// that did not come, would not fit in memory or in the widget) shows after that. An empty text is
// a drop of nothing: refused without an alert. While the text is read, every other drag that comes
// to the program's windows is refused (XSelectionReader::TakingADrop). False, with the event left
// as it was, for any other event and for a drag that started in this program.
bool handle(QEvent& event, const Target& target);

} // namespace ForeignDrop
