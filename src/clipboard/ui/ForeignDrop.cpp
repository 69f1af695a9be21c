// Another program's drag, told from the program's own, and its drop taken.
#include "clipboard/ui/ForeignDrop.h"

#include "clipboard/ui/ClipboardText.h"
#include "shared/Alerts.h"
#include "shared/ui/QtParts.h"
#include "text/LongWork.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <utility>
#include <vector>

namespace ForeignDrop {

namespace {

// Holds the alerts of a drop until the drop's handler has returned (Qt tells the drag's source how
// the drop went then, and an alert's own event loop would keep it waiting), then shows them
// through `sink` from the event loop.
class AlertsAfterTheDrop final : public Other::AlertSink {
public:
    explicit AlertsAfterTheDrop(Other::AlertSink& sink) : sink_(sink) {}
    ~AlertsAfterTheDrop() override {
        if (held_.empty()) return;
        LongWork::later(nullptr, [&sink = sink_, held = std::move(held_)] {
            for (const Held& alert : held) {
                Other::AlertRequest request = alert.request;
                request.parent = alert.parent.data();
                request.window = alert.window.data();
                Other::showAlert(sink, request);
            }
        });
    }
    AlertsAfterTheDrop(const AlertsAfterTheDrop&) = delete;
    AlertsAfterTheDrop& operator=(const AlertsAfterTheDrop&) = delete;

    // Each of a drop's alerts has OK alone: its answer is known.
    Other::AlertButton showAlert(const Other::AlertRequest& request) override {
        held_.push_back({request, request.parent, request.window});
        return Other::AlertButton::Action;
    }

private:
    struct Held {
        Other::AlertRequest request;
        QPointer<QObject> parent, window;
    };
    Other::AlertSink& sink_;
    std::vector<Held> held_;
};

} // namespace

bool isFromAnotherProgram(const QDropEvent& event) {
    return !event.source() && event.mimeData() && QtParts::isWindowSystemDragData(*event.mimeData());
}

bool offersText(const QDropEvent& event) {
    if (!event.mimeData()) return false;
    return isFromAnotherProgram(event) ? ClipboardText::dropOffersText(*event.mimeData())
                                       : event.mimeData()->hasText();
}

bool takeText(QDropEvent& event, LongWork::Host& host, Other::AlertSink& sink, QObject* alertParent,
              const std::function<bool(const QString&)>& insert) {
    bool inserted = false;
    {
        AlertsAfterTheDrop alerts(sink);
        inserted =
            ClipboardText::dropFromAnotherProgram(*event.mimeData(), host, alerts, alertParent, insert);
    }
    event.setDropAction(inserted ? Qt::CopyAction : Qt::IgnoreAction);
    event.setAccepted(inserted);
    return inserted;
}

} // namespace ForeignDrop
