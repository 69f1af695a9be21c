// Idle measuring of the text view's rows, in slices that give way to typing.
#include "editor/ui/TextViewMeasuring.h"

#include "editor/ui/TextLayoutCache.h"
#include "text/LongWork.h"

#include <QTimerEvent>

#include <utility>

void TextViewMeasuring::start() {
    if (paused_ && timer_.isActive()) return; // goes on once the keys pause
    paused_ = false;
    waits_ = false;
    timer_.start(0, this);
}

void TextViewMeasuring::pause() {
    if (!timer_.isActive()) return;
    paused_ = true;
    timer_.start(pauseMs_, this);
}

void TextViewMeasuring::finishAfterKeys() {
    if (paused_ || !cache_.hasUnfinishedLines()) return;
    paused_ = true;
    timer_.start(pauseMs_, this);
}

void TextViewMeasuring::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QObject::timerEvent(event);
    // A command that holds the program (an undo, a save) repaints its window before it starts and
    // while it runs: a slice then would only delay it. Measuring looks again a moment later.
    if (LongWork::current()) {
        // Paused for keys, the timer already waits longer.
        if (!paused_) {
            timer_.start(kHeldMs, this);
            heldByWork_ = true;
        }
        return;
    }
    if (std::exchange(heldByWork_, false) && !paused_) timer_.start(waits_ ? 1 : 0, Qt::PreciseTimer, this);
    if (std::exchange(paused_, false)) {
        timer_.start(0, this);
        waits_ = false;
    }
    const bool more = cache_.measureSome(8);
    if (!more) {
        timer_.stop();
    } else if (cache_.measuringWaits() != waits_) {
        // While only the counting threads have work, polling at once would take a processor
        // from them.
        waits_ = cache_.measuringWaits();
        timer_.start(waits_ ? 1 : 0, Qt::PreciseTimer, this);
    }
    // The scroll bars follow the measured rows a few times a second and once at the end:
    // setting them after every slice of 8 ms added a fifth to the time measuring takes.
    if (!more || !shown_.isValid() || shown_.hasExpired(kShownMs)) {
        if (cache_.takeExtentChanged()) host_.extentMeasured();
        shown_.start();
    }
}
