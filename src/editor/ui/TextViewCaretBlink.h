// The text view's caret blink: on and off at the desktop's flash time while the view has the focus.
#pragma once

#include <QBasicTimer>
#include <QObject>

class TextViewCaretBlink : public QObject {
public:
    // What the blink asks of the view whose caret it is.
    class Host {
    public:
        virtual bool viewHasFocus() const = 0;
        // The row holding the caret, or the caret alone, is due for a repaint.
        virtual void repaintCaretRow() = 0;
        virtual void repaintCaret() = 0;

    protected:
        ~Host() = default;
    };

    explicit TextViewCaretBlink(Host& host) : host_(host) {}

    bool isOn() const { return on_; }
    // Shows the caret and starts its blink again (a desktop with a flash time of 0 does not blink).
    void restart();
    // The focus went: the caret is hidden until it comes back.
    void stop();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Host& host_;
    QBasicTimer timer_;
    bool on_ = true;
};
