// For the tests of the self-drawn buttons' keys: a window that notes each key its control leaves
// to it, and a key press sent to the control, with its modifiers.
#pragma once

#include <QKeyEvent>
#include <QList>
#include <QTest>
#include <QWidget>

namespace keystest {

struct Window : QWidget {
    QList<int> keys;

protected:
    // The presses of the modifier keys themselves, which QTest sends around a key, are not noted.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys << key;
    }
};

// The keys the window saw after `key` went to `control`: the key itself, or nothing when the
// control took it.
inline QList<int> keysLeftAfter(Window& window, QWidget* control, Qt::Key key,
                                Qt::KeyboardModifiers modifiers) {
    window.keys.clear();
    QTest::keyClick(control, key, modifiers);
    return window.keys;
}

} // namespace keystest
