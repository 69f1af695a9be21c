// Keeps an input method's text out of windows that a modal alert or sheet blocks.
//
// Qt holds back the keys and clicks of a blocked window, but the keys reach the input method
// before that check, and the input method sends its composition and its commit to the focus object
// whatever blocks the window: "日本語" once went into a document under an alert. Here a blocked
// window's widgets never get an input method's events, and answer its questions as taking no
// text, so that the input method does not compose for them; when the alert or sheet that blocks
// the window has a text field with the focus, the input method's events and questions go to that
// field instead.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <vector>

class QWidget;

class InputMethodGate : public QObject {
public:
    // Watches from now on: a window blocked before it was made counts as free.
    explicit InputMethodGate(QObject* parent = nullptr);
    ~InputMethodGate() override;
    InputMethodGate(const InputMethodGate&) = delete;
    InputMethodGate& operator=(const InputMethodGate&) = delete;

    // The program's gate, made at launch before any window shows.
    static void install();

    // Whether a modal window blocks `window` now.
    bool isBlocked(const QWindow* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void blockedChanged(QWindow* window, bool blocked);
    // The text field of the alert or sheet that blocks `top`, where an input method's text goes
    // instead; null when that window has none.
    QWidget* fieldInstead(const QWidget* top) const;

    std::vector<QPointer<QWindow>> blocked_;
};
