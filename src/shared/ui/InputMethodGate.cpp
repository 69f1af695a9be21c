// An input method's composition and commit kept out of windows that an alert or sheet blocks.
#include "shared/ui/InputMethodGate.h"

#include "shared/ui/ModalThatBlocks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QWidget>

#include <algorithm>

InputMethodGate::InputMethodGate(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputMethodGate::~InputMethodGate() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

void InputMethodGate::install() {
    static QPointer<InputMethodGate> gate;
    if (!gate) gate = new InputMethodGate(QCoreApplication::instance());
}

bool InputMethodGate::isBlocked(const QWindow* window) const {
    return window && std::find(blocked_.begin(), blocked_.end(), window) != blocked_.end();
}

void InputMethodGate::blockedChanged(QWindow* window, bool blocked) {
    blocked_.erase(std::remove_if(blocked_.begin(), blocked_.end(),
                                  [window](const QPointer<QWindow>& w) { return !w || w == window; }),
                   blocked_.end());
    if (blocked) blocked_.emplace_back(window);
    // The input method learns at once whether the focus still takes its text: it hands keys on to
    // a window that no longer does, or keeps them, by what it heard last.
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

QWidget* InputMethodGate::fieldInstead(const QWidget* top) const {
    // An alert or sheet that a newer one blocks in turn takes no text either.
    QWidget* modal = modalThatBlocks(top);
    if (!modal || isBlocked(modal->windowHandle())) return nullptr;
    QWidget* field = modal->focusWidget();
    if (!field || !field->isVisible() || !field->isEnabled() ||
        !field->testAttribute(Qt::WA_InputMethodEnabled))
        return nullptr;
    return field;
}

bool InputMethodGate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
        if (auto* window = qobject_cast<QWindow*>(watched))
            blockedChanged(window, type == QEvent::WindowBlocked);
        return false;
    }
    if (type != QEvent::InputMethod && type != QEvent::InputMethodQuery) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const QWidget* top = widget ? widget->window() : nullptr;
    const QWindow* window = top ? top->windowHandle() : qobject_cast<QWindow*>(watched);
    if (!isBlocked(window)) return false;
    if (QWidget* field = fieldInstead(top)) {
        QCoreApplication::sendEvent(field, event);
        return true;
    }
    if (type == QEvent::InputMethodQuery) {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries() & Qt::ImEnabled) query->setValue(Qt::ImEnabled, false);
    }
    return true;
}
