// Another program's drag, told from the program's own, and its drop taken.
#include "clipboard/ui/ForeignDrop.h"

#include "clipboard/ui/ClipboardText.h"
#include "clipboard/ui/XSelectionReader.h"
#include "shared/ui/QtParts.h"
#include "text/LongWork.h"

#include <QDropEvent>
#include <QMimeData>

#include <utility>

namespace ForeignDrop {

// Shows nothing itself: the held alerts are moved into a call that LongWork::later runs, so they
// show after the drop's handler has returned. Each alert's parent and window are read again from
// their QPointers then, and are null if those objects were destroyed in the meantime.
AlertsAfterTheDrop::~AlertsAfterTheDrop() {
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

// Keeps the request, with its parent and window guarded, and answers Action at once, since each
// held alert has OK alone.
Other::AlertButton AlertsAfterTheDrop::showAlert(const Other::AlertRequest& request) {
    held_.push_back({request, request.parent, request.window});
    return Other::AlertButton::Action;
}

bool isFromAnotherProgram(const QDropEvent& event) {
    return !event.source() && event.mimeData() && QtParts::isWindowSystemDragData(*event.mimeData());
}

bool offersText(const QDropEvent& event) {
    if (!event.mimeData()) return false;
    return isFromAnotherProgram(event) ? ClipboardText::dropOffersText(*event.mimeData())
                                       : event.mimeData()->hasText();
}

bool handle(QEvent& event, const Target& target) {
    const QEvent::Type type = event.type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto& drag = static_cast<QDropEvent&>(event);
    if (!isFromAnotherProgram(drag)) return false;
    if (!offersText(drag)) {
        drag.ignore();
        return true;
    }
    // DragEnter and DragMove are accepted as a copy from the listed forms alone; nothing is read
    // before the Drop.
    if (type != QEvent::Drop) {
        drag.setDropAction(Qt::CopyAction);
        drag.accept();
        return true;
    }
    bool inserted = false;
    {
        // The block ends the reading's refusal of other drags and queues the held alerts before
        // the drop's action is set.
        const XSelectionReader::TakingADrop taking;
        AlertsAfterTheDrop alerts(target.sink);
        const QPointF at = drag.position();
        inserted = ClipboardText::dropFromAnotherProgram(
            *drag.mimeData(), target.host, alerts, target.alertParent,
            [&](const QString& text) { return target.insert(text, at, alerts); });
    }
    // Accepted only when text went in, so the drag's source learns whether it did.
    drag.setDropAction(inserted ? Qt::CopyAction : Qt::IgnoreAction);
    drag.setAccepted(inserted);
    return true;
}

} // namespace ForeignDrop
