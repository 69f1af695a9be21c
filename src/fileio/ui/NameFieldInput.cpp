// The name field answers the input method for its completion list.
#include "fileio/ui/NameFieldInput.h"

#include "shared/ui/QtParts.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTransform>
#include <QWindow>

#include <xcb/xcb.h>

namespace NameFieldInput {

namespace {

class ListInputRelay : public QObject, public QAbstractNativeEventFilter {
public:
    explicit ListInputRelay(QLineEdit* field) : QObject(field), field_(field) {
        field->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this](QObject* focus) {
            if (!list_) watchList(qobject_cast<QWidget*>(focus));
            if (focus && focus == list_) placeInputItem();
        });
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ListInputRelay() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // The list grabs the keyboard as it shows, and the X server tells the dialog that it lost the
    // focus to the list, and the list that it has it; Qt would make the list the window with the
    // focus. The input method keeps one state per window: Japanese input switched on in the field
    // would be off in the list, the keys typed there would come out as Latin letters, and keys on
    // their way through the input method as the focus moves could be lost. Those two notices are
    // dropped while the list shows, so the dialog keeps the focus and the field its input method;
    // the keys the list grabbed still reach it through the dialog, as Qt hands a dialog's keys to
    // its open pop-up, and the list moves, chooses and closes on them as before.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !list_ || !field_ || !list_->isVisible()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->mode != XCB_NOTIFY_MODE_GRAB) return false;
        const QWidget* window = kind == XCB_FOCUS_IN ? list_.data() : field_->window();
        return window->windowHandle() && focus->event == xcb_window_t(window->windowHandle()->winId());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_) {
            if (!list_ && event->type() == QEvent::FocusOut &&
                static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
                watchList(QApplication::activePopupWidget());
            noteComposition(event);
            return false;
        }
        if (watched != list_ || !field_) return false;
        switch (event->type()) {
        case QEvent::InputMethodQuery:
            answerFor(static_cast<QInputMethodQueryEvent*>(event));
            return true;
        case QEvent::InputMethod:
            // To the field alone: the list would take a committed text for a search of its rows.
            QCoreApplication::sendEvent(field_, event);
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!composing_) return false;
            // A key of the composition: the list neither completes, nor moves, nor closes on it.
            QCoreApplication::sendEvent(field_, event);
            return true;
        default:
            return false;
        }
    }

private:
    // The list is made when it first shows, which takes the focus from the field: it is watched
    // from then on, before the window system gives it the focus and the input method asks it. (A
    // list that showed while the field had no focus is taken up when it gets the focus, and the
    // input method is then told to ask again.)
    void watchList(QWidget* popup) {
        if (!popup || popup->focusProxy() != field_) return;
        list_ = popup;
        popup->installEventFilter(this);
    }

    void noteComposition(QEvent* event) {
        if (event->type() == QEvent::InputMethod)
            composing_ = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        else if (event->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            composing_ = false; // the field's composition ends when it loses the focus
    }

    // The field's answers, as QWidget gives them for a widget that takes input methods, with its
    // rectangles (caret, anchor, clip) moved from the field's coordinates into the list's.
    void answerFor(QInputMethodQueryEvent* query) {
        QInputMethodQueryEvent asked(query->queries());
        QCoreApplication::sendEvent(field_, &asked);
        const QPointF offset = list_->mapFromGlobal(field_->mapToGlobal(QPointF(0, 0)));
        const unsigned queries = unsigned(query->queries().toInt());
        for (int bit = 0; bit < 32; ++bit) {
            if (!(queries & (1u << bit))) continue;
            const auto one = Qt::InputMethodQuery(1u << bit);
            QVariant value = asked.value(one);
            if (one == Qt::ImCursorRectangle || one == Qt::ImAnchorRectangle ||
                one == Qt::ImInputItemClipRectangle)
                value = value.toRectF().translated(offset);
            query->setValue(one, value);
        }
        query->accept();
    }

    // The input method maps the rectangles through the input item's transform, which Qt sets for
    // the widget that took the focus last, the field, and sets anew for the list only when the
    // list moves: the list is its own window, so no transform at all.
    void placeInputItem() {
        QInputMethod* inputMethod = QGuiApplication::inputMethod();
        inputMethod->setInputItemTransform(QTransform());
        inputMethod->setInputItemRectangle(list_->rect());
        inputMethod->update(Qt::ImQueryAll);
    }

    // Held as a widget: the field's QWidget destructor still sends focus events, seen here, when
    // the field is no longer a QLineEdit, and a pointer to one may not be made of it then.
    QPointer<QWidget> field_;
    QPointer<QWidget> list_;
    bool composing_ = false;
};

} // namespace

void follow(QFileDialog* dialog) {
    QLineEdit* field = QtParts::fileDialogNameField(dialog);
    if (!field || !field->completer()) return;
    new ListInputRelay(field);
}

} // namespace NameFieldInput
