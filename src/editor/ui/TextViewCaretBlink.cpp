// The text view's caret blink.
#include "editor/ui/TextViewCaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimerEvent>

void TextViewCaretBlink::restart() {
    on_ = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each tick flips the caret, so every phase lasts half the flash time: 1000 ms toggles every
    // 500 ms. Without focus, or at 0, the caret stays drawn, unblinking.
    if (host_.viewHasFocus() && flash > 0)
        timer_.start(flash / 2, this);
    else
        timer_.stop();
    host_.repaintCaretRow();
}

void TextViewCaretBlink::stop() {
    timer_.stop();
    on_ = false;
}

void TextViewCaretBlink::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return QObject::timerEvent(event);
    on_ = !on_;
    host_.repaintCaret();
}
